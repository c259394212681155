// The traffic record's JSON: objects keep their keys in the order written, and a value is written
// on one line.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "record/json_fwd.h"

namespace qm::record {

// One line; bytes that are not UTF-8 become U+FFFD instead of an exception.
inline std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace qm::record
