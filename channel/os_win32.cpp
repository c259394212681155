// Win32 side of the seam. Kernel-object names (the ID file's bytes 0x20 to 0x7F, the host's
// "qm_..." names) and the prompt's texts are ASCII, so the 8-bit calls serve them; every path goes
// through the wide calls (os_utf16.h).
#include "channel/os.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "channel/os_utf16.h"

#include "channel/wait_spin.h"

namespace qm::os {

namespace {
constexpr DWORD kMapReadWrite = 6;          // FILE_MAP_READ | FILE_MAP_WRITE
constexpr DWORD kEventAllAccess = 0x1F0003;  // EVENT_ALL_ACCESS
constexpr UINT kRetryCancelError = 0x15;     // MB_RETRYCANCEL | MB_ICONERROR

std::int64_t now_ns() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<std::int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const std::int64_t ticks = now.QuadPart;
  return ticks / frequency * 1000000000 + ticks % frequency * 1000000000 / frequency;
}

// True when the event was taken before `end`; a yield that ends after it gives up at once.
bool poll(HANDLE h, std::int64_t end) {
  for (;;) {
    for (int i = 0; i < spin::kPollsPerYield; ++i)
      if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0) return true;
    SwitchToThread();
    if (now_ns() >= end) return false;
  }
}

// Waits for what is left of the time-out, rounded up to whole milliseconds.
Wait block(HANDLE h, std::int64_t deadline_ns) {
  std::int64_t left_ns = deadline_ns - now_ns();
  DWORD left = left_ns > 0 ? static_cast<DWORD>((left_ns + 999999) / 1000000) : 0;
  switch (WaitForSingleObject(h, left)) {
    case WAIT_OBJECT_0: return Wait::signalled;
    case WAIT_TIMEOUT: return Wait::timed_out;
    default: return Wait::failed;
  }
}

// Keeps why the call that has just failed failed, when the caller asked; returns `result`.
template <class Result>
Result failed(Result result, Error* error) {
  if (error) *error = last_error();
  return result;
}

Errc code_of(DWORD number) {
  switch (number) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return Errc::not_found;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return Errc::permission;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return Errc::exists;
    case ERROR_DIRECTORY: return Errc::not_directory;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY: return Errc::busy;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Errc::no_space;
    case ERROR_WRITE_PROTECT: return Errc::read_only;
    case ERROR_TOO_MANY_OPEN_FILES: return Errc::too_many_files;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT: return Errc::no_memory;
    case ERROR_FILENAME_EXCED_RANGE: return Errc::name_too_long;
    default: return Errc::other;
  }
}

}  // namespace

// The system's text in the user's language (which the ANSI code page may not hold), without its
// line end and full stop.
Error system_error(long number) {
  DWORD code = static_cast<DWORD>(number);
  if (code == ERROR_SUCCESS) return {};
  wchar_t* text = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", text ? length : 0);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  std::string utf8;
  try {
    utf8 = to_utf8(message);
  } catch (const std::invalid_argument&) {
    // The number alone, rather than a second error in place of the first.
  }
  return {code_of(code), static_cast<long>(code), utf8};
}

Error last_error() { return system_error(static_cast<long>(GetLastError())); }

std::wstring to_utf16(const std::string& utf8) {
  if (utf8.empty()) return {};
  int size = static_cast<int>(utf8.size());
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  if (length > 0 && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), length) == length)
    return out;
  std::string shown;
  for (unsigned char c : utf8) {
    char byte[8];
    std::snprintf(byte, sizeof byte, c < 0x80 ? "%c" : "\\x%02x", c);
    shown += byte;
  }
  throw std::invalid_argument("not valid UTF-8: " + shown);
}

std::string to_utf8(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  int size = static_cast<int>(utf16.size());
  int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  if (length > 0 &&
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, out.data(), length, nullptr, nullptr) == length)
    return out;
  std::string shown;
  for (wchar_t c : utf16) {
    char unit[8];
    std::snprintf(unit, sizeof unit, c < 0x80 ? "%c" : "\\u%04x", static_cast<unsigned>(c));
    shown += unit;
  }
  throw std::invalid_argument("not valid UTF-16: " + shown);
}

void close_mapping(void* native) { CloseHandle(native); }

void unmap_view(void* base, const std::size_t&) { UnmapViewOfFile(base); }

void close_event(void* native) { CloseHandle(native); }

Mapping open_mapping(const std::string& name) {
  Mapping mapping;
  Access::native(mapping) = OpenFileMappingA(kMapReadWrite, FALSE, name.c_str());
  return mapping;
}

View map_view(const Mapping& mapping, Error* error) {
  View view;
  if (!mapping) return view;
  void* base = MapViewOfFile(Access::native(mapping), kMapReadWrite, 0, 0, 0);
  if (!base) return failed(std::move(view), error);
  // The view covers the whole mapping; its committed region is the mailbox's usable size.
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(base, &info, sizeof info) != sizeof info) {
    if (error) *error = last_error();
    UnmapViewOfFile(base);
    return view;
  }
  Access::native(view) = base;
  Access::size(view) = info.RegionSize;
  return view;
}

Event open_event(const std::string& name) {
  Event event;
  Access::native(event) = OpenEventA(kEventAllAccess, FALSE, name.c_str());
  return event;
}

bool set_event(Event& event) { return SetEvent(Access::native(event)) != 0; }

Wait wait_event(Event& event, std::uint32_t timeout_ms) {
  HANDLE h = Access::native(event);
  return spin::wait(
      Access::history(event), timeout_ms, now_ns, [h](std::int64_t end) { return poll(h, end); },
      [h](std::int64_t deadline) { return block(h, deadline); });
}

