// The request kinds: one row per request code says how the case answers it. How it is read and how
// its reply is written and read back are the record's (record/layouts.h), shared with the gateways;
// which Scilab function sends it, the table of functions'.
#pragma once

#include <cstdint>

#include "channel/catalogue.h"
#include "host/request.h"

namespace qm::host {

class CaseAnswers;
struct Answer;

struct RequestKind {
  Answer (CaseAnswers::*answer)(const Request&);  // from the case's data
  void (CaseAnswers::*effects)(const Request&);   // what a status-0 answer leaves for the summary, or null
};

// The rows, indexed by code - 1 (host/kinds.cpp).
extern const RequestKind kRequestKinds[kLastCode];

// The kind of a request code; null outside 1 to kLastCode. Found once per request, when it is
// decoded (host/request.h), and kept with it.
inline const RequestKind* request_kind(std::int32_t code) {
  return code >= 1 && code <= kLastCode ? &kRequestKinds[code - 1] : nullptr;
}

}  // namespace qm::host
