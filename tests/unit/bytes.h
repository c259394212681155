// Golden bytes for the tests, written independently of the library's writer: field by field in
// little-endian order, or as hex text.
//   Bytes request = Build().i32(7).real(300).text("abc");
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qmtest {

using Bytes = std::vector<unsigned char>;

struct Build {
  Bytes bytes;

  Build& i32(std::int32_t value) { return little_endian(static_cast<std::uint32_t>(value), 4); }
  Build& real(double value) {
    std::uint64_t u;
    std::memcpy(&u, &value, 8);
    return little_endian(u, 8);
  }
  Build& reals(std::initializer_list<double> values) {
    for (double v : values) real(v);
    return *this;
  }
  // Without the zero byte.
  Build& chars(std::string_view value) {
    bytes.insert(bytes.end(), value.begin(), value.end());
    return *this;
  }
  Build& text(std::string_view value) {
    chars(value);
    bytes.push_back(0);
    return *this;
  }
  // Two hex digits a byte; spaces are ignored.
  Build& hex(std::string_view digits) {
    std::string packed;
    for (char c : digits)
      if (c != ' ') packed += c;
    for (std::size_t i = 0; i + 1 < packed.size(); i += 2)
      bytes.push_back(static_cast<unsigned char>(std::stoi(packed.substr(i, 2), nullptr, 16)));
    return *this;
  }
  Build& append(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  operator Bytes() const { return bytes; }

 private:
  Build& little_endian(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return *this;
  }
};

inline Bytes hex(std::string_view digits) { return Build().hex(digits); }

}  // namespace qmtest