bool clear_event(Event& event) { return WaitForSingleObject(Access::native(event), 0) == WAIT_OBJECT_0; }

bool ask_retry(const char* text, const char* caption) {
  return MessageBoxA(nullptr, text, caption, kRetryCancelError) == IDRETRY;
}

namespace {

// A fresh object, or none when the name was taken (the system then opened the existing one) or the
// creation failed.
HANDLE created(HANDLE h, Error* error) {
  DWORD number = GetLastError();
  if (h && number == ERROR_ALREADY_EXISTS) CloseHandle(h);
  if (h && number != ERROR_ALREADY_EXISTS) return h;
  if (error) *error = system_error(static_cast<long>(number));
  return nullptr;
}

}  // namespace

Mapping create_mapping(const std::string& name, std::size_t size, Error* error) {
  Mapping mapping;
  auto wide = static_cast<unsigned long long>(size);
  Access::native(mapping) = created(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                                       static_cast<DWORD>(wide >> 32), static_cast<DWORD>(wide),
                                                       name.c_str()),
                                    error);
  return mapping;
}

Event create_event(const std::string& name, Error* error) {
  Event event;
  Access::native(event) = created(CreateEventA(nullptr, FALSE, FALSE, name.c_str()), error);
  return event;
}

// Named kernel objects vanish with their last handle.
void remove_mapping_name(const std::string&) {}
void remove_event_name(const std::string&) {}

NewFile write_new_file(const std::string& path, const std::string& text, Error* error) {
  static std::atomic<unsigned> counter{0};
  std::wstring target = to_utf16(path);
  std::wstring draft =
      target + L".new-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
  HANDLE h = CreateFileW(draft.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failed(NewFile::failed, error);
  DWORD done = 0;
  Error why;
  if (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr)) why = last_error();
  else if (done != text.size()) why = system_error(ERROR_HANDLE_DISK_FULL);
  if (!CloseHandle(h) && !why) why = last_error();
  // A move without MOVEFILE_REPLACE_EXISTING fails where a file already is.
  if (!why && MoveFileExW(draft.c_str(), target.c_str(), 0)) return NewFile::written;
  NewFile result = NewFile::failed;
  if (!why) {
    why = last_error();
    // Access denied: the file there is being deleted by another host (a draft that could be made
    // shows that the folder itself is writable).
    if (why.code == Errc::exists || why.code == Errc::permission) result = NewFile::exists;
  }
  DeleteFileW(draft.c_str());
  if (error && result == NewFile::failed) *error = why;
  return result;
}

Stale remove_stale_id(const std::string& path, std::string& name, Error* error) {
  // Shared for reading only: while we hold it nobody can write, rename or delete it (another host
  // that asks for the same access is refused: busy), and the library can still read it.
  HANDLE h = CreateFileW(to_utf16(path).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD number = GetLastError();
    if (number == ERROR_FILE_NOT_FOUND) return Stale::gone;
    // A file that another host has marked for deletion refuses access until its handle closes.
    if (number == ERROR_SHARING_VIOLATION || number == ERROR_ACCESS_DENIED) return Stale::busy;
    if (error) *error = system_error(static_cast<long>(number));
    return Stale::failed;
  }
  char text[4096];
  DWORD got = 0;
  if (!ReadFile(h, text, sizeof text, &got, nullptr)) got = 0;
  name.assign(text, got);
  name = name.substr(0, name.find('\n'));
  if (!name.empty() && name.back() == '\r') name.pop_back();
  Stale result = Stale::kept;
  if (channel_owner_ended(name)) {
    FILE_DISPOSITION_INFO remove{TRUE};
    result = SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove) ? Stale::removed
                                                                                         : failed(Stale::failed, error);
  }
  CloseHandle(h);
  return result;
}

std::string unique_channel_name() {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, "qm_%lu_%llx_%u", GetCurrentProcessId(),
                static_cast<unsigned long long>(GetTickCount64()), counter++);
  return name;
}

bool channel_owner_ended(const std::string& name) {
  // "qm_<process id>_<hex>_<counter>" as unique_channel_name makes it; any other name has no owner.
  unsigned long owner = 0;
  unsigned long long stamp = 0;
  unsigned counter = 0;
  int used = 0;
  return std::sscanf(name.c_str(), "qm_%lu_%llx_%u%n", &owner, &stamp, &counter, &used) == 3 &&
         static_cast<std::size_t>(used) == name.size() && name.find_first_of(" +-") == std::string::npos &&
         process_ended(owner);
}

bool process_ended(unsigned long pid) {
  if (pid == 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // A process that we may not open still exists; only an unknown id means it has ended.
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Named kernel objects vanish with their last handle, so an ended host leaves none behind.
std::vector<std::string> remove_ended_channels() { return {}; }

bool environment(const char* name, std::string& value) {
  const std::wstring wide_name = to_utf16(name);
  std::wstring text(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetEnvironmentVariableW(wide_name.c_str(), text.data(), static_cast<DWORD>(text.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    if (length < text.size()) {  // the value and its zero fitted: length is the value's
      text.resize(length);
      value = to_utf8(text);
      return true;
    }
    text.assign(length, L'\0');  // too small: length is the room the value needs
  }
}

std::FILE* open_file(const std::string& path, const char* mode) {
  return _wfopen(to_utf16(path).c_str(), to_utf16(mode).c_str());
}

}  // namespace qm::os
