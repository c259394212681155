// What a request written over the mailbox covered, kept until the request is sent. A call that
// fails between writing its request and signalling the host (setReport's report file that cannot
// be opened, say) puts those bytes back, so that the host finds the mailbox as it left it, its last
// reply, and never reads a request it was not sent. Keeping them costs one copy of the request's
// own length, into storage that only grows.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

namespace qm {

class Draft {
 public:
  // Before a request of n bytes is written from the mailbox's start at base. While an earlier
  // request is not sent yet, only what it did not cover is kept. Throws std::bad_alloc when the
  // storage cannot grow; nothing has been written then.
  void keep(const unsigned char* base, std::size_t n) {
    if (n <= kept_) return;
    if (bytes_.size() < n) bytes_.resize(n);
    std::memcpy(bytes_.data() + kept_, base + kept_, n - kept_);
    kept_ = n;
  }
  // The host was signalled: the mailbox is the host's now.
  void sent() { kept_ = 0; }
  // Puts back what a request that was not sent covered; nothing after sent().
  void withdraw(unsigned char* base) {
    if (kept_) std::memcpy(base, bytes_.data(), kept_);
    kept_ = 0;
  }
  // Gives the storage back.
  void release() {
    kept_ = 0;
    bytes_ = std::vector<unsigned char>();
  }

 private:
  std::vector<unsigned char> bytes_;
  std::size_t kept_ = 0;  // the mailbox's first kept_ bytes as they were, in bytes_
};

}  // namespace qm
