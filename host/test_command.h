// The qmhost command `test CASES... [options]`: each case runs against the script it names, in a
// `qmhost run` of its own whose output is kept; a line per case, the total, JUnit XML on request.
#pragma once

#include <string>
#include <vector>

#include "host/options.h"

namespace qm::host {

// Runs the command; returns 0 when every case passed, 1 when one failed, 2 when a case cannot
// run (found before any case runs) or the report cannot be written, 128 + signal for a stop
// signal.
int test_command(const Options& o);

// The case files that the arguments name: a file as given, a folder's files named *.json at any
// depth, sorted by path; in the order of the arguments. std::runtime_error for an argument that is
// neither, or a folder without a case file.
std::vector<std::string> find_cases(const std::vector<std::string>& paths);

// The output of a run as the runner keeps it: of more than 128 KiB the first and the last 64 KiB
// with a line that tells how much was left out; lines ended by LF alone.
std::string kept_output(const std::string& path);

// What a run's output says about why it failed: its own messages ("qmhost: ..."; a failed
// expectation among them), without that start, in their order. Such a message may follow output
// of Scilab's that did not end its line.
std::vector<std::string> failure_reasons(const std::string& output);

}  // namespace qm::host
