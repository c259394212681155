#include <string>
#include <vector>

#include "host/process.h"
#include "host/run.h"

int main(int argc, char** argv) {
  // A closed standard stream would be taken by the next file opened (the record file, say), and
  // Scilab's output would go into it.
  if (!qm::host::fill_closed_standard_streams()) return 2;
  return qm::host::run_command(std::vector<std::string>(argv, argv + argc));
}
