// victim.dll: a module of our own for holder.exe to keep loaded while modscan looks for it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
