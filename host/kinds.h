// The request kinds: one row per request code says how the case answers it and how its reply is
// written. How it is read and how its reply is read back are the record's (record/layouts.h),
// shared with the gateways; which Scilab function sends it, the table of functions'.
#pragma once

#include <cstdint>

#include "channel/catalogue.h"
#include "channel/mailbox.h"
#include "host/request.h"

namespace qm::host {

class CaseAnswers;
struct Answer;

// Writes a reply from record form into mailbox form, throwing an exception with the reason when the
// record form does not suit it (defined beside each other in reply.cpp, one per reply layout).
using ReplyWriter = void (*)(Writer& w, const Json& reply);

struct RequestKind {
  Answer (CaseAnswers::*answer)(const Request&);  // from the case's data
  void (CaseAnswers::*effects)(const Request&);   // what a status-0 answer leaves for the summary, or null
  ReplyWriter write_reply;
};

// The rows, indexed by code - 1 (host/kinds.cpp).
extern const RequestKind kRequestKinds[kLastCode];

// The kind of a request code; null outside 1 to kLastCode. Found once per request, when it is
// decoded (host/request.h), and kept with it.
inline const RequestKind* request_kind(std::int32_t code) {
  return code >= 1 && code <= kLastCode ? &kRequestKinds[code - 1] : nullptr;
}

// The reply writers, one per reply layout (reply.cpp); their readers are record/reply.h's.
namespace writers {
void none(Writer& w, const Json& reply);
void shaped(Writer& w, const Json& reply);
void parameter(Writer& w, const Json& reply);
void constant(Writer& w, const Json& reply);
void reals(Writer& w, const Json& reply);
void two_phase(Writer& w, const Json& reply);
void unit(Writer& w, const Json& reply);
void name(Writer& w, const Json& reply);
void count(Writer& w, const Json& reply);
void equilibrium(Writer& w, const Json& reply);
void real(Writer& w, const Json& reply);
}  // namespace writers

}  // namespace qm::host
