// What qmhost's serve loop costs per request, without --record or --verbose: a client on the
// library's channel (its own thread) calls the Server as Scilab would, next to a bare host that
// answers every request with a memcpy of the same reply. Prints medians of interleaved rounds:
// the time per call, the host thread's CPU time per request and heap allocations per request (in
// both threads; the client allocates nothing per call).
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_host.h"
#include "bench/counted_new.h"
#include "channel/catalogue.h"
#include "channel/channel.h"
#include "host/case_file.h"
#include "host/host_channel.h"
#include "host/process.h"
#include "host/responder.h"
#include "host/serve.h"

namespace {

constexpr int kRounds = 7;

bool never_retry(const char*, const char*) { return false; }

double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

struct Scenario {
  const char* what;
  int n;      // compounds
  int calls;  // per round
  std::function<bool(qm::Mailbox, int)> request;
};

// A case with a constant temperature-dependent property of n values, a unit name and the product
// that the product requests set.
std::string case_text(int n) {
  std::string values;
  for (int i = 0; i < n; ++i) values += (i ? "," : "") + std::to_string(1000 + i) + ".5";
  return R"({"unit": {"name": "bench", "products": 1}, "compounds": )" + std::to_string(n) +
         R"(, "temperature dependent": {"psat": [)" + values + "]}}";
}

struct Figures {
  double call_us = -1, host_cpu_us = -1, allocations = -1;
};

// The client's calls, timed; false when a call failed.
bool client(const std::string& id_path, const Scenario& s, double& call_us, double& allocs) {
  qm::Channel ch;
  qm::set_up(ch, id_path.c_str());
  if (!ch.init_error.empty()) return false;
  bool ok = true;
  // The first call sets everything up; the rest are measured.
  ok = s.request(ch.mailbox(), 0) && qm::call(ch, qm::Waiting{10000, never_retry});
  long allocated = allocations.load();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < s.calls && ok; ++i)
    ok = s.request(ch.mailbox(), i) && qm::call(ch, qm::Waiting{10000, never_retry});
  call_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / s.calls;
  allocs = static_cast<double>(allocations.load() - allocated) / s.calls;
  qm::shut_down(ch);
  return ok;
}

// One round: host is the serving loop under test, run in its own thread until told to stop.
Figures round(const Scenario& s, const std::function<void(qm::host::HostChannel&, const std::atomic<bool>&)>& host) {
  qm::host::TempDir dir;
  qm::host::Case scenario = qm::host::parse_case(case_text(s.n), "bench.json");
  qm::host::HostChannel channel(dir.path(), scenario.mailbox);
  std::atomic<bool> stop{false};
  Figures f;
  std::thread server([&] {
    double cpu = thread_cpu_us();
    host(channel, stop);
    f.host_cpu_us = (thread_cpu_us() - cpu) / (s.calls + 1);
  });
  double call_us = -1, allocs = -1;
  bool ok = client(channel.id_path(), s, call_us, allocs);
  stop = true;
  server.join();
  if (!ok) return Figures{};
  f.call_us = call_us;
  f.allocations = allocs;
  return f;
}

void serve_with_qmhost(const Scenario& s, qm::host::HostChannel& channel, const std::atomic<bool>& stop) {
  qm::host::Responder responder(qm::host::parse_case(case_text(s.n), "bench.json"), "/nonexistent");
  qm::host::Server server(channel, responder, nullptr, nullptr);
  server.serve([&] { return !stop; }, 10);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const Scenario scenarios[] = {
      {"T-dependent property, N = 10", 10, 20000,
       [](qm::Mailbox mb, int i) { return qm::request::t_dependent_property(mb, "psat", 300 + i % 50); }},
      {"T-dependent property, N = 10^4", 10000, 2000,
       [](qm::Mailbox mb, int i) { return qm::request::t_dependent_property(mb, "psat", 300 + i % 50); }},
      {"set product, N = 10", 10, 20000,
       [](qm::Mailbox mb, int i) {
         static const double x[10] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
         return qm::request::set_product(mb, 1, 10 + i % 50, qm::RealSpan{x, 10}, {"temperature", 350.0 + i % 50},
                                         {"pressure", 1e5});
       }},
      {"log message (40 characters)", 10, 20000,
       [](qm::Mailbox mb, int) {
         return qm::request::log_message(mb, "iteration converged after a few steps..", qm::LogBound::scilab6);
       }},
  };
  std::printf("qmhost serve loop against a bare memcpy host, medians of %d interleaved rounds\n", kRounds);
  std::printf("%-32s %12s %12s %12s %12s %12s\n", "request", "qmhost call", "bare call", "qmhost CPU", "bare CPU",
              "qmhost heap");
  std::printf("%-32s %12s %12s %12s %12s %12s\n", "", "us/call", "us/call", "us/request", "us/request", "allocs/req");
  for (const Scenario& s : scenarios) {
    std::vector<double> call[2], cpu[2], allocs;
    for (int r = 0; r < kRounds; ++r) {
      Figures q = round(s, [&](qm::host::HostChannel& c, const std::atomic<bool>& stop) { serve_with_qmhost(s, c, stop); });
      Figures b = round(s, [&](qm::host::HostChannel& c, const std::atomic<bool>& stop) { serve_bare(c, s.n, stop); });
      if (q.call_us < 0 || b.call_us < 0) {
        std::fprintf(stderr, "hostpath: a call failed (%s)\n", s.what);
        return 1;
      }
      call[0].push_back(q.call_us), cpu[0].push_back(q.host_cpu_us), allocs.push_back(q.allocations);
      call[1].push_back(b.call_us), cpu[1].push_back(b.host_cpu_us);
    }
    std::printf("%-32s %12.2f %12.2f %12.2f %12.2f %12.2f\n", s.what, median(call[0]), median(call[1]),
                median(cpu[0]), median(cpu[1]), median(allocs));
  }
  return 0;
}
