// Feeds arbitrary mailbox contents to the reply's status and error-text read, and touches the whole
// text it copies, so that a read outside the mailbox is caught by AddressSanitizer.
#include <cstdint>
#include <string>
#include <vector>

#include "channel/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The mailbox in a heap block of exactly its size.
  std::vector<unsigned char> box(data, data + size);
  std::string error = "previous";
  if (qm::reply::status(qm::Mailbox{box.data(), box.size()}, error)) return 0;
  if (error.size() + 4 > box.size() && !error.empty()) __builtin_trap();  // longer than the mailbox
  volatile char sink = 0;
  for (char c : error) sink = c;
  (void)sink;
  return 0;
}
