// Bytes a request leaves after its decoded fields. The mailbox carries no length and no compound
// count, so a script whose compound count is larger than the case's writes a request longer than
// the host reads. The host clears what a request and its reply used behind each reply: after the
// next request, a byte that is neither zero nor the previous reply's was written by that request.
#pragma once

#include <array>
#include <cstddef>

#include "channel/mailbox.h"

namespace qm::host {

class Leftover {
 public:
  // Whether the request, decoded to `end` bytes, has bytes of its own after them. Allocates nothing.
  bool after(Mailbox mb, std::size_t end) const;
  // Once the reply (reply_end bytes) is written: clears what the request (request_end bytes) and the
  // previous reply used beyond it, and keeps the reply's first bytes to compare with.
  void cleared(Mailbox mb, std::size_t reply_end, std::size_t request_end);
  // Where the request really ended is not known (it was longer than read, or not understood):
  // clears the whole mailbox behind the reply once, the slow way.
  void cleared_all(Mailbox mb, std::size_t reply_end);

 private:
  static constexpr std::size_t kKept = 512;     // reply bytes kept to compare with
  static constexpr std::size_t kBeyond = 64;    // bytes looked at beyond what was used before
  std::size_t reply_end_ = 0;                   // beyond it the mailbox is zero
  std::array<unsigned char, kKept> reply_{};
};

}  // namespace qm::host
