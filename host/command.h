// qmhost's command line, the same from either program entry (main on POSIX, wmain on Windows).
#pragma once

#include <string>
#include <vector>

namespace qm::host {

// --help, --version, or the command `run`, `test` or `case` (args[0] the program, every argument UTF-8);
// returns the process exit status (2 for a usage error).
int command(const std::vector<std::string>& args);

}  // namespace qm::host
