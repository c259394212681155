// The end-of-run summary for a person: what the script set, wrote, logged and reported, and how
// many requests of each kind it made.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>

#include "host/responder.h"

namespace qm::host {

void print_summary(std::ostream& out, const Responder& responder, const std::map<std::int32_t, int>& counts);

}  // namespace qm::host
