// The traffic record's JSON type, declared without the library's definitions: a header that only
// names it (a reply reader's signature) costs its includers no JSON code.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace qm::record {

using Json = nlohmann::ordered_json;

}  // namespace qm::record
