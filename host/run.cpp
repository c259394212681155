#include "host/run.h"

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
#include "host/process.h"
#include "host/responder.h"
#include "host/serve.h"
#include "host/summary.h"

#ifndef QM_DEFAULT_LIBRARY
#define QM_DEFAULT_LIBRARY "gateway6"
#endif

namespace qm::host {

namespace {

namespace fs = std::filesystem;

constexpr int kOwnError = 2;

const char kUsage[] =
    "usage: qmhost run CASE.json SCRIPT.sce [--workdir DIR] [--scilab PATH] [--library DIR]\n"
    "                  [--record FILE] [--timeout SECONDS] [--quiet|--verbose]\n"
    "Runs a Scilab unit-operation script against the unit operation described by CASE.json\n"
    "(see docs/case-file.md) and exits with Scilab's exit status.\n";

struct Options {
  std::string case_path, script;
  std::optional<std::string> workdir, record;
  std::string scilab = default_scilab();
  std::string library = QM_DEFAULT_LIBRARY;
  double timeout = 600;
  bool quiet = false, verbose = false;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Options parse(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "run") throw UsageError("expected the command \"run\"");
  Options o;
  std::vector<std::string> positional;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inline_value = false;
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
      inline_value = true;
    }
    auto next = [&]() -> std::string {
      if (inline_value) return value;
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--workdir") o.workdir = next();
    else if (arg == "--scilab") o.scilab = next();
    else if (arg == "--library") o.library = next();
    else if (arg == "--record") o.record = next();
    else if (arg == "--timeout") {
      std::string text = next();
      char* end = nullptr;
      o.timeout = std::strtod(text.c_str(), &end);
      if (text.empty() || *end || !(o.timeout > 0)) throw UsageError("--timeout needs a number of seconds above 0");
    } else if (arg == "--quiet") o.quiet = true;
    else if (arg == "--verbose") o.verbose = true;
    else if (arg.rfind("--", 0) == 0) throw UsageError("unknown option " + arg);
    else positional.push_back(arg);
  }
  if (positional.size() != 2) throw UsageError("expected CASE.json and SCRIPT.sce");
  if (o.quiet && o.verbose) throw UsageError("--quiet and --verbose exclude each other");
  o.case_path = positional[0];
  o.script = positional[1];
  return o;
}

// A Scilab string literal: both quote characters are doubled inside double quotes.
std::string scilab_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\'') out += c;
    out += c;
  }
  return out + "\"";
}

// A working directory holds one run's "ID" at a time. One left by a host that has ended (killed
// before it could remove it) is replaced; one of a running host, or one qmhost did not write, is
// left alone and the run refused.
bool claim_workdir(const std::string& workdir) {
  std::string id = workdir + "/ID";
  std::error_code ec;
  if (!fs::exists(id, ec)) return true;
  std::string name = read_id_name(id);
  if (os::channel_owner_ended(name)) {
    std::cerr << "qmhost: replacing " << id << " left by an ended run (channel " << name << ")\n";
    if (fs::remove(id, ec) || !fs::exists(id, ec)) return true;
    std::cerr << "qmhost: cannot remove " << id << "\n";
    return false;
  }
  std::cerr << "qmhost: the working directory " << workdir << " is in use: its ID file names the channel \""
            << name << "\" of another run (give another --workdir, or remove " << id
            << " if no run uses it)\n";
  return false;
}

}  // namespace

int run_command(int argc, char** argv) {
  Options o;
  try {
    o = parse(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "qmhost: " << e.what() << "\n" << kUsage;
    return kOwnError;
  }

  try {
    std::error_code ec;
    if (!fs::is_regular_file(o.script, ec)) {
      std::cerr << "qmhost: script not found: " << o.script << "\n";
      return kOwnError;
    }
    Case scenario = load_case(o.case_path);
    fs::path loader = fs::absolute(fs::path(o.library) / "loader.sce");
    if (!fs::is_regular_file(loader, ec)) {
      std::cerr << "qmhost: the Scilab 6 gateway is missing: no loader.sce in " << o.library
                << " (build the gateway, or give --library DIR)\n";
      return kOwnError;
    }
    std::string scilab = find_program(o.scilab);
    if (scilab.empty()) {
      std::cerr << "qmhost: Scilab not found: " << o.scilab << " (" << kInstallScilab << ", or give --scilab PATH)\n";
      return kOwnError;
    }
    std::unique_ptr<std::ofstream> record;
    if (o.record) {
      record = std::make_unique<std::ofstream>(*o.record, std::ios::trunc);
      if (!*record) {
        std::cerr << "qmhost: cannot write the record file " << *o.record << "\n";
        return kOwnError;
      }
    }

    catch_stop_signals();
    std::optional<TempDir> temp;
    std::string workdir;
    if (o.workdir) {
      fs::create_directories(*o.workdir, ec);
      if (!fs::is_directory(*o.workdir, ec)) {
        std::cerr << "qmhost: cannot use the working directory " << *o.workdir << "\n";
        return kOwnError;
      }
      workdir = fs::absolute(*o.workdir).string();
    } else {
      temp.emplace();
      workdir = temp->path();
    }

    for (const std::string& ended : os::remove_ended_channels())
      if (o.verbose) std::cerr << "qmhost: removed the objects of channel " << ended << ", whose host has ended\n";
    if (!claim_workdir(workdir)) return kOwnError;

    HostChannel channel(workdir, scenario.mailbox);
    Responder responder(std::move(scenario), workdir);
    std::string code = "exec(" + scilab_string(loader.string()) + ", -1); exec(" +
                       scilab_string(fs::absolute(o.script).string()) + ", -1);";
    if (o.verbose)
      std::cerr << "qmhost: channel " << channel.name() << " in " << workdir << "\nqmhost: " << scilab
                << " -nwni -quit -e '" << code << "'\n";
    Process process({scilab, "-nwni", "-quit", "-e", code}, workdir);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.timeout);
    bool timed_out = false;
    Server server(channel, responder, record.get(), o.verbose ? &std::cerr : nullptr);
    server.serve([&] {
      if (stop_signal() || process.ended()) return false;
      timed_out = std::chrono::steady_clock::now() >= deadline;
      return !timed_out;
    });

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

    responder.finish();
    if (!o.quiet) print_summary(std::cout, responder, server.counts());
    for (const std::string& failure : responder.failures()) std::cerr << "qmhost: " << failure << "\n";
    std::cout.flush();
    // A stop signal after Scilab's end: most often the summary met a closed output (SIGPIPE).
    if (int signal = stop_signal()) {
      std::cerr << "qmhost: interrupted by " << signal_name(signal) << "\n";
      return 128 + signal;
    }

    // scilab-cli is a shell script: a signal that ends the interpreter under it comes back as 128 + signal.
    int killer = process.signal() ? process.signal()
                 : process.exit_status() > 128 && process.exit_status() <= 128 + 64 ? process.exit_status() - 128
                                                                                    : 0;
    if (killer) {
      std::cerr << "qmhost: Scilab was killed by " << signal_name(killer) << "\n";
      return 128 + killer;
    }
    if (process.exit_status() != 0) {
      if (!o.quiet) std::cerr << "qmhost: Scilab ended with exit status " << process.exit_status() << "\n";
      return process.exit_status();
    }
    return responder.failures().empty() ? 0 : 1;
  } catch (const CaseError& e) {
    std::cerr << "qmhost: " << e.what() << "\n";
    return kOwnError;
  } catch (const std::exception& e) {
    std::cerr << "qmhost: " << e.what() << "\n";
    return kOwnError;
  }
}

}  // namespace qm::host
