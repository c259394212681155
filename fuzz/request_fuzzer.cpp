// Feeds arbitrary mailbox contents and compound counts to qmhost's request decoder, and writes out
// every field it decodes, so that a read outside the mailbox is caught by AddressSanitizer.
#include <cstdint>
#include <string>
#include <vector>

#include "host/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte is the compound count (negative ones included); the rest is the mailbox, in a
  // heap block of exactly its size.
  const std::int32_t n = static_cast<std::int8_t>(data[0]);
  std::vector<unsigned char> box(data + 1, data + size);
  const qm::Mailbox mb{box.data(), box.size()};
  qm::host::Request request;
  std::string error;
  if (qm::host::decode_request(mb, n, request, error)) {
    if (request.length > box.size()) __builtin_trap();
    volatile std::size_t sink = qm::host::fields_json(request).dump(-1, ' ', false, qm::host::Json::error_handler_t::replace).size();
    sink = qm::host::hex(box.data(), request.length).size();
    (void)sink;
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
