// Bounded cursors over the mailbox. Fields are packed without alignment and little-endian, so
// every scalar goes through memcpy. Failure is sticky: check ok() once after a whole message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qm {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "mailbox fields are little-endian, as are all our targets");
static_assert(sizeof(double) == 8 && sizeof(std::int32_t) == 4, "mailbox fields are 4 and 8 bytes");

class Draft;

// The mailbox: the host's shared memory as this process sees it.
struct Mailbox {
  unsigned char* base = nullptr;
  std::size_t size = 0;
  // Where the library's channel keeps what each request it writes covers (channel/draft.h); null
  // for any other mailbox.
  Draft* draft = nullptr;
};

// Reals lying in the mailbox, possibly unaligned; copied out element by element.
struct Reals {
  const unsigned char* bytes = nullptr;
  std::size_t count = 0;

  double at(std::size_t i) const {
    double value;
    std::memcpy(&value, bytes + 8 * i, 8);
    return value;
  }
  void copy_to(double* out) const {
    if (count) std::memcpy(out, bytes, 8 * count);
  }
};

// A composition or any other vector of reals given by the script.
struct RealSpan {
  const double* data = nullptr;
  std::size_t count = 0;
};

class Writer {
 public:
  // Without a base the writer only measures: it counts the bytes a message would take.
  Writer(unsigned char* base, std::size_t size) : base_(base), size_(size) {}

  void i32(std::int32_t value) { put(&value, 4); }
  void real(double value) { put(&value, 8); }
  // The doubles' bytes as they lie in memory: the mailbox's form on every target we build for.
  void reals(RealSpan values) {
    if (values.count > SIZE_MAX / 8) {
      ok_ = false;
      return;
    }
    put(values.data, 8 * values.count);
  }
  // Characters without a zero byte.
  void chars(std::string_view value) { put(value.data(), value.size()); }
  // The text's characters and one zero byte.
  void text(std::string_view value) {
    chars(value);
    const unsigned char zero = 0;
    put(&zero, 1);
  }

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }

 private:
  void put(const void* bytes, std::size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return;
    }
    if (base_ && n) std::memcpy(base_ + pos_, bytes, n);
    pos_ += n;
  }

  unsigned char* base_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

class Reader {
 public:
  Reader(const unsigned char* base, std::size_t size, std::size_t pos) : base_(base), size_(size), pos_(pos) {
    if (pos > size) ok_ = false;
  }

  [[nodiscard]] bool i32(std::int32_t& out) { return get(&out, 4); }
  [[nodiscard]] bool real(double& out) { return get(&out, 8); }
  [[nodiscard]] bool reals(std::uint64_t count, Reals& out) {
    const unsigned char* at = take(count, 8);
    if (at) out = Reals{at, static_cast<std::size_t>(count)};
    return at != nullptr;
  }
  // The int32 values lying at the cursor, as raw bytes (count of them).
  [[nodiscard]] bool i32s(std::uint64_t count, const unsigned char*& out) {
    out = take(count, 4);
    return out != nullptr;
  }
  // A zero-terminated text that ends inside the mailbox.
  [[nodiscard]] bool text(std::string_view& out) {
    if (!ok_) return false;
    const void* zero = std::memchr(base_ + pos_, 0, size_ - pos_);
    if (!zero) return ok_ = false;
    std::size_t length = static_cast<const unsigned char*>(zero) - (base_ + pos_);
    out = std::string_view(reinterpret_cast<const char*>(base_ + pos_), length);
    pos_ += length + 1;
    return true;
  }

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }

 private:
  // The one bounds check: count elements of width bytes from the cursor, without overflow.
  const unsigned char* take(std::uint64_t count, std::size_t width) {
    if (!ok_ || count > (size_ - pos_) / width) {
      ok_ = false;
      return nullptr;
    }
    const unsigned char* at = base_ + pos_;
    pos_ += static_cast<std::size_t>(count) * width;
    return at;
  }
  bool get(void* out, std::size_t width) {
    const unsigned char* at = take(1, width);
    if (at) std::memcpy(out, at, width);
    return at != nullptr;
  }

  const unsigned char* base_;
  std::size_t size_;
  std::size_t pos_;
  bool ok_ = true;
};

}  // namespace qm
