#include <string>
#include <vector>

#include "host/command.h"
#include "host/process.h"

int main(int argc, char** argv) {
  // A closed standard stream would be taken by the next file opened (the record file, say), and
  // Scilab's output would go into it.
  if (!qm::host::fill_closed_standard_streams()) return 2;
  return qm::host::command(std::vector<std::string>(argv, argv + argc));
}
