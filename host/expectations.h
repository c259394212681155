// The case file's expectations checked against what the script did: a regression case for a
// script, a verdict per expectation.
#pragma once

#include <vector>

#include "host/responder.h"

namespace qm::host {

// The verdicts in the case file's order: products (amount, composition, specifications), parameters,
// log texts, failed requests.
std::vector<Verdict> check_expectations(const Responder& responder);

}  // namespace qm::host
