// How each request is laid out, as the traffic record reads it: one row per request code with its
// fields in mailbox order and the reader and writer of its reply. qmhost and both gateways read
// requests and replies through these rows, so a record has one form whoever writes it.
#pragma once

#include <cstdint>

#include "channel/catalogue.h"
#include "channel/mailbox.h"
#include "record/json.h"

namespace qm::record {

// The most fields a request has (an equilibrium's specifications count four).
inline constexpr std::size_t kMaxFields = 8;

// How a request field is read from the mailbox.
enum class Read : std::uint8_t {
  i32,
  real,
  text,
  composition,     // N reals, N the compound count
  value,           // the form that the value type just read names; nothing for a type outside the table
  specifications,  // an equilibrium's two specifications: both values, then both names (the layout's own name is not used)
};

// A real that no unit operation wants negative, warned of by qmhost when it is.
enum class Sign : std::uint8_t { any, amount, pressure };

struct FieldLayout {
  const char* name = nullptr;  // as the record, injections and strict mode name the field
  Read read = Read::i32;
  Sign sign = Sign::any;
};

struct RequestLayout {
  FieldLayout fields[kMaxFields];     // in mailbox order, up to the first without a name
  // Reads a status-0 reply from the mailbox into record form ({"malformed": true} when the
  // catalogue's reader refuses it).
  Json (*read_reply)(Mailbox mb, std::int32_t n);
  // Writes a status-0 reply's payload from record form, its inverse (ReplyFormError with the reason
  // when the record form does not suit it).
  void (*write_reply)(Writer& w, const Json& reply);
};

// The rows, indexed by code - 1 (record/layouts.cpp).
extern const RequestLayout kRequestLayouts[kLastCode];

// The layout of a request code; null outside 1 to kLastCode.
inline const RequestLayout* request_layout(std::int32_t code) {
  return code >= 1 && code <= kLastCode ? &kRequestLayouts[code - 1] : nullptr;
}

}  // namespace qm::record
