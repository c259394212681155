// probe.exe: the test side of modscan under Wine. Output is UTF-8, one item per line.
//   probe run CMDLINE          start modscan.exe (beside the probe) with exactly CMDLINE, as an
//                              installer would; exit with its exit code
//   probe run-unseen CMDLINE   the same on a window station of its own that no user can see
//   probe box [WINDOW]         wait for a message box of modscan's (other than WINDOW); print
//                              "window", "text" and the screen centres of its buttons
//   probe release              let holder.exe end
//   probe resources FILE       print the version resource, the manifests and the icons of FILE
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "release_event.h"

namespace {

constexpr int kProbeFailed = 99;

void print(const std::wstring& line) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(), n,
                      nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int fail(const wchar_t* what) {
  std::fwprintf(stderr, L"probe: %ls failed, error %lu\n", what, GetLastError());
  return kProbeFailed;
}

int runModscan(const wchar_t* commandLine, wchar_t* desktop) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n == MAX_PATH) return fail(L"GetModuleFileNameW");
  std::wstring program(self, n);
  program.replace(program.rfind(L'\\') + 1, std::wstring::npos, L"modscan.exe");

  std::wstring line(commandLine);  // CreateProcessW may write into its command line
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return fail(L"CreateProcessW");
  CloseHandle(process.hThread);
  DWORD code = kProbeFailed;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code))
    code = fail(L"waiting for modscan");
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// A window station created here is not the interactive one, so it is not visible, like a service's.
int runUnseen(const wchar_t* commandLine) {
  HWINSTA station = CreateWindowStationW(L"modscan-unseen", 0, WINSTA_ALL_ACCESS, nullptr);
  if (!station) return fail(L"CreateWindowStationW");
  HWINSTA own = GetProcessWindowStation();
  if (!SetProcessWindowStation(station)) return fail(L"SetProcessWindowStation");
  HDESK desktop = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  SetProcessWindowStation(own);
  if (!desktop) return fail(L"CreateDesktopW");
  wchar_t name[] = L"modscan-unseen\\Default";
  const int code = runModscan(commandLine, name);
  CloseDesktop(desktop);
  CloseWindowStation(station);
  return code;
}

struct BoxSearch {
  HWND previous;
  HWND found;
};

BOOL CALLBACK findBox(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  wchar_t cls[16], title[64];
  if (window != search->previous && IsWindowVisible(window) &&
      GetClassNameW(window, cls, 16) && std::wcscmp(cls, L"#32770") == 0 &&
      GetWindowTextW(window, title, 64) && std::wcscmp(title, L"Orvex installer:") == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK findText(HWND child, LPARAM param) {
  wchar_t cls[16];
  const int length = GetWindowTextLengthW(child);
  if (GetClassNameW(child, cls, 16) && _wcsicmp(cls, L"Static") == 0 && length > 0) {
    std::wstring text(length + 1, L'\0');
    text.resize(GetWindowTextW(child, text.data(), length + 1));
    *reinterpret_cast<std::wstring*>(param) = text;
    return FALSE;
  }
  return TRUE;
}

std::wstring centreOf(HWND box, int id) {
  RECT r;
  HWND button = GetDlgItem(box, id);
  if (!button || !GetWindowRect(button, &r)) return L"none";
  return std::to_wstring((r.left + r.right) / 2) + L" " + std::to_wstring((r.top + r.bottom) / 2);
}

int showBox(const wchar_t* previous) {
  BoxSearch search{previous ? reinterpret_cast<HWND>(std::wcstoull(previous, nullptr, 0)) : nullptr,
                   nullptr};
  // Polled, because the box belongs to another process; bounded (a minute: Wine starts slowly on a
  // busy machine) so that a missing box is reported.
  for (const ULONGLONG end = GetTickCount64() + 60000; !search.found && GetTickCount64() < end;) {
    EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(50);
  }
  if (!search.found) {
    std::fputs("probe: no message box\n", stderr);
    return kProbeFailed;
  }
  std::wstring text;
  EnumChildWindows(search.found, findText, reinterpret_cast<LPARAM>(&text));
  wchar_t handle[32];
  std::swprintf(handle, 32, L"0x%llx", static_cast<unsigned long long>(
                                           reinterpret_cast<UINT_PTR>(search.found)));
  print(std::wstring(L"window ") + handle);
  print(L"text " + text);
  print(L"retry " + centreOf(search.found, IDRETRY));
  print(L"cancel " + centreOf(search.found, IDCANCEL));
  return 0;
}

int release() {
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, kReleaseEvent);
  if (!event || !SetEvent(event)) return fail(L"releasing the holder");
  CloseHandle(event);
  return 0;
}

std::wstring hex4(unsigned v) {
  wchar_t s[8];
  std::swprintf(s, 8, L"%04x", v & 0xffff);
  return s;
}

std::wstring version(DWORD ms, DWORD ls) {
  return std::to_wstring(HIWORD(ms)) + L"." + std::to_wstring(LOWORD(ms)) + L"." +
         std::to_wstring(HIWORD(ls)) + L"." + std::to_wstring(LOWORD(ls));
}

int printVersion(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  std::vector<BYTE> data(size);
  if (!size || !GetFileVersionInfoW(file, 0, size, data.data())) return fail(L"GetFileVersionInfoW");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length))
    return fail(L"VerQueryValueW");
  print(L"fileversion " + version(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
  print(L"productversion " + version(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  // The first translation names the block that Windows shows; Wine reports a longer length.
  WORD* translation = nullptr;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < 2 * sizeof(WORD))
    return fail(L"VerQueryValueW");
  const std::wstring block = hex4(translation[0]) + hex4(translation[1]);
  print(L"translation " + block);
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                              L"LegalCopyright", L"OriginalFilename", L"ProductName",
                              L"ProductVersion"}) {
    wchar_t* value = nullptr;
    const std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + name;
    if (VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
      print(L"string " + block + L" " + name + L"=" + value);
  }
  return 0;
}

std::wstring resourceName(LPCWSTR name) {
  return IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<UINT_PTR>(name)) : name;
}

