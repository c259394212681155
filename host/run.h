// The qmhost command: `qmhost run CASE.json SCRIPT.sce [options]`.
#pragma once

#include <string>
#include <vector>

namespace qm::host {

// Runs the command line (args[0] the program, every argument UTF-8); returns the process exit
// status (Scilab's, 2 for qmhost's own errors, 128 + signal for a stop signal).
int run_command(const std::vector<std::string>& args);

}  // namespace qm::host
