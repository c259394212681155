/*
 * Answers --help and --version when each is the only argument; otherwise it parses the options and
 * hands them to the case, test or run command.
 */
#include "host/command.h"

#include <iostream>

#include "host/case_command.h"
#include "host/options.h"
#include "host/run.h"
#include "host/test_command.h"

namespace qm::host {

int command(const std::vector<std::string>& args) {
  // With other arguments present, --help and --version go to parse_options like any other option.
  if (args.size() == 2 && args[1] == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 2 && args[1] == "--version") {
    std::cout << "qmhost " QM_VERSION "\n";
    return 0;
  }
  Options o;
  try {
    o = parse_options(args);
  } catch (const UsageError& e) {
    std::cerr << "qmhost: " << e.what() << "\n" << kUsage;
    return 2;
  }
  if (o.command == "case") return case_command(o);
  return o.command == "test" ? test_command(o) : run_command(o);
}

}  // namespace qm::host
