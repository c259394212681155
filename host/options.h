// The qmhost command line: the command word, the options that `run` and `test` share, and the
// usage. One parser for both commands, so that an option means the same in each.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::host {

struct Options {
  std::string command;                  // "run", "test" or "case"
  std::vector<std::string> positional;  // run: CASE.json [SCRIPT.sce]; test: CASES...; case: RECORD.jsonl
  std::optional<std::string> workdir, record, junit;
  // case: the case file to write (else standard output), the script it names, the compound count,
  // and the tolerances of its expectations.
  std::optional<std::string> output, script;
  std::optional<std::int32_t> compounds;
  std::optional<double> abs, rel;
  std::string scilab;
  std::string library;
  double timeout = 600;
  bool quiet = false, verbose = false, lenient = false;
  // The options that shape a case's run, as given (each with its value): what `test` hands on to
  // the run of each case.
  std::vector<std::string> run_options;
};

// A command line that qmhost cannot take; said with the usage (exit status 2).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What `qmhost --help` prints, and a usage error after its message.
extern const char kUsage[];

// Reads the command line (args[0] the program, every argument UTF-8) after the program's name: the command word, then options and positional arguments
// in any order. Throws UsageError for an unknown command or option, an option without its value
// or of another command, a bad number (--timeout, --compounds, --abs, --rel), --quiet with
// --verbose, or positional arguments that the command does not take.
Options parse_options(const std::vector<std::string>& args);

}  // namespace qm::host
