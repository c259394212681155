// How each request is laid out, as the traffic record reads it: one row per request code with its
// fields in mailbox order and the reader and writer of its reply. qmhost and both gateways read
// requests and replies through these rows, so a record has one form whoever writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "channel/catalogue.h"
#include "channel/mailbox.h"
#include "record/json_fwd.h"

namespace qm::record {

// The most fields a request has.
inline constexpr std::size_t kMaxFields = 8;

// The fields' names: each is written here once, and the layouts, the decoder and every reader
// of a request name a field by its constant.
enum class FieldName : std::uint8_t {
  none,  // ends a layout's fields
  feed_number,
  property_name,
  product_number,
  amount,
  composition,
  first_specification_value,
  second_specification_value,
  first_specification_name,
  second_specification_name,
  report_text,
  parameter_name,
  value_type,
  value,
  constant_name,
  temperature,
  pressure,
  argument_3,
  argument_4,
  argument_5,
  first_composition,
  second_composition,
  phase_label,
  first_phase_label,
  second_phase_label,
  message,
  report_lines,  // a report's lines: read from "Report.txt", not from the mailbox
  end,
};

// As the record, injections and strict mode name each field.
inline constexpr const char* kFieldNames[] = {
    nullptr,
    "feed number",
    "property name",
    "product number",
    "amount",
    "composition",
    "first specification value",
    "second specification value",
    "first specification name",
    "second specification name",
    "report text",
    "parameter name",
    "value type",
    "value",
    "constant name",
    "temperature",
    "pressure",
    "argument 3",
    "argument 4",
    "argument 5",
    "first composition",
    "second composition",
    "phase label",
    "first phase label",
    "second phase label",
    "message",
    "report lines",
};
static_assert(std::size(kFieldNames) == static_cast<std::size_t>(FieldName::end));

constexpr const char* field_name(FieldName name) { return kFieldNames[static_cast<std::size_t>(name)]; }

// The fields in which an equilibrium's two specifications travel (setProduct and the equilibrium
// requests), in mailbox order: both values, then both names.
inline constexpr FieldName kSpecificationValues[2] = {FieldName::first_specification_value,
                                                      FieldName::second_specification_value};
inline constexpr FieldName kSpecificationNames[2] = {FieldName::first_specification_name,
                                                     FieldName::second_specification_name};

// How a request field is read from the mailbox.
enum class Read : std::uint8_t {
  i32,
  real,
  text,
  composition,  // N reals, N the compound count
  value,        // the form that the value type just read names; nothing for a type outside the table
};

// A real that no unit operation wants negative, warned of by qmhost when it is.
enum class Sign : std::uint8_t { any, amount, pressure };

struct FieldLayout {
  FieldName name = FieldName::none;
  Read read = Read::i32;
  Sign sign = Sign::any;
};

struct RequestLayout {
  FieldLayout fields[kMaxFields];  // in mailbox order, up to the first without a name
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
