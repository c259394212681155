// The channel's round trip between two Windows processes, for Wine (Wine is not Windows: its
// events go through wineserver). Built twice: win_roundtrip.exe with the wait's poll and
// win_roundtrip_blocking.exe without. The parent is the host, a child started from the same
// program runs the library's call loop.
//   win_roundtrip [CALLS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/channel_call.h"
#include "host/host_channel.h"

namespace {

int library(const char* id_path, int calls) {
  qm::Channel ch;
  qm::set_up(ch, id_path);
  if (!ch.init_error.empty()) return 1;
  for (int i = 0; i < calls; ++i)
    if (!bench::library_call(ch, 300)) return 2;
  return 0;
}

double seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(f.QuadPart);
}

double cpu_seconds(HANDLE process) {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "library") return library(argv[2], std::atoi(argv[3]));
  int calls = argc > 1 ? std::atoi(argv[1]) : 20000;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string dir = std::string(temp) + "qmwinrt." + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  int status = 1;
  {
    qm::host::HostChannel host(dir, 65536);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = "\"" + std::string(self) + "\" library \"" + host.id_path() + "\" " + std::to_string(calls);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      std::fprintf(stderr, "win_roundtrip: cannot start the library process\n");
      return 1;
    }
    qm::Mailbox mb = host.mailbox();
    int served = 0;
    for (; served < calls; ++served) {
      if (served == 1) QueryPerformanceCounter(&start);  // from the first reply on: no process start-up
      if (host.wait_request(10000) != qm::os::Wait::signalled) break;
      bench::write_reply(mb);
      host.send_reply();
    }
    QueryPerformanceCounter(&end);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    double cpu = cpu_seconds(pi.hProcess) + cpu_seconds(GetCurrentProcess());
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (served == calls && code == 0) {
      std::printf("%.3f %.3f\n", seconds(start, end) * 1e6 / (calls - 1), cpu * 1e6 / calls);
      status = 0;
    } else {
      std::fprintf(stderr, "win_roundtrip: the run failed\n");
    }
  }
  RemoveDirectoryA(dir.c_str());
  return status;
}
