// Making a case from a traffic record: the case's data holds the recorded replies, injections give
// the answers that its data cannot (a request answered differently the second time, an error the
// simulator returned), and its expectations hold what the script sent. The case is replayed
// against the record with qmhost's own responder before it is handed out, so that every answer it
// gives is the recorded one, or a note says why not.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/case_file.h"
#include "host/record_reader.h"

namespace qm::host {

struct CaseMaking {
  std::optional<std::string> script;  // the case's "script" key, as it is to be written
  std::optional<double> abs, rel;      // the expectations' tolerances; none: exact
};

struct MadeCase {
  Json doc;                        // the case file's document, in the order of its sections
  std::vector<std::string> notes;  // what the case cannot give back or expect, each naming its line
};

// The case of a record that holds a request and whose compound count is known; throws RecordError
// otherwise.
MadeCase make_case(const Record& record, const CaseMaking& how);

// The exchanges (indices into record.exchanges) that the case answers otherwise than recorded
// when the record's requests are put to it in order; exchanges that a case cannot give back (with
// a reason in `unusable`) are left out.
std::vector<std::size_t> replay_differences(const Case& c, const Record& record);

// The case's document as a person reads it: short lists and objects on one line.
std::string case_text(const Json& doc);

}  // namespace qm::host
