// Reading a traffic record (`qmhost run --record`, one JSON object per line and per request) back:
// each line checked against the request catalogue, so that a damaged line, a second run appended
// to the first or a record of another compound count is refused with its line number.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/request.h"
#include "record/json.h"

namespace qm::host {

// A record that cannot be read, its text naming the file and the line ("record.jsonl:7: ...").
struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One request of the record and how it was answered.
struct Exchange {
  std::size_t line = 0;  // 1-based, in the record file
  std::int64_t seq = 0;
  std::int32_t code = 0;
  Json fields;                          // the decoded fields, in record form
  std::int32_t status = 0;              // non-zero: error holds the text
  Json reply;                           // record form, for status 0
  std::string error;
  // Why the exchange cannot be given back by a case (a request that could not be decoded, one that
  // was not answered, a reply that holds a number JSON has none for); empty when it can.
  std::string unusable;
};

struct Record {
  std::string file;  // the name used in messages
  std::vector<Exchange> exchanges;
  std::int32_t n = 0;  // the compound count of its per-compound values
  bool n_known = false;  // some value showed it, or it was given
};

// Whether a value holds null anywhere: the record's form of a number that is not finite.
bool holds_null(const Json& value);

// Reads a record; file names it in messages. n: the compound count, when known beforehand
// (every per-compound value of the record must then have it). Throws RecordError.
Record read_record(std::istream& in, const std::string& file, std::optional<std::int32_t> n = std::nullopt);

}  // namespace qm::host
