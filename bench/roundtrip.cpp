// Cost of one call through the channel, host and library in two processes, next to the bare
// floor under it: two POSIX semaphores ping-ponging between two processes. Prints figures.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/channel_call.h"
#include "host/host_channel.h"

namespace {

// Each measurement makes this many round trips, and both printed figures divide their elapsed time
// by it.
constexpr int kCalls = 50000;

// Spreads an elapsed steady-clock span over n trips in microseconds: one second over 50000 calls
// gives 20 us.
double microseconds_per(std::chrono::steady_clock::duration d, int n) {
  return std::chrono::duration<double, std::micro>(d).count() / n;
}

// The library side: kCalls temperature-dependent property calls with N = 10, each decoded.
int library(const std::string& id_path) {
  qm::Channel ch;
  qm::set_up(ch, id_path.c_str());
  // A set-up error exits the child with 1 and a failed call with 2; either gives a non-zero exit
  // status, so channel_round_trip returns -1.
  if (!ch.init_error.empty()) return 1;
  // The temperature argument cycles through 300 to 349, as i % 50 runs from 0 to 49.
  for (int i = 0; i < kCalls; ++i)
    if (!bench::library_call(ch, 300 + i % 50)) return 2;
  return 0;
}

double channel_round_trip() {
  // The channel's files go in a directory named after this process under the system temp path,
  // removed once the host's scope has closed.
  std::string dir = std::filesystem::temp_directory_path() / ("qmbench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  double result = -1;
  {
    // The host exists before the fork, so the child's library sets up from the host's id path, and
    // the timing includes the fork and that set-up.
    qm::host::HostChannel host(dir, 65536);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    // _exit hands library's result on as the child's exit status without running destructors or
    // atexit handlers inherited from the parent.
    if (child == 0) _exit(library(host.id_path()));
    qm::Mailbox mb = host.mailbox();
    for (int i = 0; i < kCalls; ++i) {
      // Anything but a signalled wait ends the serving loop early; waitpid below still waits for
      // the child.
      if (host.wait_request(10000) != qm::os::Wait::signalled) break;
      bench::write_reply(mb);
      host.send_reply();
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only a child that exited with 0, having made all kCalls calls, yields a figure; otherwise
    // result stays -1.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
      result = microseconds_per(std::chrono::steady_clock::now() - start, kCalls);
  }
  // This runs after the inner scope has closed, so the host is destroyed before its directory is
  // removed.
  std::filesystem::remove_all(dir);
  return result;
}

double semaphore_ping_pong() {
  std::string ping = "/qmbench_ping_" + std::to_string(getpid()), pong = "/qmbench_pong_" + std::to_string(getpid());
  // O_EXCL makes an existing semaphore of that name an error, which the SEM_FAILED check below
  // catches.
  sem_t* a = sem_open(ping.c_str(), O_CREAT | O_EXCL, 0600, 0);
  sem_t* b = sem_open(pong.c_str(), O_CREAT | O_EXCL, 0600, 0);
  // Unlinking right away leaves both open semaphores usable here and in the forked child, while no
  // name outlives the run.
  sem_unlink(ping.c_str());
  sem_unlink(pong.c_str());
  if (a == SEM_FAILED || b == SEM_FAILED) return -1;
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  // The child posts a and waits on b while the parent waits on a and posts b, so each iteration is
  // one full round trip.
  if (child == 0) {
    for (int i = 0; i < kCalls; ++i) {
      sem_post(a);
      sem_wait(b);
    }
    _exit(0);
  }
  for (int i = 0; i < kCalls; ++i) {
    sem_wait(a);
    sem_post(b);
  }
  waitpid(child, nullptr, 0);
  return microseconds_per(std::chrono::steady_clock::now() - start, kCalls);
}

}  // namespace

int main() {
  double bare = semaphore_ping_pong();
  double call = channel_round_trip();
  // Each measurement returns -1 when it fails.
  if (bare < 0 || call < 0) {
    std::fprintf(stderr, "roundtrip: a measurement failed\n");
    return 1;
  }
  std::printf("%d round trips between two processes\n", kCalls);
  std::printf("  bare POSIX semaphore ping-pong:                 %8.2f us per round trip\n", bare);
  std::printf("  channel call (request 7, N = %d, reply decoded): %8.2f us per call\n", bench::kCompounds, call);
  // The difference is what the channel, host and library add on top of the semaphore floor.
  std::printf("  channel overhead over the bare ping-pong:       %8.2f us\n", call - bare);
  return 0;
}
