// What the gateway's traffic record costs per call: a client on the library's channel (its own
// thread, as the gateway's calls) against a host that answers each request at once with a memcpy.
// Off, as the gateway runs once its first call found QUILLMERE_RECORD unset, nothing watches the
// channel: the call tests one pointer. On, each call's request and reply are decoded and written to
// a file, a line each, flushed. Prints medians of interleaved rounds: the time per call and the
// client's heap allocations per call.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_host.h"
#include "bench/counted_new.h"
#include "channel/catalogue.h"
#include "channel/channel.h"
#include "host/host_channel.h"
#include "host/process.h"
#include "record/recorder.h"

namespace {

constexpr int kRounds = 7;
constexpr std::int32_t kCompounds = 10;

bool never_retry(const char*, const char*) { return false; }
std::int32_t compounds() { return kCompounds; }
void warn(const char* text) { std::fputs(text, stderr); }

struct Scenario {
  const char* what;
  int calls;  // per round
  std::function<bool(qm::Mailbox, int)> request;
};

struct Figures {
  double call_us = -1, allocations = -1, bytes = 0;
};

// One round with the record on (into a file in the round's folder) or off.
Figures round(const Scenario& s, bool recording) {
  qm::host::TempDir dir;
  qm::host::HostChannel host(dir.path(), 65536);
  std::atomic<bool> stop{false};
  std::thread server([&] { serve_bare(host, kCompounds, stop); });
  const std::string file = dir.path() + "/calls.jsonl";
  if (recording) setenv(qm::record::kRecordVariable, file.c_str(), 1);
  else unsetenv(qm::record::kRecordVariable);
  Figures f;
  {
    qm::Channel ch;
    qm::set_up(ch, host.id_path().c_str());
    qm::record::Recorder recorder(compounds, warn);
    ch.watcher = &recorder;  // as the gateway's load leaves it
    // The first call reads the variable and opens the file, or stops the watching; the rest are measured.
    bool ok = ch.init_error.empty() && s.request(ch.mailbox(), 0) && qm::call(ch, qm::Waiting{10000, never_retry});
    if (ok && (ch.watcher != nullptr) != recording) {
      std::fprintf(stderr, "record: the recorder is %s after the first call\n", ch.watcher ? "on" : "off");
      ok = false;
    }
    const long allocated = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < s.calls && ok; ++i)
      ok = s.request(ch.mailbox(), i) && qm::call(ch, qm::Waiting{10000, never_retry});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (ok) {
      f.call_us = std::chrono::duration<double, std::micro>(elapsed).count() / s.calls;
      f.allocations = static_cast<double>(allocations.load() - allocated) / s.calls;
    }
    qm::shut_down(ch);
  }
  stop = true;
  server.join();
  std::error_code ec;
  if (recording) f.bytes = static_cast<double>(std::filesystem::file_size(file, ec)) / (s.calls + 1);
  unsetenv(qm::record::kRecordVariable);
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  static const double x[kCompounds] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
  const Scenario scenarios[] = {
      {"T-dependent property, N = 10", 20000,
       [](qm::Mailbox mb, int i) { return qm::request::t_dependent_property(mb, "psat", 300 + i % 50); }},
      {"set product, N = 10", 20000,
       [](qm::Mailbox mb, int i) {
         return qm::request::set_product(mb, 1, 10 + i % 50, qm::RealSpan{x, kCompounds},
                                         {"temperature", 350.0 + i % 50}, {"pressure", 1e5});
       }},
      {"log message (40 characters)", 20000,
       [](qm::Mailbox mb, int) {
         return qm::request::log_message(mb, "iteration converged after a few steps..", qm::LogBound::scilab6);
       }},
  };
  std::printf("The library's call with the traffic record off and on, against a host that answers at once;\n"
              "medians of %d interleaved rounds\n",
              kRounds);
  std::printf("%-30s %10s %10s %10s %10s %10s %10s\n", "request", "off", "on", "on - off", "off heap", "on heap",
              "on file");
  std::printf("%-30s %10s %10s %10s %10s %10s %10s\n", "", "us/call", "us/call", "us/call", "allocs", "allocs",
              "bytes/call");
  for (const Scenario& s : scenarios) {
    std::vector<double> call[2], allocs[2], bytes;
    for (int r = 0; r < kRounds; ++r) {
      for (int on = 0; on < 2; ++on) {
        Figures f = round(s, on == 1);
        if (f.call_us < 0) {
          std::fprintf(stderr, "record: a call failed (%s)\n", s.what);
          return 1;
        }
        call[on].push_back(f.call_us);
        allocs[on].push_back(f.allocations);
        if (on) bytes.push_back(f.bytes);
      }
    }
    std::printf("%-30s %10.2f %10.2f %10.2f %10.2f %10.2f %10.0f\n", s.what, median(call[0]), median(call[1]),
                median(call[1]) - median(call[0]), median(allocs[0]), median(allocs[1]), median(bytes));
  }
  return 0;
}
