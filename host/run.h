// The qmhost command `run CASE.json [SCRIPT.sce] [options]`.
#pragma once

#include "host/options.h"

namespace qm::host {

// Runs the command; returns the process exit status (Scilab's, 2 for qmhost's own errors, 128 +
// signal for a stop signal).
int run_command(const Options& o);

}  // namespace qm::host
