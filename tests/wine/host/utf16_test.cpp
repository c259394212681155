// The conversion between the program's UTF-8 and Windows' UTF-16, run under Wine against the
// system's own converters: text in every script round-trips, and text that is not UTF-8 (or not
// UTF-16) is refused with a message that shows it, never passed on with a '?' in its place.
// Prints a line per failed case; exits 1 when any failed.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "channel/os_utf16.h"

namespace {

int failures = 0;

void fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  ++failures;
}

struct Both {
  const char* utf8;
  std::wstring utf16;
};

const Both kValid[] = {
    {"", L""},
    {"C:\\Program Files\\scilab-6.1.1", L"C:\\Program Files\\scilab-6.1.1"},
    {"C:\\users\\J\xc3\xbcrgen\\Temp", L"C:\\users\\J\u00fcrgen\\Temp"},
    {"\xd0\xae\xd1\x80\xd0\xb8\xd0\xb9", L"\u042e\u0440\u0438\u0439"},
    {"\xe7\x94\xb0\xe4\xb8\xad.sce", L"\u7530\u4e2d.sce"},
    {"\xf0\x9f\x98\x80", std::wstring{wchar_t(0xd83d), wchar_t(0xde00)}},  // beyond the BMP: a surrogate pair
};

struct NotUtf8 {
  const char* text;
  const char* message;
};

const NotUtf8 kNotUtf8[] = {
    {"C:\\J\xfcrgen", "not valid UTF-8: C:\\J\\xfcrgen"},  // Latin-1, as an ANSI code page gives it
    {"ab\xc3", "not valid UTF-8: ab\\xc3"},                 // cut in the middle of a character
    {"\xc0\xaf", "not valid UTF-8: \\xc0\\xaf"},            // an overlong '/'
    {"\xed\xa0\x80", "not valid UTF-8: \\xed\\xa0\\x80"},   // a surrogate written as UTF-8
    {"\xff", "not valid UTF-8: \\xff"},
};

struct NotUtf16 {
  std::wstring text;
  const char* message;
};

const NotUtf16 kNotUtf16[] = {
    {std::wstring{L'a', wchar_t(0xd800)}, "not valid UTF-16: a\\ud800"},  // a high surrogate alone
    {std::wstring{wchar_t(0xde00), wchar_t(0xd83d)}, "not valid UTF-16: \\ude00\\ud83d"},  // a pair reversed
};

std::string units(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    char unit[8];
    std::snprintf(unit, sizeof unit, "%04x ", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

}  // namespace

int main() {
  for (const Both& both : kValid) {
    try {
      std::wstring wide = qm::os::to_utf16(both.utf8);
      if (wide != both.utf16) fail(std::string("to_utf16(\"") + both.utf8 + "\") gave " + units(wide));
      if (qm::os::to_utf8(both.utf16) != both.utf8) fail(std::string("to_utf8 of ") + units(both.utf16));
    } catch (const std::exception& e) {
      fail(std::string("\"") + both.utf8 + "\" refused: " + e.what());
    }
  }
  for (const NotUtf8& bad : kNotUtf8) {
    try {
      std::wstring wide = qm::os::to_utf16(bad.text);
      fail(std::string("to_utf16 passed ") + bad.message + " as " + units(wide));
    } catch (const std::invalid_argument& e) {
      if (std::string(e.what()) != bad.message) fail(std::string("said \"") + e.what() + "\", expected \"" + bad.message + "\"");
    }
  }
  for (const NotUtf16& bad : kNotUtf16) {
    try {
      std::string narrow = qm::os::to_utf8(bad.text);
      fail(std::string("to_utf8 passed ") + bad.message + " as \"" + narrow + "\"");
    } catch (const std::invalid_argument& e) {
      if (std::string(e.what()) != bad.message) fail(std::string("said \"") + e.what() + "\", expected \"" + bad.message + "\"");
    }
  }
  if (failures) return 1;
  std::printf("PASS\n");
  return 0;
}
