#include "host/run.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "channel/os.h"
#include "host/case_file.h"
#include "host/host_channel.h"
#include "host/options.h"
#include "host/process.h"
#include "host/responder.h"
#include "host/scilab_command.h"
#include "host/serve.h"
#include "host/summary.h"

namespace qm::host {

namespace {

namespace fs = std::filesystem;

constexpr int kOwnError = 2;

// One of qmhost's own errors (exit status 2), said in its message.
struct OwnError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a run needs, found and checked before anything is created.
struct Setup {
  Case scenario;
  std::string script;
  Gateway gateway;
  std::string scilab;
  std::unique_ptr<std::ofstream> record;
};

// The script named after the case file, else the one the case names.
std::string script_of(const Options& o, const Case& scenario) {
  if (o.positional.size() > 1) return o.positional[1];
  if (!scenario.script)
    throw OwnError(scenario.file + ": no script to run: give SCRIPT.sce after CASE.json, or name it with the case's "
                                   "\"script\" key");
  return *scenario.script;
}

Setup set_up(const Options& o) {
  Setup s{load_case(o.positional[0]), {}, find_gateway(o.library), find_scilab(o.scilab), {}};
  s.script = script_of(o, s.scenario);
  std::error_code ec;
  if (!fs::is_regular_file(fs::u8path(s.script), ec)) throw OwnError("script not found: " + s.script);
  if (o.record) {
    // Binary, as the gateway's record is written: lines end with LF on every platform.
    errno = 0;
    s.record = std::make_unique<std::ofstream>(fs::u8path(*o.record), std::ios::binary | std::ios::trunc);
    if (!*s.record)
      throw OwnError("cannot write the record file " + *o.record + (errno ? ": " + os::errno_error(errno).reason() : ""));
  }
  return s;
}

// The directory given (made when missing, and kept), else the run's own folder.
std::string working_directory(const Options& o, const TempDir& folder) {
  if (!o.workdir) return folder.path();
  std::error_code made, ec;
  fs::path workdir = fs::u8path(*o.workdir);
  fs::create_directories(workdir, made);
  if (!fs::is_directory(workdir, ec)) {
    os::Error why = os::error_from(made ? made : ec);
    throw OwnError("cannot use the working directory " + *o.workdir + ": " +
                   (why ? why.reason() : os::words(os::Errc::not_directory)));
  }
  return fs::absolute(workdir).u8string();
}

// Serves until Scilab ends, a stop signal comes or the time is up; true when the time was up.
bool serve_until_end(Server& server, Process& process, double timeout) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  bool timed_out = false;
  server.serve([&] {
    if (stop_signal() || process.ended()) return false;
    timed_out = std::chrono::steady_clock::now() >= deadline;
    return !timed_out;
  });
  return timed_out;
}

// The signal that ended Scilab, or 0. scilab-cli is a shell script: a signal that ends the
// interpreter under it comes back as 128 + signal.
int killer(const Process& process) {
  if (process.signal()) return process.signal();
  int status = process.exit_status();
  return status > 128 && status <= 128 + 64 ? status - 128 : 0;
}

// The script's exit status, or 1 when it ended with 0 and the run failed all the same.
int exit_status(const Process& process, const ScilabCommand& command, bool quiet, bool failed) {
  if (process.keeper_lost()) {
    std::cerr << "qmhost: Scilab's keeper process "
              << (process.signal() ? "was killed by " + signal_name(process.signal())
                                   : "ended with exit status " + std::to_string(process.exit_status()))
              << " before Scilab's end; stopped Scilab\n";
    return process.signal() ? 128 + process.signal() : kOwnError;
  }
  if (int signal = killer(process)) {
    std::cerr << "qmhost: Scilab was killed by " << signal_name(signal) << "\n";
    return 128 + signal;
  }
  if (int status = command.status(process.exit_status())) {
    if (!quiet) std::cerr << "qmhost: Scilab ended with exit status " << status << "\n";
    return status;
  }
  return failed ? 1 : 0;
}

// After Scilab's end: the summary, the failures and the exit status.
int finish(const Options& o, Responder& responder, const Server& server, const Process& process,
           const ScilabCommand& command) {
  responder.finish();
  if (!o.quiet) print_summary(std::cout, responder, server.counts());
  for (const std::string& failure : responder.learned().failures) std::cerr << "qmhost: " << failure << "\n";
  std::cout.flush();
  // A stop signal after Scilab's end: most often the summary met a closed output (SIGPIPE).
  if (int signal = stop_signal()) {
    std::cerr << "qmhost: interrupted by " << signal_name(signal) << "\n";
    return 128 + signal;
  }
  return exit_status(process, command, o.quiet, !responder.learned().failures.empty());
}

// A command line as --verbose shows it.
std::string shown(const std::vector<std::string>& argv) {
  std::string out = argv[0];
  for (std::size_t i = 1; i < argv.size(); ++i)
    out += argv[i].find(' ') == std::string::npos ? " " + argv[i] : " '" + argv[i] + "'";
  return out;
}

// The run itself, from the stop signals' handlers to the exit status.
int run(const Options& o, Setup& s) {
  catch_stop_signals();
  // What earlier runs left when they were killed (their own ends are left to them while they run).
  for (const std::string& ended : os::remove_ended_channels())
    if (o.verbose) std::cerr << "qmhost: removed the objects of channel " << ended << ", whose host has ended\n";
  for (const std::string& ended : remove_ended_temp_dirs())
    if (o.verbose) std::cerr << "qmhost: removed the folder " << ended << ", whose host has ended\n";
  // The run's own folder holds whatever the run makes outside a --workdir (Scilab's temporary
  // files too), so that it all goes with the folder.
  TempDir folder;
  std::string workdir = working_directory(o, folder);

  HostChannel channel(workdir, s.scenario.mailbox);
  if (!channel.replaced().empty())
    std::cerr << "qmhost: replacing " << channel.id_path() << " left by an ended run (channel " << channel.replaced()
              << ")\n";
  Responder responder(std::move(s.scenario), workdir, o.lenient);
  ScilabCommand command(s.gateway, s.scilab, s.script, folder.path());
  if (o.verbose)
    std::cerr << "qmhost: channel " << channel.name() << " in " << workdir << "\nqmhost: " << shown(command.argv())
              << "\n";
  Process process(command.argv(), workdir, folder.path());
  Server server(channel, responder, s.record.get(), o.verbose ? &std::cerr : nullptr);
  bool timed_out = serve_until_end(server, process, o.timeout);

  if (int signal = stop_signal()) {
    process.stop();
    std::cerr << "qmhost: interrupted by " << signal_name(signal) << "; stopped Scilab\n";
    return 128 + signal;
  }
  if (timed_out) {
    process.stop();
    std::cerr << "qmhost: Scilab did not end within " << o.timeout << " s (--timeout); stopped it\n";
    return kOwnError;
  }
  return finish(o, responder, server, process, command);
}

}  // namespace

int run_command(const Options& o) {
  // Own errors, a bad case file (CaseError) and what the system refused alike.
  try {
    Setup s = set_up(o);
    return run(o, s);
  } catch (const std::exception& e) {
    std::cerr << "qmhost: " << e.what() << "\n";
    return kOwnError;
  }
}

}  // namespace qm::host
