#include "host/leftover.h"

#include <algorithm>
#include <cstring>

namespace qm::host {

bool Leftover::after(Mailbox mb, std::size_t end) const {
  // Up to the previous reply's end, the bytes not overwritten are the reply's (beyond the kept
  // bytes nothing can be told); after it they are zero.
  static const unsigned char kZeros[kBeyond] = {};
  std::size_t kept = std::min({reply_end_, kKept, mb.size});
  if (end < kept && std::memcmp(mb.base + end, reply_.data() + end, kept - end) != 0) return true;
  std::size_t from = std::min(mb.size, std::max(end, reply_end_));
  return std::memcmp(mb.base + from, kZeros, std::min(mb.size - from, kBeyond)) != 0;
}

void Leftover::cleared(Mailbox mb, std::size_t reply_end, std::size_t request_end) {
  std::size_t used = std::min(mb.size, std::max(reply_end_, request_end));
  if (used > reply_end) std::memset(mb.base + reply_end, 0, used - reply_end);
  reply_end_ = reply_end;
  std::memcpy(reply_.data(), mb.base, std::min({reply_end, kKept, mb.size}));
}

void Leftover::cleared_all(Mailbox mb, std::size_t reply_end) { cleared(mb, reply_end, mb.size); }

}  // namespace qm::host
