/*
 * Renders a decoded Request as the traffic record's JSON, and compares a single field with a JSON
 * value without building that JSON. fields_json writes every field under its record name, then the
 * report lines when the request carries them. field_equals looks up the field by the same name and
 * compares it according to its kind.
 */
#include "record/request_json.h"

#include <string_view>

namespace qm::record {

namespace {

Json value_json(const Field& f) {
  switch (f.kind) {
    case Field::Kind::integer: return f.integer;
    case Field::Kind::real: return f.real;
    case Field::Kind::reals: {
      Json list = Json::array();
      for (std::size_t i = 0; i < f.reals.count; ++i) list.push_back(f.reals.at(i));
      return list;
    }
    case Field::Kind::text: return std::string(f.text);
  }
  return nullptr;
}

// Absent lines (no report file) become null, so the key is still written.
Json lines_json(const Request& request) { return request.report_lines ? Json(*request.report_lines) : Json(nullptr); }

constexpr std::string_view kReportLines = field_name(FieldName::report_lines);

// The field named as the record names it, or null.
const Field* named(const Request& request, std::string_view name) {
  // The lookup compares record names because callers name fields by string, not by FieldName.
  for (std::size_t i = 0; i < request.count; ++i)
    if (name == field_name(request.fields[i].name)) return &request.fields[i];
  return nullptr;
}

}  // namespace

Json fields_json(const Request& request) {
  Json out = Json::object();
  for (std::size_t i = 0; i < request.count; ++i) out[field_name(request.fields[i].name)] = value_json(request.fields[i]);
  if (request.has_report_lines) out[std::string(kReportLines)] = lines_json(request);
  return out;
}

bool field_equals(const Request& request, const std::string& name, const Json& value) {
  // Report lines are checked first because they are not among the request's fields.
  if (request.has_report_lines && name == kReportLines) return value == lines_json(request);
  const Field* f = named(request, name);
  if (!f) return false;
  // Numbers compare as the record's JSON compares them (an integer equals the same real); making a
  // number-valued JSON allocates nothing.
  switch (f->kind) {
    case Field::Kind::integer: return value == Json(f->integer);
    case Field::Kind::real: return value == Json(f->real);
    // The stored string is compared with the string_view directly, so no string is built.
    case Field::Kind::text: return value.is_string() && value.get_ref<const std::string&>() == f->text;
    case Field::Kind::reals:
      // The size is checked first, so value[i] stays within the array.
      if (!value.is_array() || value.size() != f->reals.count) return false;
      for (std::size_t i = 0; i < f->reals.count; ++i)
        if (value[i] != Json(f->reals.at(i))) return false;
      return true;
  }
  return false;
}

}  // namespace qm::record
