// Texts of a reply copied out of the mailbox by the length found when they were checked, each
// followed by a zero byte. What the gateways hand on (Scilab's creators take zero-terminated
// texts; the Scilab 5 cursor hands them out call by call) is read from the copy, so nothing the
// peer writes into the mailbox afterwards can make anyone read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "channel/catalogue.h"

namespace qm {

class TextCopy {
 public:
  // Copies a text list or one text that a reply reader checked in the mailbox mb (with the zero
  // byte found after it). The storage is taken once, as large as the mailbox, and reused; false
  // when it cannot be had.
  [[nodiscard]] bool take(Mailbox mb, const TextList& list);
  [[nodiscard]] bool take(Mailbox mb, std::string_view text) {
    return take(mb, TextList{text.data(), text.size() + 1, 1});
  }

  // Texts not yet handed out.
  std::int32_t left() const { return list_.count; }
  // The next text, zero-terminated in the copy (empty once the copy is spent).
  std::string_view next() { return next_text(list_); }
  // Forgets the texts; the storage stays for the next copy.
  void clear() { list_ = TextList{}; }
  // Gives the storage back.
  void release();

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  TextList list_;
};

}  // namespace qm
