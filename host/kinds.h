// The request kinds: one row per request code says how the case answers it. How it is read and how
// its reply is written and read back are the record's (record/layouts.h), shared with the gateways;
// which Scilab function sends it, the table of functions'.
#pragma once

#include <cstdint>

#include "channel/catalogue.h"
#include "host/request.h"

namespace qm::host {

class Responder;
struct Answer;

struct RequestKind {
  Answer (Responder::*answer)(const Request&);  // from the case's data
  void (Responder::*effects)(const Request&);   // what a status-0 answer leaves for the summary, or null
};

// The rows, indexed by code - 1 (host/kinds.cpp). A class, so that the responder can let it name
// its private answers.
struct RequestKinds {
  static const RequestKind table[kLastCode];
};

// The kind of a request code; null outside 1 to kLastCode. Inline: the serve path asks it a few
// times per request.
inline const RequestKind* request_kind(std::int32_t code) {
  return code >= 1 && code <= kLastCode ? &RequestKinds::table[code - 1] : nullptr;
}

}  // namespace qm::host
