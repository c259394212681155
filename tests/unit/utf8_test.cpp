// The Scilab 6 gateway's UTF-8 encoding of wide strings: the bytes Scilab's own conversion gives,
// from UTF-32 (Linux) and UTF-16 (Windows) code units alike.
#include <iconv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "gateway6/utf8.h"

namespace {

using qmtest::Bytes;
using qmtest::hex;

template <class Unit>
Bytes encode(const std::basic_string<Unit>& s) {
  std::vector<char> out(s.size() * qm::gw::kUtf8PerUnit<Unit>);
  out.resize(qm::gw::to_utf8(s.data(), s.size(), out.data()));
  return Bytes(out.begin(), out.end());
}

struct Case {
  std::u32string utf32;
  std::u16string utf16;
  const char* utf8;
};

TEST(Utf8, EncodesEveryLengthOfCharacterFromBothWidths) {
  const Case cases[] = {
      {U"", u"", ""},
      {U"abc", u"abc", "616263"},
      {U"a\tb", u"a\tb", "610962"},
      {U"\u007f\u0080", u"\u007f\u0080", "7f c280"},
      {U"\u00e9", u"\u00e9", "c3a9"},
      {U"\u07ff\u0800", u"\u07ff\u0800", "dfbf e0a080"},
      {U"\u20ac", u"\u20ac", "e282ac"},
      {U"\uffff", u"\uffff", "efbfbf"},
      {U"\U0001F600", u"\U0001F600", "f09f9880"},
      {U"\U00010000\U0010FFFF", u"\U00010000\U0010FFFF", "f0908080 f48fbfbf"},
      {U"a\u00e9\u20ac\U0001F600", u"a\u00e9\u20ac\U0001F600", "61 c3a9 e282ac f09f9880"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode(c.utf32), hex(c.utf8)) << c.utf8;
    EXPECT_EQ(encode(c.utf16), hex(c.utf8)) << c.utf8;
  }
}

// Code units of one width and the UTF-8 they become, in hex.
template <class Unit>
struct Encoding {
  std::basic_string<Unit> units;
  const char* utf8;
};

template <class Unit, std::size_t N>
void expect_encodings(const Encoding<Unit> (&cases)[N]) {
  for (const auto& c : cases) EXPECT_EQ(encode(c.units), hex(c.utf8)) << c.utf8;
}

// What is not a character becomes U+FFFD, as Windows' converter makes it, and never swallows the
// unit after it.
TEST(Utf8, ReplacesWhatIsNotACharacter) {
  const Encoding<char16_t> utf16[] = {
      {{char16_t(0xD83D)}, "efbfbd"},
      {{char16_t(0xD83D), u'a'}, "efbfbd 61"},
      {{char16_t(0xDE00), char16_t(0xD83D)}, "efbfbd efbfbd"},
      {{u'a', char16_t(0xDE00)}, "61 efbfbd"},
      {{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, "efbfbd f09f9880"},
  };
  expect_encodings(utf16);
  const Encoding<char32_t> utf32[] = {
      {{char32_t(0xD800)}, "efbfbd"},
      {{char32_t(0xDFFF), U'b'}, "efbfbd 62"},
      {{char32_t(0xD83D), char32_t(0xDE00)}, "efbfbd efbfbd"},
      {{char32_t(0x110000)}, "efbfbd"},
      {{char32_t(0xFFFFFFFF)}, "efbfbd"},
  };
  expect_encodings(utf32);
}

// Scilab on Linux converts with iconv from WCHAR_T to UTF-8: every character, the same bytes.
TEST(Utf8, MatchesIconvForEveryCharacter) {
  std::wstring all;
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp)
    if (cp < 0xD800 || cp > 0xDFFF) all.push_back(static_cast<wchar_t>(cp));
  iconv_t cd = iconv_open("UTF-8", "WCHAR_T");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::vector<char> expected(all.size() * 4);
  char* in = reinterpret_cast<char*>(all.data());
  char* out = expected.data();
  std::size_t in_left = all.size() * sizeof(wchar_t), out_left = expected.size();
  ASSERT_NE(iconv(cd, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1));
  iconv_close(cd);
  expected.resize(expected.size() - out_left);
  std::vector<char> ours(all.size() * qm::gw::kUtf8PerUnit<wchar_t>);
  ours.resize(qm::gw::to_utf8(all.data(), all.size(), ours.data()));
  EXPECT_TRUE(ours == expected);
}

}  // namespace
