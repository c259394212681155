// The case file's expectations checked against what the script did: a regression case for a
// script, a verdict per expectation.
#pragma once

#include <vector>

#include "host/case_file.h"
#include "host/learned.h"

namespace qm::host {

// The verdicts: products by number (amount, composition, specifications by name), parameters by
// name, the last report's text and lines, log texts in the case file's order, failed requests.
std::vector<Verdict> check_expectations(const Case& c, const Learned& learned);

}  // namespace qm::host
