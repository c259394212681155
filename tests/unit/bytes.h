// Golden bytes for the tests, written independently of the library's writer: hex text, and the
// little-endian encodings of the field kinds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qmtest {

using Bytes = std::vector<unsigned char>;

inline Bytes hex(const std::string& text) {
  Bytes out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

inline Bytes i32(std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
          static_cast<unsigned char>(u >> 24)};
}

inline Bytes f64(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(u >> (8 * i)));
  return out;
}

inline Bytes str(const std::string& s) {
  Bytes out(s.begin(), s.end());
  out.push_back(0);
  return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace qmtest
