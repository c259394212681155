#include "channel/texts.h"

#include <cstring>
#include <new>

namespace qm {

bool TextCopy::take(Mailbox mb, const TextList& list) {
  clear();
  // A checked list lies in the mailbox, so storage of its size and a zero byte always suffices.
  if (capacity_ < list.size + 1) {
    std::size_t capacity = (mb.size > list.size ? mb.size : list.size) + 1;
    bytes_.reset(new (std::nothrow) char[capacity]);
    capacity_ = bytes_ ? capacity : 0;
    if (!bytes_) return false;
  }
  if (list.size) {
    std::memcpy(bytes_.get(), list.first, list.size);
    bytes_[list.size - 1] = 0;  // where the check found the last text's end, whatever lies there now
  }
  bytes_[list.size] = 0;  // what a walk past the end finds
  list_ = TextList{bytes_.get(), list.size, list.count};
  return true;
}

void TextCopy::release() {
  clear();
  bytes_.reset();
  capacity_ = 0;
}

}  // namespace qm
