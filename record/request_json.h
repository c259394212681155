// A decoded request in the traffic record's JSON: its fields as the record writes them, and a
// field compared with a value in that form (qmhost's injections and strict mode).
#pragma once

#include <string>

#include "record/json.h"
#include "record/request.h"

namespace qm::record {

// The fields in the form of the traffic record, in mailbox order (a report's lines last).
Json fields_json(const Request& request);
// Whether the request's field `name` equals a value in record form (as fields_json would compare);
// false when it has no such field. Allocates nothing.
bool field_equals(const Request& request, const std::string& name, const Json& value);

}  // namespace qm::record
