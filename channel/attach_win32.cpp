// The DLL's entry point: process attach opens the channel, process detach closes it. The load
// never fails because of the channel.
#include <windows.h>

#include "channel/attach.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) qm::on_load();
  if (reason == DLL_PROCESS_DETACH) qm::on_unload();
  return TRUE;
}
