// qmhost.exe's entry: the arguments as Windows holds them (UTF-16, wmain under -municode), kept
// as UTF-8 inside like every other text of the program; text for a console is written as UTF-16.
#include <windows.h>

#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "channel/os_utf16.h"
#include "host/command.h"
#include "host/process.h"

namespace {

// A console shows UTF-16 written with WriteConsoleW whatever its code page, where UTF-8 bytes come
// out garbled in every code page but 65001. Output that is redirected stays UTF-8, as the record
// file is. Text is passed on at each line end and flush, up to its last whole character.
class ConsoleText : public std::streambuf {
 public:
  explicit ConsoleText(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    pending_ += static_cast<char>(c);
    return c != '\n' || sync() == 0 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    return pending_.find('\n', pending_.size() - static_cast<std::size_t>(count)) == std::string::npos || sync() == 0
               ? count
               : 0;
  }
  int sync() override {
    std::size_t whole = whole_characters();
    // Bytes that are not UTF-8 (a script's text in another encoding) show as U+FFFD here.
    int length = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(), length);
    pending_.erase(0, whole);
    DWORD done = 0;
    return wide.empty() || (WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr) &&
                            done == wide.size())
               ? 0
               : -1;
  }

 private:
  // The length of pending_ without a character whose last bytes are still to come.
  std::size_t whole_characters() const {
    std::size_t size = pending_.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
      auto byte = static_cast<unsigned char>(pending_[size - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return needed > back ? size - back : size;
    }
    return size;
  }

  HANDLE console_;
  std::string pending_;
};

// Gives stream the console's wide output when handle is a console. The buffer is never freed: the
// standard streams flush into it at exit, after every static object of ours is gone.
void to_console(std::ostream& stream, DWORD handle) {
  HANDLE console = GetStdHandle(handle);
  DWORD mode = 0;
  if (GetConsoleMode(console, &mode)) stream.rdbuf(new ConsoleText(console));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!qm::host::fill_closed_standard_streams()) return 2;
  to_console(std::cout, STD_OUTPUT_HANDLE);
  to_console(std::cerr, STD_ERROR_HANDLE);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    try {
      args.push_back(qm::os::to_utf8(argv[i]));
    } catch (const std::invalid_argument& e) {
      std::cerr << "qmhost: argument " << i << " is " << e.what() << "\n";
      return 2;
    }
  }
  return qm::host::command(args);
}
