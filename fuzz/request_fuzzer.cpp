// Feeds arbitrary mailbox contents and compound counts to the record's request decoder (qmhost's
// and the gateways'), writing out every field it decodes, and to the record's reply reader of one
// request code, so that a read outside the mailbox is caught by AddressSanitizer.
#include <cstdint>
#include <string>
#include <vector>

#include "record/reply.h"
#include "record/request_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte is the compound count (negative ones included); the rest is the mailbox, in a
  // heap block of exactly its size.
  const std::int32_t n = static_cast<std::int8_t>(data[0]);
  std::vector<unsigned char> box(data + 1, data + size);
  const qm::Mailbox mb{box.data(), box.size()};
  qm::record::Request request;
  std::string error;
  if (qm::record::decode_request(mb, n, request, error)) {
    if (request.length > box.size()) __builtin_trap();
    volatile std::size_t sink = qm::record::dump(qm::record::fields_json(request)).size();
    sink = qm::record::hex(box.data(), request.length).size();
    (void)sink;
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  // The same bytes as a status-0 reply to the request code that the compound count's byte picks.
  volatile std::size_t sink = qm::record::dump(qm::record::decode_reply(mb, 1 + data[0] % 18, n)).size();
  (void)sink;
  return 0;
}