// One line per manifest: its name and its text with the line breaks made visible as \n.
BOOL CALLBACK printManifest(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR) {
  HRSRC found = FindResourceW(module, name, RT_MANIFEST);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  const std::string text(bytes, SizeofResource(module, found));
  std::wstring line = L"manifest " + resourceName(name) + L" ";
  for (char c : text) line += c == '\n' ? std::wstring(L"\\n") : c == '\r' ? L"" : std::wstring(1, c);
  print(line);
  return TRUE;
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct GroupIcon {
  WORD reserved, type, count;
  GroupIconEntry entries[1];
};
#pragma pack(pop)

// One line per image of each icon group: its size and whether Windows makes an icon of it.
BOOL CALLBACK printIcons(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR) {
  HRSRC found = FindResourceW(module, name, RT_GROUP_ICON);
  const auto* group = static_cast<const GroupIcon*>(LockResource(LoadResource(module, found)));
  for (WORD i = 0; i < group->count; ++i) {
    const GroupIconEntry& e = group->entries[i];
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(e.id), RT_ICON);
    HICON icon = image ? CreateIconFromResourceEx(
                             static_cast<PBYTE>(LockResource(LoadResource(module, image))),
                             SizeofResource(module, image), TRUE, 0x00030000, 0, 0, 0)
                       : nullptr;
    print(L"icon " + resourceName(name) + L" " + std::to_wstring(e.width ? e.width : 256) + L"x" +
          std::to_wstring(e.height ? e.height : 256) + L" " + std::to_wstring(e.bitCount) +
          (icon ? L" ok" : L" broken"));
    if (icon) DestroyIcon(icon);
  }
  return TRUE;
}

int printResources(const wchar_t* file) {
  if (const int code = printVersion(file)) return code;
  HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return fail(L"LoadLibraryExW");
  EnumResourceNamesW(module, RT_MANIFEST, printManifest, 0);
  EnumResourceNamesW(module, RT_GROUP_ICON, printIcons, 0);
  FreeLibrary(module);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // plain \n line ends for the scripts reading us
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"run" && argc == 3) return runModscan(argv[2], nullptr);
  if (command == L"run-unseen" && argc == 3) return runUnseen(argv[2]);
  if (command == L"box" && argc <= 3) return showBox(argc == 3 ? argv[2] : nullptr);
  if (command == L"release" && argc == 2) return release();
  if (command == L"resources" && argc == 3) return printResources(argv[2]);
  std::fputs("usage: probe run|run-unseen CMDLINE | box [WINDOW] | release | resources FILE\n", stderr);
  return kProbeFailed;
}
