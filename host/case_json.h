// The case document as JSON, read so that a hostile file costs no more than its size: a bounded
// size and nesting, each key once per object, and time linear in the text. Faults name their place
// in the document as every case-file message does.
#pragma once

#include <cstddef>
#include <string>

#include "host/request.h"
#include "record/json.h"

namespace qm::host {

constexpr std::size_t kMaxCaseBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxNesting = 64;  // lists and objects, the top-level object being the first
constexpr std::size_t kMaxValues = 4000000;  // numbers, texts, true/false/null, lists and objects

// The place of a member or an entry, as messages write it: top-level key, .key, ["a key"], [3].
std::string member_path(const std::string& path, const std::string& key);
std::string entry_path(const std::string& path, std::size_t index);

// What kind of value a JSON value is, as messages name it: "an object", "a list", "a number"...
std::string json_kind(const Json& value);

// The document (comments allowed), or a CaseError: not JSON, larger than kMaxCaseBytes, more
// than kMaxValues values, nested deeper than kMaxNesting, or a key given twice in one object.
Json case_json(const std::string& text, const std::string& file);

}  // namespace qm::host
