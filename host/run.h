// The qmhost command: `qmhost run CASE.json SCRIPT.sce [options]`.
#pragma once

namespace qm::host {

// Runs the command line; returns the process exit status (Scilab's, or 2 for qmhost's own errors).
int run_command(int argc, char** argv);

}  // namespace qm::host
