// Reading a request: the inverse of the catalogue's request writers. Fields are named as in the
// mailbox layouts and kept in mailbox order, so that the traffic record, qmhost's injections and
// strict mode all speak of them the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/mailbox.h"
#include "record/layouts.h"

namespace qm::record {

// One field of a request, read where it lies: texts and reals stay in the mailbox, so a decoded
// request is valid until the reply is written over it.
struct Field {
  enum class Kind : std::uint8_t { integer, real, reals, text };
  FieldName name = FieldName::none;
  Kind kind = Kind::integer;
  std::int32_t integer = 0;
  double real = 0;
  Reals reals;
  std::string_view text;
};

struct Request {
  static constexpr std::size_t kMaxFields = record::kMaxFields;

  std::int32_t code = 0;
  const RequestLayout* layout = nullptr;  // the row of its code, kept by decode_request
  std::size_t length = 0;  // bytes from offset 0, the code included
  Field fields[kMaxFields];
  std::size_t count = 0;
  // A report request's "report lines": read from "Report.txt" while it is outstanding (absent: no
  // file); see read_report_lines.
  bool has_report_lines = false;
  std::optional<std::vector<std::string>> report_lines;

  // The field of that name, or null when the request has none.
  const Field* find(FieldName name) const {
    for (std::size_t i = 0; i < count; ++i)
      if (fields[i].name == name) return &fields[i];
    return nullptr;
  }
  // A field that every request of its code has (the decoder guarantees them), of the kind it is
  // read as. Asking a request for a field that its code does not have, or as another kind, is the
  // caller's fault: std::logic_error.
  std::int32_t integer(FieldName name) const { return field(name, Field::Kind::integer).integer; }
  double real(FieldName name) const { return field(name, Field::Kind::real).real; }
  std::string_view text(FieldName name) const { return field(name, Field::Kind::text).text; }
  Reals reals(FieldName name) const { return field(name, Field::Kind::reals).reals; }

 private:
  const Field& field(FieldName name, Field::Kind kind) const {
    const Field* f = find(name);
    if (!f || f->kind != kind) no_field(name, kind);
    return *f;
  }
  [[noreturn]] void no_field(FieldName name, Field::Kind kind) const;
};

// Decodes the request in the mailbox with the compound count n, allocating nothing. False with a
// reason in error when the code is unknown or a field would run past the end of the mailbox;
// nothing outside the mailbox is read.
bool decode_request(Mailbox mb, std::int32_t n, Request& out, std::string& error);

// A report request's lines, from the report file at path (a UTF-8 path: Scilab's working directory's
// "Report.txt", which exists only while the request is outstanding): lines end with CR LF; no
// file leaves them absent.
void read_report_lines(const std::string& path, Request& request);

// The names of the fields that a request of this code has, in record order (a report's lines
// last); empty for an unknown code.
std::vector<const char*> field_names(std::int32_t code);

// The Scilab 6 function that sends a request code ("getFeedProp"); "?" for an unknown code.
const char* function_name(std::int32_t code);

// Lowercase hex of bytes, two digits a byte.
std::string hex(const unsigned char* bytes, std::size_t count);

}  // namespace qm::record
