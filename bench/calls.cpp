// The cost of a gateway call next to its floors, in one run, rounds interleaved, medians printed:
//  - getTDependentProperty (N = 10) from real Scilab against qmhost and against calls-host, which
//    answers at once (also with the gateway and calls-host built on the blocking channel); the bare two-process semaphore round trip; the same round trip made from
//    Scilab through a trivial C gateway (benchgw); that gateway alone, with the same outputs;
//  - the N sweep against calls-host beside a memcpy of the reply's bytes;
//  - heap allocations per call in Scilab (malloc-counting shim), next to the trivial gateway;
//  - the wait's poll against a blocking build: wall and CPU time per call (both processes,
//    getrusage) of calls-pair and calls-pair-blocking, scenario by scenario;
//  - with the Windows build, the same round trip between two Windows processes under Wine
//    (win_roundtrip.exe and win_roundtrip_blocking.exe); Wine is not Windows.
// Usage: calls [--rounds R] [--quick]   (--quick: one short round, for the test log)
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Figures = std::map<std::string, std::vector<double>>;

double us_since(Clock::time_point start, long n) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / n;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Two named semaphores for the round trips; the second process of a pair is a fork of this one.
struct Semaphores {
  std::string base = "qmcalls_" + std::to_string(getpid());
  sem_t* a = sem_open(("/" + base + "_a").c_str(), O_CREAT | O_EXCL, 0600, 0);
  sem_t* b = sem_open(("/" + base + "_b").c_str(), O_CREAT | O_EXCL, 0600, 0);
  ~Semaphores() {
    sem_unlink(("/" + base + "_a").c_str());
    sem_unlink(("/" + base + "_b").c_str());
  }
  // A process that answers every post on a with a post on b, until killed.
  pid_t echo() const {
    pid_t pid = fork();
    if (pid == 0)
      for (;;) {
        if (sem_wait(a) == 0) sem_post(b);
      }
    return pid;
  }
};

double semaphore_round_trip(const Semaphores& s, long n) {
  pid_t partner = s.echo();
  for (int i = 0; i < 1000; ++i) {
    sem_post(s.a);
    sem_wait(s.b);
  }
  auto start = Clock::now();
  for (long i = 0; i < n; ++i) {
    sem_post(s.a);
    while (sem_wait(s.b) != 0) {
    }
  }
  double us = us_since(start, n);
  kill(partner, SIGKILL);
  waitpid(partner, nullptr, 0);
  return us;
}

double memcpy_us(std::size_t bytes) {
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  long n = std::max<long>(1000, static_cast<long>(200000000 / (bytes + 64)));
  auto start = Clock::now();
  for (long i = 0; i < n; ++i) {
    std::memcpy(to.data(), from.data(), bytes);
    asm volatile("" : : "r"(to.data()) : "memory");
  }
  return us_since(start, n);
}

// Set when a measuring command failed: its figures are missing, so the run must not pass as whole.
bool g_failed = false;

// Runs a command, gives back its standard output.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, got);
    if (pclose(p) != 0) {
      std::fprintf(stderr, "calls: failed: %s\n%s", command.c_str(), out.c_str());
      g_failed = true;
    }
  }
  return out;
}

// Scilab's "qmbench KEY VALUE" lines into the figures.
void take(const std::string& out, const std::string& prefix, Figures& f) {
  std::size_t at = 0;
  while ((at = out.find("qmbench ", at)) != std::string::npos) {
    char key[64];
    double value = 0;
    if (std::sscanf(out.c_str() + at, "qmbench %63s %lf", key, &value) == 2) f[prefix + key].push_back(value);
    at += 8;
  }
}

struct Scenario {
  const char* what;
  int host_us, script_us;
  const char* place;
  int calls;
};

const Scenario kScenarios[] = {
    {"host answers at once, free core", 0, 0, "free", 20000},
    {"host computes 20 us, free core", 20, 0, "free", 10000},
    {"host computes 200 us, free core", 200, 0, "free", 2000},
    {"script works 100 us between calls", 0, 100, "free", 2000},
    {"host at once, both pinned to one core", 0, 0, "pinned", 10000},
    {"host 200 us, both pinned to one core", 200, 0, "pinned", 2000},
    {"host at once, third CPU-bound process", 0, 0, "busy", 10000},
    {"host 200 us, third CPU-bound process", 200, 0, "busy", 2000},
};

