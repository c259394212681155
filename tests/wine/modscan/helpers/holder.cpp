// holder.exe: loads victim.dll, says "ready" and keeps it loaded until `probe release`.
#include <windows.h>

#include <cstdio>

#include "release_event.h"

int main() {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, kReleaseEvent);
  if (!release || !LoadLibraryW(L"victim.dll")) {
    std::fprintf(stderr, "holder: set-up failed, error %lu\n", GetLastError());
    return 2;
  }
  std::puts("ready");
  std::fflush(stdout);
  // Bounded, so that a holder whose test died does not stay behind for long.
  return WaitForSingleObject(release, 120000) == WAIT_OBJECT_0 ? 0 : 3;
}
