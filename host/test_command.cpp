#include "host/test_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/case_file.h"
#include "host/junit.h"
#include "host/options.h"
#include "host/process.h"
#include "host/scilab_command.h"

namespace qm::host {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFailed = 1;
constexpr int kOwnError = 2;
// Of a longer output, the start and the end are kept (the end holds the summary and the reasons).
constexpr std::uintmax_t kKept = 64 * 1024;
// How a run's own messages start, a failed expectation's among them.
constexpr char kOwnLine[] = "qmhost: ";

// A case and the script it names, both checked.
struct Planned {
  std::string file, script;
};

// Every case with its script, or every fault found in them, one line each.
std::vector<Planned> plan(const std::vector<std::string>& files, std::vector<std::string>& faults) {
  std::vector<Planned> cases;
  for (const std::string& file : files) {
    try {
      Case c = load_case(file);
      std::error_code ec;
      if (!c.script) faults.push_back(file + ": no \"script\" key: qmhost test runs the script that each case names");
      else if (!fs::is_regular_file(fs::u8path(*c.script), ec)) faults.push_back(file + ": script not found: " + *c.script);
      else cases.push_back({file, *c.script});
    } catch (const CaseError& e) {
      faults.push_back(e.what());
    }
  }
  return cases;
}

// The JUnit file's folder must be there before the cases run, not only after.
void check_report_folder(const std::string& junit) {
  fs::path folder = fs::u8path(junit).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec))
    throw std::runtime_error("cannot write the JUnit file " + junit + ": no folder " + folder.u8string());
}

std::string one_decimal(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

std::string now_timestamp() {
  std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", std::localtime(&now));
  return text;
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The line of a case, and its output below it when it failed or --verbose asks for it.
void print_case(const CaseResult& r, bool verbose) {
  std::cout << (r.passed ? "pass  " : "FAIL  ") << r.file << " (" << one_decimal(r.seconds) << " s)"
            << (r.passed ? "" : ": " + r.status) << "\n";
  if (!r.passed || verbose) {
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) std::cout << "    " << line << "\n";
  }
  std::cout.flush();  // each case as it ends
}

// Runs one case as `qmhost run CASE SCRIPT` with the run options given to test, its output going
// into a file of `folder`. False when a stop signal came first (the run is then stopped).
bool run_case(const Options& o, const Planned& c, const std::string& folder, CaseResult& r) {
  std::vector<std::string> argv{own_program(), "run", c.file, c.script};
  argv.insert(argv.end(), o.run_options.begin(), o.run_options.end());
  std::string output = (fs::u8path(folder) / "output.txt").u8string();
  Clock::time_point start = Clock::now();
  Process run(argv, fs::current_path().u8string(), folder, output);
  while (!run.ended() && !stop_signal()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!run.ended()) {
    run.stop();
    return false;
  }
  r.seconds = since(start);
  r.output = kept_output(output);
  fs::path file = fs::u8path(c.file);
  r.file = c.file;
  r.name = file.filename().u8string();
  r.classname = file.has_parent_path() ? file.parent_path().generic_u8string() : ".";
  r.passed = run.signal() == 0 && run.exit_status() == 0;
  r.status = run.signal() ? "killed by " + signal_name(run.signal()) : "exit status " + std::to_string(run.exit_status());
  if (!r.passed) r.reasons = failure_reasons(r.output);
  return true;
}

int run_all(const Options& o, const std::vector<Planned>& cases) {
  catch_stop_signals();
  TempDir folder;  // the runs' output and their own folders
  std::vector<CaseResult> results;
  std::size_t failed = 0;
  Clock::time_point start = Clock::now();
  auto interrupted = [](const std::string& what) {
    std::cerr << "qmhost: interrupted by " << signal_name(stop_signal()) << what << "\n";
    return 128 + stop_signal();
  };
  for (const Planned& c : cases) {
    if (stop_signal()) return interrupted("");  // most often the output closed (SIGPIPE)
    CaseResult r;
    if (!run_case(o, c, folder.path(), r)) return interrupted("; stopped the run of " + c.file);
    failed += !r.passed;
    print_case(r, o.verbose);
    results.push_back(std::move(r));
  }
  double seconds = since(start);
  std::cout << results.size() << (results.size() == 1 ? " case: " : " cases: ") << results.size() - failed
            << " passed, " << failed << " failed (" << one_decimal(seconds) << " s)\n";
  std::cout.flush();
  if (stop_signal()) return interrupted("");
  if (o.junit) write_file_atomically(*o.junit, junit_xml(results, seconds, now_timestamp()));
  return failed ? kFailed : 0;
}

}  // namespace

std::string kept_output(const std::string& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(fs::u8path(path), ec);
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (ec || !in) return {};
  auto read = [&](std::uintmax_t count) {
    std::string text(static_cast<std::size_t>(count), '\0');
    in.read(text.data(), static_cast<std::streamsize>(count));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
  };
  std::string text = read(size > 2 * kKept ? kKept : size);
  if (size > 2 * kKept) {
    in.seekg(static_cast<std::streamoff>(size - kKept));
    text += "\n[... " + std::to_string(size - 2 * kKept) + " bytes left out ...]\n" + read(kKept);
  }
  // Windows programs end their lines with CR LF.
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  return lines;
}

std::vector<std::string> find_cases(const std::vector<std::string>& paths) {
  std::vector<std::string> cases;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (fs::is_regular_file(fs::u8path(path), ec)) {
      cases.push_back(path);
      continue;
    }
    if (!fs::is_directory(fs::u8path(path), ec)) throw std::runtime_error(path + ": no such case file or folder");
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator it(fs::u8path(path), ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".json" && it->is_regular_file(ec)) found.push_back(it->path().generic_u8string());
    if (ec) throw std::runtime_error("cannot read the folder " + path + ": " + ec.message());
    if (found.empty()) throw std::runtime_error(path + ": no case files (*.json) in this folder");
    std::sort(found.begin(), found.end());
    cases.insert(cases.end(), found.begin(), found.end());
  }
  return cases;
}

std::vector<std::string> failure_reasons(const std::string& output) {
  std::vector<std::string> reasons;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Scilab's last output may lack its line end: qmhost's message then follows it on its line.
    std::size_t at = line.find(kOwnLine);
    if (at != std::string::npos) reasons.push_back(line.substr(at + sizeof kOwnLine - 1));
  }
  return reasons;
}

int test_command(const Options& o) {
  try {
    std::vector<std::string> faults;
    std::vector<Planned> cases = plan(find_cases(o.positional), faults);
    for (const std::string& fault : faults) std::cerr << "qmhost: " << fault << "\n";
    if (!faults.empty()) return kOwnError;
    // What every case needs, checked once.
    find_gateway(o.library);
    find_scilab(o.scilab);
    if (o.junit) check_report_folder(*o.junit);
    return run_all(o, cases);
  } catch (const std::exception& e) {
    std::cerr << "qmhost: " << e.what() << "\n";
    return kOwnError;
  }
}

}  // namespace qm::host
