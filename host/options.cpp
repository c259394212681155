/*
 * Parses the qmhost command line into Options. parse_options checks the command word, sets the
 * defaults, then takes each argument in turn. check_command refuses an option of another command,
 * the seconds, tolerance and compound_count helpers check numbers, and the run-shaping options are
 * kept as given in run_options. The counts of positional arguments and --quiet with --verbose are
 * checked only after every argument is read, so the order of arguments does not matter.
 */
#include "host/options.h"

#include <cmath>
#include <cstdlib>

#include "host/process.h"

#ifndef QM_DEFAULT_LIBRARY
// The library used when --library is not given; a build may define its own.
#define QM_DEFAULT_LIBRARY "gateway6"
#endif

namespace qm::host {

const char kUsage[] =
    "usage: qmhost run CASE.json [SCRIPT.sce] [--workdir DIR] [--scilab PATH] [--library DIR]\n"
    "                  [--record FILE] [--timeout SECONDS] [--quiet|--verbose] [--lenient]\n"
    "       qmhost test CASES... [--junit FILE] [--workdir DIR] [--scilab PATH] [--library DIR]\n"
    "                  [--timeout SECONDS] [--verbose] [--lenient]\n"
    "       qmhost case RECORD.jsonl [-o CASE.json] [--script SCRIPT.sce] [--compounds N]\n"
    "                  [--abs A] [--rel R]\n"
    "       qmhost --help | --version\n"
    "run: runs a Scilab unit-operation script (SCRIPT.sce, else the case's \"script\") against the\n"
    "  unit operation described by CASE.json and exits with Scilab's exit status; a run that leaves\n"
    "  a product unset or sends a number that is not finite fails, unless --lenient makes these\n"
    "  warnings.\n"
    "test: runs each case against the script that it names, CASES being case files or folders\n"
    "  (every *.json file in them, at any depth); prints a line per case and the total, exits with\n"
    "  1 when a case fails; --junit writes the results as JUnit XML.\n"
    "case: writes a case file (to CASE.json, else to standard output) that answers as the traffic\n"
    "  record of a run answered (run --record FILE), and expects what the script sent (products,\n"
    "  parameters written, log texts, report): exactly, or within --abs and --rel; --script names\n"
    "  the script, --compounds the compound count when no value of the record shows it.\n"
    "The case file and the commands: docs/case-file.md.\n";

namespace {

double seconds(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "10s" stops at 's' and is refused, as is "0"; !(value > 0)
  // also refuses NaN.
  if (text.empty() || *end || !(value > 0)) throw UsageError("--timeout needs a number of seconds above 0");
  return value;
}

double tolerance(const std::string& option, const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // 0 is allowed; NaN and a value too large for a double, which strtod returns as HUGE_VAL, are
  // refused.
  if (text.empty() || *end || !(value >= 0) || value == HUGE_VAL)
    throw UsageError(option + " needs a tolerance: a number of 0 or more");
  return value;
}

std::int32_t compound_count(const std::string& text) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // Base 10 only; "12x" is refused, and the range 0 to 10000 keeps the value within std::int32_t.
  if (text.empty() || *end || value < 0 || value > 10000)
    throw UsageError("--compounds needs a compound count from 0 to 10000");
  return static_cast<std::int32_t>(value);
}

// Each option and the commands that take it.
struct OptionOf {
  const char* option;
  const char* commands[2];  // the second may be null
};
const OptionOf kOptionsOf[] = {
    {"--workdir", {"run", "test"}}, {"--scilab", {"run", "test"}},  {"--library", {"run", "test"}},
    {"--timeout", {"run", "test"}}, {"--lenient", {"run", "test"}}, {"--verbose", {"run", "test"}},
    {"--record", {"run"}},          {"--quiet", {"run"}},           {"--junit", {"test"}},
    {"--output", {"case"}},         {"--script", {"case"}},         {"--compounds", {"case"}},
    {"--abs", {"case"}},            {"--rel", {"case"}},
};

// Refuses an option that the command does not take, naming the commands that do.
void check_command(const std::string& command, const std::string& option) {
  // An option without a row, such as an unknown one or a positional argument, passes here and is
  // sorted out by the parse loop.
  for (const OptionOf& o : kOptionsOf) {
    if (option != o.option) continue;
    if (command == o.commands[0] || (o.commands[1] && command == o.commands[1])) return;
    // The first row naming the option decides; for "--junit" under "run" the message reads:
    // --junit is an option of "test".
    throw UsageError(option + " is an option of \"" + o.commands[0] + "\"" +
                     (o.commands[1] ? std::string(" and \"") + o.commands[1] + "\"" : std::string()));
  }
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  const std::size_t argc = args.size();
  Options o;
  if (argc < 2 || (args[1] != "run" && args[1] != "test" && args[1] != "case"))
    throw UsageError("expected the command \"run\", \"test\" or \"case\"");
  o.command = args[1];
  // Defaults are set before the loop so that a later option overrides them.
  o.scilab = default_scilab();
  o.library = QM_DEFAULT_LIBRARY;
  for (std::size_t i = 2; i < argc; ++i) {
    const std::size_t start = i;
    std::string arg = args[i];
    std::optional<std::string> value;  // of --option=value
    // Only an argument starting with "--" is split, at its first '=': "--timeout=30" gives arg
    // "--timeout" and value "30".
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    }
    // The short form is renamed before the command check, so it is checked and parsed as --output.
    if (arg == "-o") arg = "--output";
    check_command(o.command, arg);
    // Uses the =value when given, else takes the following argument and moves i past it.
    auto next = [&]() -> std::string {
      if (value) return *value;
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    // for_run marks the options copied to run_options; --verbose, --junit and positional arguments
    // are left out.
    bool for_run = true;
    if (arg == "--workdir") o.workdir = next();
    else if (arg == "--scilab") o.scilab = next();
    else if (arg == "--library") o.library = next();
    else if (arg == "--record") o.record = next();
    else if (arg == "--timeout") o.timeout = seconds(next());
    else if (arg == "--quiet") o.quiet = true;
    else if (arg == "--lenient") o.lenient = true;
    else if (arg == "--verbose") o.verbose = true, for_run = false;
    else if (arg == "--junit") o.junit = next(), for_run = false;
    else if (arg == "--output") o.output = next();
    else if (arg == "--script") o.script = next();
    else if (arg == "--compounds") o.compounds = compound_count(next());
    else if (arg == "--abs") o.abs = tolerance(arg, next());
    else if (arg == "--rel") o.rel = tolerance(arg, next());
    else if (arg.rfind("--", 0) == 0) throw UsageError("unknown option " + arg);
    else o.positional.push_back(arg), for_run = false;
    // Copies the tokens from start to i, so "--timeout 30" goes in as two and "--timeout=30" as
    // one.
    if (for_run) o.run_options.insert(o.run_options.end(), args.begin() + start, args.begin() + i + 1);
  }
  if (o.quiet && o.verbose) throw UsageError("--quiet and --verbose exclude each other");
  // run takes CASE.json and at most one SCRIPT.sce.
  if (o.command == "run" && (o.positional.empty() || o.positional.size() > 2))
    throw UsageError("expected CASE.json, and SCRIPT.sce unless the case names its script");
  if (o.command == "test" && o.positional.empty())
    throw UsageError("expected CASES: case files, or folders that hold them");
  if (o.command == "case" && o.positional.size() != 1) throw UsageError("expected one RECORD.jsonl");
  return o;
}

}  // namespace qm::host
