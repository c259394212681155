#include <iostream>
#include <string>

#include "host/options.h"
#include "host/process.h"
#include "host/run.h"
#include "host/test_command.h"

int main(int argc, char** argv) {
  // A closed standard stream would be taken by the next file opened (the record file, say), and
  // Scilab's output would go into it.
  if (!qm::host::fill_closed_standard_streams()) return 2;
  std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--help") {
    std::cout << qm::host::kUsage;
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::cout << "qmhost " QM_VERSION "\n";
    return 0;
  }
  qm::host::Options o;
  try {
    o = qm::host::parse_options(argc, argv);
  } catch (const qm::host::UsageError& e) {
    std::cerr << "qmhost: " << e.what() << "\n" << qm::host::kUsage;
    return 2;
  }
  return o.command == "test" ? qm::host::test_command(o) : qm::host::run_command(o);
}
