// Answers the time-out prompt of another process as a user would: waits for the message box with
// the given caption, checks that it shows the expected text with Retry and Cancel (and no OK), and
// clicks the named button (BM_CLICK).
//   press.exe CAPTION TEXT retry|cancel SECONDS
// Exit status 0 once clicked; 1 when the box did not appear in time or looked different.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Search {
  const char* text;
  bool found = false;
};

BOOL CALLBACK find_text(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  char cls[64], text[512];
  GetClassNameA(child, cls, sizeof cls);
  GetWindowTextA(child, text, sizeof text);
  if (_stricmp(cls, "Static") == 0 && std::strcmp(text, search->text) == 0) search->found = true;
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: press.exe CAPTION TEXT retry|cancel SECONDS\n");
    return 2;
  }
  const char* caption = argv[1];
  const int button = std::strcmp(argv[3], "retry") == 0 ? IDRETRY : IDCANCEL;
  const DWORD deadline = GetTickCount() + 1000u * static_cast<DWORD>(std::atoi(argv[4]));

  HWND box = nullptr;
  while (!(box = FindWindowA("#32770", caption))) {
    if (GetTickCount() > deadline) {
      std::printf("FAIL: no message box \"%s\"\n", caption);
      return 1;
    }
    Sleep(200);
  }
  Search search{argv[2]};
  EnumChildWindows(box, find_text, reinterpret_cast<LPARAM>(&search));
  bool buttons = GetDlgItem(box, IDRETRY) && GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDOK);
  std::printf("%s: box \"%s\" shows \"%s\"\n", search.found ? "ok" : "FAIL", caption, argv[2]);
  std::printf("%s: Retry and Cancel buttons, no OK\n", buttons ? "ok" : "FAIL");
  if (!search.found || !buttons) return 1;
  SendMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
  std::printf("ok: clicked %s\n", argv[3]);
  return 0;
}
