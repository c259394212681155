// Scilab 6 holds its strings as wide characters (UTF-32 on Linux, UTF-16 on Windows); the mailbox
// carries UTF-8. Encoding them here gives the bytes of Scilab's own conversion without its
// allocations (and, on Linux, without opening a converter for every string).
#pragma once

#include <cstddef>

namespace qm::gw {

// The most UTF-8 bytes one code unit can become: a UTF-16 pair (two units) makes 4 bytes.
template <class Unit>
constexpr std::size_t kUtf8PerUnit = sizeof(Unit) == 2 ? 3 : 4;

// Encodes the n code units at s into out (room for n * kUtf8PerUnit bytes) and returns the bytes
// written. A UTF-16 surrogate pair is one character; a lone surrogate, or a unit beyond U+10FFFF,
// becomes U+FFFD, as Windows' converter makes it.
template <class Unit>
std::size_t to_utf8(const Unit* s, std::size_t n, char* out) {
  char* at = out;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = static_cast<char32_t>(s[i]);
    if (sizeof(Unit) == 2) cp &= 0xFFFF;
    if (cp >= 0xD800 && cp <= 0xDBFF && sizeof(Unit) == 2 && i + 1 < n) {
      const char32_t low = static_cast<char32_t>(s[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
      *at++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *at++ = static_cast<char>(0xC0 | (cp >> 6));
      *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *at++ = static_cast<char>(0xE0 | (cp >> 12));
      *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (cp >> 18));
      *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace qm::gw
