// The request kinds: one row per request code says how qmhost reads the request, how the case
// answers it and how its reply is laid out (the Scilab function that sends it comes from the table
// of functions: function_name). Every part of qmhost takes a kind's pieces from its row, so that
// adding or changing a kind is one place to look.
#pragma once

#include <cstdint>

#include "channel/catalogue.h"
#include "channel/mailbox.h"
#include "host/request.h"

namespace qm::host {

class Responder;
struct Answer;

// How a request field is read from the mailbox.
enum class Read : std::uint8_t {
  i32,
  real,
  text,
  composition,     // N reals, N the case's compound count
  value,           // the form that the value type just read names; nothing for a type outside the table
  specifications,  // an equilibrium's two specifications: both values, then both names (the layout's own name is not used)
};

// A real that no unit operation wants negative, warned of when it is.
enum class Sign : std::uint8_t { any, amount, pressure };

struct FieldLayout {
  const char* name = nullptr;  // as the record, injections and strict mode name the field
  Read read = Read::i32;
  Sign sign = Sign::any;
};

// A reply layout: writes a reply from record form into mailbox form (throwing an exception
// with the reason when the record form does not suit it) and reads a status-0 reply back from the
// mailbox into record form ({"malformed": true} when the catalogue's reader refuses it).
struct ReplyLayout {
  void (*write)(Writer& w, const Json& reply);
  Json (*read)(Mailbox mb, std::int32_t n);
};

struct RequestKind {
  FieldLayout fields[Request::kMaxFields];    // in mailbox order, up to the first without a name
  Answer (Responder::*answer)(const Request&);  // from the case's data
  void (Responder::*effects)(const Request&);   // what a status-0 answer leaves for the summary, or null
  const ReplyLayout* reply;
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

// The reply layouts, defined beside their writers in reply.cpp.
namespace layout {
extern const ReplyLayout none, shaped, parameter, constant, reals, two_phase, unit, name, count, equilibrium, real;
}  // namespace layout

}  // namespace qm::host
