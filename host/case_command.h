// `qmhost case RECORD.jsonl`: a case file made from the traffic record of a run, so that the run can
// be replayed offline (docs/case-file.md, "Making a case from a record").
#pragma once

#include "host/options.h"

namespace qm::host {

// Reads the record, writes the case to --output (whole or not at all) or to standard output, and
// says on stderr what the case cannot give back. Exit status 0, or 2 with a message naming the
// record's line for a record that cannot be read.
int case_command(const Options& o);

}  // namespace qm::host
