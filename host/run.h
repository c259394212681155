// The qmhost command `run CASE.json [SCRIPT.sce] [options]`.
#pragma once

namespace qm::host {

// Runs the command line; returns the process exit status (Scilab's, 2 for qmhost's own errors,
// 128 + signal for a stop signal).
int run_command(int argc, char** argv);

}  // namespace qm::host
