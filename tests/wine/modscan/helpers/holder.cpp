// holder.exe [DLL]: loads victim.dll, or DLL without binding its imports (a functions.dll whose
// Scilab is not here), says "ready" and keeps it loaded until `probe release`.
#include <windows.h>

#include <cstdio>

#include "release_event.h"

int main(int argc, char** argv) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, kReleaseEvent);
  HMODULE held = argc > 1 ? LoadLibraryExA(argv[1], nullptr, DONT_RESOLVE_DLL_REFERENCES)
                          : LoadLibraryW(L"victim.dll");
  if (!release || !held) {
    std::fprintf(stderr, "holder: set-up failed, error %lu\n", GetLastError());
    return 2;
  }
  std::puts("ready");
  std::fflush(stdout);
  // Bounded, so that a holder whose test died does not stay behind for long.
  return WaitForSingleObject(release, 120000) == WAIT_OBJECT_0 ? 0 : 3;
}