void print_row(const char* label, double us, double bare, double trivial) {
  std::printf("  %-44s %9.2f us  %6.2f x bare  %7.1f x trivial\n", label, us, us / bare, us / trivial);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) quick = true, rounds = 1;
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: calls [--rounds R] [--quick]\n");
      return 2;
    }
  }
  const long scilab_calls = quick ? 2000 : 20000;
  const int scale = quick ? 10 : 1;
  const std::string dir = std::string("/tmp/qmcalls.") + std::to_string(getpid());
  output_of("mkdir -p " + dir + "/qmhost " + dir + "/instant");
  Semaphores sems;
  if (sems.a == SEM_FAILED || sems.b == SEM_FAILED) return 1;
  std::string env = "QMBENCH_SEM=" + sems.base + " QMBENCH_GATEWAY=" QM_BENCH_GATEWAY " QMBENCH_CALLS=" +
                    std::to_string(scilab_calls) + " ";

  // Wine rows only when the Windows tree was built and Wine is there; its prefix is made once.
  const bool wine = *QM_BENCH_WINE_DIR && output_of("command -v wine") != "";
  const std::string wine_run = std::string("WINEDEBUG=-all WINEPREFIX=" QM_BENCH_WINE_PREFIX " timeout -k 5 300 wine ");
  if (wine) output_of("WINEDEBUG=-all WINEPREFIX=" QM_BENCH_WINE_PREFIX " timeout -k 5 120 wineboot -i >/dev/null 2>&1");

  Figures f;
  for (int r = 0; r < rounds; ++r) {
    std::fprintf(stderr, "calls: round %d of %d\n", r + 1, rounds);
    f["bare"].push_back(semaphore_round_trip(sems, quick ? 5000 : 50000));
    pid_t partner = sems.echo();
    take(output_of(env + "QMBENCH_MODE=qmhost " QM_QMHOST " run " QM_BENCH_CASE " " QM_BENCH_DIR
                   "/calls.sce --quiet --workdir " + dir + "/qmhost"),
         "", f);
    kill(partner, SIGKILL);
    waitpid(partner, nullptr, 0);
    take(output_of(env + "QMBENCH_MODE=instant LD_PRELOAD=" QM_BENCH_SHIM " " QM_BENCH_HOST " " + dir +
                   "/instant " QM_BENCH_DIR "/calls.sce"),
         "", f);
    take(output_of(env + "QMBENCH_MODE=instant10 " QM_BENCH_HOST_BLOCKING " " + dir + "/instant " QM_BENCH_DIR
                   "/calls.sce"),
         "blocking_", f);
    for (std::size_t n : {10, 100, 1000, 10000}) f["memcpy_" + std::to_string(n)].push_back(memcpy_us(8 * n));
    for (const Scenario& s : kScenarios) {
      // Alternate which build goes first, so that neither always meets the machine as the other left it.
      for (int k = 0; k < 2; ++k) {
        bool blocking = (k + r) % 2;
        std::string out = output_of(std::string(blocking ? QM_BENCH_PAIR_BLOCKING : QM_BENCH_PAIR) + " " +
                                    std::to_string(s.calls / scale) + " " + std::to_string(s.host_us) + " " +
                                    std::to_string(s.script_us) + " " + s.place);
        double wall = -1, cpu = -1;
        if (std::sscanf(out.c_str(), "%lf %lf", &wall, &cpu) == 2) {
          std::string key = std::string(s.what) + (blocking ? "/blocking" : "/poll");
          f[key + "/wall"].push_back(wall);
          f[key + "/cpu"].push_back(cpu);
        }
      }
    }
    for (int k = 0; wine && k < 2; ++k) {
      bool blocking = (k + r) % 2;
      std::string out = output_of(wine_run + QM_BENCH_WINE_DIR + (blocking ? "/win_roundtrip_blocking.exe " : "/win_roundtrip.exe ") +
                                  std::to_string(quick ? 300 : 3000));
      double wall = -1, cpu = -1;
      if (std::sscanf(out.c_str(), "%lf %lf", &wall, &cpu) == 2) {
        f[std::string("wine") + (blocking ? "/blocking" : "/poll") + "/wall"].push_back(wall);
        f[std::string("wine") + (blocking ? "/blocking" : "/poll") + "/cpu"].push_back(cpu);
      }
    }
  }
  output_of("rm -rf " + dir);
  if (wine) output_of("WINEPREFIX=" QM_BENCH_WINE_PREFIX " wineserver -k 2>/dev/null");

  auto m = [&](const std::string& key) { return median(f[key]); };
  double bare = m("bare"), trivial = m("trivial");
  std::printf("Medians of %d round(s), interleaved; us per call (Scilab loops of %ld calls)\n", rounds, scilab_calls);
  std::printf("Floors: bare two-process semaphore round trip %.2f us; trivial C gateway %.2f us\n", bare, trivial);
  print_row("getTDependentProperty, N = 10, vs qmhost", m("qmhost"), bare, trivial);
  print_row("getTDependentProperty, N = 10, vs calls-host", m("instant_10"), bare, trivial);
  print_row("the same, channel built blocking", m("blocking_instant_10"), bare, trivial);
  print_row("semaphore round trip from Scilab (benchgw)", m("semtrip"), bare, trivial);
  print_row("trivial C gateway alone (same outputs)", trivial, bare, trivial);
  print_row("bare semaphore round trip", bare, bare, trivial);

  std::printf("\nN sweep against calls-host: call, trivial gateway, the library's share (call - trivial),\n"
              "its growth over N = 10, and a memcpy of the reply's 8 N bytes\n");
  double base_share = m("instant_10") - m("trivial_10");
  for (int n : {10, 100, 1000, 10000}) {
    std::string k = std::to_string(n);
    double share = m("instant_" + k) - m("trivial_" + k), copy = m("memcpy_" + k);
    std::printf("  N = %-6d call %8.2f  trivial %8.2f  share %8.2f  growth %8.2f  memcpy %7.3f  (growth = %.1f memcpy)\n",
                n, m("instant_" + k), m("trivial_" + k), share, share - base_share, copy,
                (share - base_share) / copy);
  }

  std::printf("\nHeap allocations per call in Scilab, N = 10: getTDependentProperty %.2f, trivial gateway %.2f\n",
              m("allocs_call"), m("allocs_trivial"));

  std::printf("\nThe wait's poll against a blocking build (C++ library loop and host, N = 10; %s)\n",
              "CPU = user + system of both processes");
  std::printf("  %-40s %10s %10s %10s %10s %7s %7s\n", "scenario", "wall poll", "wall blk", "cpu poll", "cpu blk",
              "wall x", "cpu x");
  for (const Scenario& s : kScenarios) {
    std::string k = s.what;
    double wp = m(k + "/poll/wall"), wb = m(k + "/blocking/wall"), cp = m(k + "/poll/cpu"),
           cb = m(k + "/blocking/cpu");
    std::printf("  %-40s %10.2f %10.2f %10.2f %10.2f %7.2f %7.2f\n", s.what, wp, wb, cp, cb, wp / wb, cp / cb);
  }
  if (wine) {
    double wp = m("wine/poll/wall"), wb = m("wine/blocking/wall"), cp = m("wine/poll/cpu"), cb = m("wine/blocking/cpu");
    std::printf("  %-40s %10.2f %10.2f %10.2f %10.2f %7.2f %7.2f\n", "Wine (not Windows), host at once", wp, wb, cp, cb,
                wp / wb, cp / cb);
    std::printf("  (Wine: CPU of the two Windows processes only; wineserver, which carries every event, is not counted)\n");
  }
  if (g_failed) std::fprintf(stderr, "calls: some measurements failed (above); their figures are missing\n");
  return g_failed ? 1 : 0;
}
