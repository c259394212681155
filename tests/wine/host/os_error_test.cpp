// The seam's errors on Windows, under Wine: GetLastError() numbers translated to the portable codes
// and words, the system's own text (FormatMessageW, in UTF-8) for the others, and the reasons the
// host's calls of the seam give. Prints a line per failed case; exits 1 when any failed.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "channel/os.h"

namespace {

using qm::os::Errc;

int failures = 0;

void expect(bool ok, const std::string& what) {
  if (ok) return;
  std::printf("FAIL: %s\n", what.c_str());
  ++failures;
}

struct Case {
  DWORD number;
  Errc code;
  const char* reason;
};

const Case kCases[] = {
    {ERROR_FILE_NOT_FOUND, Errc::not_found, "no such file or directory"},
    {ERROR_PATH_NOT_FOUND, Errc::not_found, "no such file or directory"},
    {ERROR_ACCESS_DENIED, Errc::permission, "permission denied"},
    {ERROR_ALREADY_EXISTS, Errc::exists, "already exists"},
    {ERROR_FILE_EXISTS, Errc::exists, "already exists"},
    {ERROR_DIRECTORY, Errc::not_directory, "not a directory"},
    {ERROR_SHARING_VIOLATION, Errc::busy, "busy or locked"},
    {ERROR_LOCK_VIOLATION, Errc::busy, "busy or locked"},
    {ERROR_DISK_FULL, Errc::no_space, "no space left on the device"},
    {ERROR_HANDLE_DISK_FULL, Errc::no_space, "no space left on the device"},
    {ERROR_WRITE_PROTECT, Errc::read_only, "read-only file system"},
    {ERROR_TOO_MANY_OPEN_FILES, Errc::too_many_files, "too many open files"},
    {ERROR_NOT_ENOUGH_MEMORY, Errc::no_memory, "not enough memory"},
    {ERROR_OUTOFMEMORY, Errc::no_memory, "not enough memory"},
    {ERROR_FILENAME_EXCED_RANGE, Errc::name_too_long, "name too long"},
};

}  // namespace

int main() {
  for (const Case& c : kCases) {
    qm::os::Error e = qm::os::system_error(static_cast<long>(c.number));
    std::string row = "error " + std::to_string(c.number) + ": ";
    expect(e.code == c.code, row + "code " + std::to_string(static_cast<int>(e.code)));
    expect(e.system == static_cast<long>(c.number), row + "number " + std::to_string(e.system));
    expect(e.reason() == c.reason, row + "reason \"" + e.reason() + "\"");
    expect(!e.text.empty(), row + "no system text");
  }
  // Another number: the system's words, without the line end and full stop, and the number.
  qm::os::Error other = qm::os::system_error(ERROR_BAD_EXE_FORMAT);
  expect(other.code == Errc::other, "ERROR_BAD_EXE_FORMAT is not `other`");
  expect(!other.text.empty() && other.text.back() != '.' && other.text.back() != '\n' && other.text.back() != '\r',
         "the system text \"" + other.text + "\"");
  expect(other.reason() == other.text + " (193)", "reason \"" + other.reason() + "\"");
  expect(!qm::os::system_error(ERROR_SUCCESS), "ERROR_SUCCESS is an error");

  SetLastError(ERROR_ACCESS_DENIED);
  expect(qm::os::last_error().code == Errc::permission, "last_error is not GetLastError()");
  // The C library's numbers, as the standard library reports them, are errno's on Windows too.
  expect(qm::os::error_from(std::make_error_code(std::errc::no_such_file_or_directory)).code == Errc::not_found,
         "std::errc::no_such_file_or_directory");

  // The host's calls of the seam say why they failed.
  std::string name = qm::os::unique_channel_name();
  qm::os::Mapping mapping = qm::os::create_mapping(name, 4096);
  qm::os::Event event = qm::os::create_event(name + "_in");
  qm::os::Error taken, event_taken;
  expect(!qm::os::create_mapping(name, 4096, &taken) && taken.code == Errc::exists,
         "a taken mapping name: " + taken.reason());
  expect(!qm::os::create_event(name + "_in", &event_taken) && event_taken.code == Errc::exists,
         "a taken event name: " + event_taken.reason());
  qm::os::Error missing;
  expect(qm::os::write_new_file("C:\\no\\such\\folder\\ID", "x", &missing) == qm::os::NewFile::failed &&
             missing.code == Errc::not_found,
         "an ID in a missing folder: " + missing.reason());

  std::printf("%s\n", failures ? "FAILED" : "PASS");
  return failures ? 1 : 0;
}
