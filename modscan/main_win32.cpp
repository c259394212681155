// modscan.exe: the Windows edge of the checker. Process and module lists come from Toolhelp
// snapshots, comparisons from lstrcmpiW, the question from a Retry/Cancel message box.
#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>

#include "channel/owned.h"
#include "scan.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "WCHAR is UTF-16");
// The record sizes the Toolhelp functions expect in dwSize: 64-bit, and 32-bit for the build that the
// installer for 32-bit Windows runs.
constexpr bool k64 = sizeof(void*) == 8;
static_assert(sizeof(PROCESSENTRY32W) == (k64 ? 568 : 556));
static_assert(sizeof(MODULEENTRY32W) == (k64 ? 1080 : 1064));
static_assert((MB_RETRYCANCEL | MB_ICONWARNING) == 0x35);

namespace {

void close_handle(void* handle) { CloseHandle(handle); }

// A Toolhelp snapshot; the failure value INVALID_HANDLE_VALUE is kept as no snapshot.
class Snapshot : public qm::os::Owned<&close_handle> {
 public:
  explicit Snapshot(HANDLE h) : Owned(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  HANDLE handle() const { return native(); }
};

const wchar_t* wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

template <std::size_t N>
std::u16string text(const WCHAR (&field)[N]) {
  return std::u16string(reinterpret_cast<const char16_t*>(field), wcsnlen(field, N));
}

// Toolhelp wants each record zero-filled with its size set before every First/Next call.
template <class Entry>
Entry* fresh(Entry& entry) {
  entry = Entry{};
  entry.dwSize = sizeof(Entry);
  return &entry;
}

int compare(const char16_t* a, const char16_t* b) { return lstrcmpiW(wide(a), wide(b)); }

bool list_processes(std::vector<modscan::Process>& processes) {
  Snapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry;
  for (BOOL more = Process32FirstW(snapshot.handle(), fresh(entry)); more;
       more = Process32NextW(snapshot.handle(), fresh(entry)))
    processes.push_back({text(entry.szExeFile), entry.th32ProcessID});
  return true;
}

modscan::Listing list_modules(std::uint32_t id, std::vector<std::u16string>& names) {
  // 32-bit modules too: a 32-bit process holding a 32-bit build of a file blocks it as well.
  Snapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, id));
  if (!snapshot)
    // ERROR_BAD_LENGTH: the process was loading or unloading a module; the next try may succeed.
    return GetLastError() == ERROR_BAD_LENGTH ? modscan::Listing::transient
                                              : modscan::Listing::failed;
  MODULEENTRY32W entry;
  for (BOOL more = Module32FirstW(snapshot.handle(), fresh(entry)); more;
       more = Module32NextW(snapshot.handle(), fresh(entry)))
    names.push_back(text(entry.szModule));
  return modscan::Listing::listed;
}

// A process on an invisible window station (a service) would wait on a box nobody can answer.
bool on_visible_station() {
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  HWINSTA station = GetProcessWindowStation();
  return station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed) &&
         (flags.dwFlags & WSF_VISIBLE);
}

modscan::Answer ask(const std::u16string& message) {
  if (!on_visible_station()) return modscan::Answer::failed;
  switch (MessageBoxW(nullptr, wide(message.c_str()), L"Orvex installer:",
                      MB_RETRYCANCEL | MB_ICONWARNING)) {
    case IDRETRY: return modscan::Answer::retry;
    case IDCANCEL: return modscan::Answer::cancel;
    default: return modscan::Answer::failed;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The target comes from the raw command line: the runtime's argument splitting would unquote it.
  const wchar_t* command_line = GetCommandLineW();
  return modscan::run(std::u16string_view(reinterpret_cast<const char16_t*>(command_line),
                                          std::wcslen(command_line)),
                      {list_processes, list_modules, ask, compare});
}
