// The portable side of the seam's errors: the words of each code, and errno's numbers, which the C
// library uses on every platform (the standard library's generic category too).
#include <cerrno>
#include <cstring>

#include "channel/os.h"

namespace qm::os {

// Each code has fixed English words. `other` has none of its own and falls through to "unknown
// error", as does any value outside the enum.
const char* words(Errc code) {
  switch (code) {
    case Errc::none: return "no error";
    case Errc::not_found: return "no such file or directory";
    case Errc::permission: return "permission denied";
    case Errc::exists: return "already exists";
    case Errc::not_directory: return "not a directory";
    case Errc::is_directory: return "is a directory";
    case Errc::busy: return "busy or locked";
    case Errc::no_space: return "no space left on the device";
    case Errc::read_only: return "read-only file system";
    case Errc::too_many_files: return "too many open files";
    case Errc::no_memory: return "not enough memory";
    case Errc::name_too_long: return "name too long";
    case Errc::other: break;
  }
  return "unknown error";
}

// For `other`, gives the system's text with its number: text "T" with system 5 gives "T (5)", and
// an empty text gives "error (5)".
std::string Error::reason() const {
  if (code != Errc::other) return words(code);
  return (text.empty() ? std::string("error") : text) + " (" + std::to_string(system) + ")";
}

Error errno_error(int number) {
  Errc code;
  switch (number) {
    // Zero means no error: the empty Error, whose code is none, so it tests false.
    case 0: return {};
    case ENOENT: code = Errc::not_found; break;
    // Several numbers fold into one code. Any unlisted number becomes `other` and keeps strerror's
    // text, so reason() can still say what it was.
    case EACCES:
    case EPERM: code = Errc::permission; break;
    case EEXIST: code = Errc::exists; break;
    case ENOTDIR: code = Errc::not_directory; break;
    case EISDIR: code = Errc::is_directory; break;
    case EBUSY:
    case ETXTBSY: code = Errc::busy; break;
    case ENOSPC: code = Errc::no_space; break;
    case EROFS: code = Errc::read_only; break;
    case EMFILE:
    case ENFILE: code = Errc::too_many_files; break;
    case ENOMEM: code = Errc::no_memory; break;
    case ENAMETOOLONG: code = Errc::name_too_long; break;
    default: code = Errc::other; break;
  }
  return {code, number, std::strerror(number)};
}

Error error_from(const std::error_code& ec) {
  if (!ec) return {};
  // Generic-category values are errno numbers on every platform. Any other category goes to this
  // platform's system_error.
  return ec.category() == std::generic_category() ? errno_error(ec.value()) : system_error(ec.value());
}

}  // namespace qm::os
