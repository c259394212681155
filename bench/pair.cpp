// One scenario of the spin's cost: the library's call loop and a host in two processes, built once
// with the polling wait (calls-pair) and once blocking (calls-pair-blocking). Prints one line:
// wall time per call, then CPU time per call of both processes together (getrusage), in us.
//   calls-pair CALLS HOST_US SCRIPT_US free|pinned|busy
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/channel_call.h"
#include "host/host_channel.h"

namespace {

using Clock = std::chrono::steady_clock;

// Work that keeps the CPU busy, as a host computing or a script working does.
void work(int us) {
  if (us <= 0) return;
  for (auto end = Clock::now() + std::chrono::microseconds(us); Clock::now() < end;) {
  }
}

int library(const std::string& id_path, int calls, int script_us, int out) {
  qm::Channel ch;
  qm::set_up(ch, id_path.c_str());
  if (!ch.init_error.empty()) return 1;
  auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    if (!bench::library_call(ch, 300)) return 2;
    work(script_us);
  }
  double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  return write(out, &us, sizeof us) == sizeof us ? 0 : 3;
}

int host(qm::host::HostChannel& channel, int calls, int host_us) {
  qm::Mailbox mb = channel.mailbox();
  for (int i = 0; i < calls; ++i) {
    if (channel.wait_request(10000) != qm::os::Wait::signalled) return 1;
    work(host_us);
    bench::write_reply(mb);
    channel.send_reply();
  }
  return 0;
}

double cpu_us(const rusage& u) {
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: calls-pair CALLS HOST_US SCRIPT_US free|pinned|busy\n");
    return 2;
  }
  int calls = std::atoi(argv[1]), host_us = std::atoi(argv[2]), script_us = std::atoi(argv[3]);
  std::string place = argv[4];

  // A third process that wants a whole core, on whichever core the scheduler gives it.
  pid_t busy = -1;
  if (place == "busy" && (busy = fork()) == 0)
    for (volatile unsigned long spin = 0;; spin = spin + 1) {
    }
  // Both processes of the pair on one core, as taskset would put them.
  if (place == "pinned") {
    cpu_set_t mine;
    sched_getaffinity(0, sizeof mine, &mine);
    int first = 0;
    while (!CPU_ISSET(first, &mine)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    sched_setaffinity(0, sizeof one, &one);
  }

  char dir_template[] = "/tmp/qmcalls.XXXXXX";
  std::string dir = mkdtemp(dir_template);
  int result = 1;
  double wall = -1, cpu = 0;
  {
    qm::host::HostChannel channel(dir, 65536);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return 1;
    pid_t lib = fork();
    if (lib == 0) _exit(library(channel.id_path(), calls, script_us, pipe_ends[1]));
    pid_t srv = fork();
    if (srv == 0) _exit(host(channel, calls, host_us));
    close(pipe_ends[1]);
    int lib_status = 0, srv_status = 0;
    rusage lib_usage{}, srv_usage{};
    wait4(lib, &lib_status, 0, &lib_usage);
    wait4(srv, &srv_status, 0, &srv_usage);
    if (read(pipe_ends[0], &wall, sizeof wall) != sizeof wall) wall = -1;
    close(pipe_ends[0]);
    cpu = cpu_us(lib_usage) + cpu_us(srv_usage);
    result = WIFEXITED(lib_status) && WEXITSTATUS(lib_status) == 0 && WIFEXITED(srv_status) &&
                     WEXITSTATUS(srv_status) == 0 && wall > 0
                 ? 0
                 : 1;
  }
  if (busy > 0) {
    kill(busy, SIGKILL);
    waitpid(busy, nullptr, 0);
  }
  rmdir(dir.c_str());
  if (result != 0) {
    std::fprintf(stderr, "calls-pair: the pair failed\n");
    return 1;
  }
  std::printf("%.3f %.3f\n", wall / calls, cpu / calls);
  return 0;
}
