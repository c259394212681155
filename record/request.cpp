/*
 * Turns the bytes of a request in the mailbox into a Request. decode_request reads the code at
 * offset 0 and looks up its layout, then has Fields read each layout field in order from offset 4,
 * stopping at the layout's first FieldName::none. Fields appends each field to the Request before
 * reading it and takes it back when the read fails, keeping the first failing name for the error
 * text. read_report_lines attaches a report file's CR LF separated lines, and field_names,
 * function_name and hex supply the names and hex text the traffic record uses.
 */
#include "record/request.h"

#include <cstdio>
#include <stdexcept>

#include "channel/catalogue.h"
#include "channel/os.h"

namespace qm::record {

namespace {

// Reads named fields into the request; the first field that would leave the mailbox is kept so
// that the error can name it.
class Fields {
 public:
  // Reading starts at offset 4, just after the code that decode_request has already read through
  // its own Reader.
  Fields(Mailbox mb, Request& out) : r_(mb.base, mb.size, 4), out_(out) {}

  void i32(FieldName name) {
    Field& f = add(name, Field::Kind::integer);
    if (!r_.i32(f.integer)) fail(name);
  }
  void real(FieldName name) {
    Field& f = add(name, Field::Kind::real);
    if (!r_.real(f.real)) fail(name);
  }
  void reals(FieldName name, std::int32_t n) {
    Field& f = add(name, Field::Kind::reals);
    if (!r_.reals(static_cast<std::uint64_t>(n), f.reals)) fail(name);
  }
  void text(FieldName name) {
    Field& f = add(name, Field::Kind::text);
    if (!r_.text(f.text)) fail(name);
  }
  // The form that the value type just read names; a type outside the table (or one that could not
  // be read) travels alone.
  void value(FieldName name) {
    // The value type is the integer field read just before, so in a layout a value must follow an
    // i32 field. After an earlier failure ok() is false and -1 is used, so no stale slot is read.
    switch (ok() ? out_.fields[out_.count - 1].integer : -1) {
      case kReal: real(name); break;
      case kInteger:
      case kBoolean: i32(name); break;
      case kText: text(name); break;
      // A type outside the table, such as 7, adds no field: the request ends right after the type.
      default: break;
    }
  }
  // One field of a kind's layout.
  void read(const FieldLayout& field, std::int32_t n) {
    switch (field.read) {
      case Read::i32: i32(field.name); break;
      case Read::real: real(field.name); break;
      case Read::text: text(field.name); break;
      case Read::composition: reals(field.name, n); break;
      case Read::value: value(field.name); break;
    }
  }

  bool ok() const { return failed_ == FieldName::none; }
  FieldName failed() const { return failed_; }
  std::size_t position() const { return r_.position(); }

 private:
  // The slot is added before the read so that the reader fills it in place; fail() takes it back
  // when the read does not succeed.
  Field& add(FieldName name, Field::Kind kind) {
    Field& f = out_.fields[out_.count++];
    f.name = name;
    f.kind = kind;
    return f;
  }
  void fail(FieldName name) {
    // Only the first failure is kept. Later fields are still attempted and may fail too, but the
    // error names the first.
    if (ok()) failed_ = name;
    --out_.count;  // a field that could not be read is not part of the request
  }
  Reader r_;
  Request& out_;
  FieldName failed_ = FieldName::none;
};

const char* kind_name(Field::Kind kind) {
  switch (kind) {
    case Field::Kind::integer: return "an integer";
    case Field::Kind::real: return "a real";
    case Field::Kind::reals: return "a composition";
    case Field::Kind::text: return "a text";
  }
  // Reached only for a value outside the enumerators.
  return "a";
}

}  // namespace

bool decode_request(Mailbox mb, std::int32_t n, Request& out, std::string& error) {
  // Everything is reset first, so a request that fails to decode carries no fields, layout or
  // lines from an earlier one.
  out.code = 0;
  out.layout = nullptr;
  out.length = 0;
  out.count = 0;
  out.has_report_lines = false;
  out.report_lines.reset();
  Reader code(mb.base, mb.size, 0);
  if (!code.i32(out.code)) {
    error = "the mailbox is too small to hold a request code";
    return false;
  }
  out.layout = request_layout(out.code);
  if (!out.layout) {
    error = "unknown request code " + std::to_string(out.code);
    return false;
  }
  Fields f(mb, out);
  for (const FieldLayout& field : out.layout->fields) {
    // A layout shorter than the table's row ends at its first unnamed entry.
    if (field.name == FieldName::none) break;
    f.read(field, n);
  }
  if (!f.ok()) {
    error = std::string("request ") + std::to_string(out.code) + " (" + request_name(out.code) + "): field '" +
            field_name(f.failed()) + "' runs past the end of the mailbox (" + std::to_string(mb.size) + " bytes)";
    return false;
  }
  // The reader's position counts from the mailbox base, so length includes the 4-byte code.
  out.length = f.position();
  return true;
}

void read_report_lines(const std::string& path, Request& request) {
  // This is set even when the file is missing, so the record still writes the key, with null for
  // absent lines.
  request.has_report_lines = true;
  request.report_lines.reset();
  std::FILE* file = os::open_file(path, "rb");
  if (!file) return;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  std::vector<std::string>& lines = request.report_lines.emplace();
  // Splits on CR LF only. "first\r\nsecond\r\n" gives two lines with no empty third, and
  // "a\r\n\r\nb" gives "a", "" and "b". A bare LF stays inside its line, and an empty file gives a
  // present but empty list.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

void Request::no_field(FieldName name, Field::Kind kind) const {
  throw std::logic_error(std::string("request ") + std::to_string(code) + " (" + request_name(code) +
                         ") has no field '" + field_name(name) + "' that is " + kind_name(kind));
}

std::vector<const char*> field_names(std::int32_t code) {
  std::vector<const char*> names;
  const RequestLayout* kind = request_layout(code);
  // Stops at the first unnamed entry or after kMaxFields, the same way decode_request fills a
  // request.
  for (std::size_t l = 0; kind && l < Request::kMaxFields && kind->fields[l].name != FieldName::none; ++l)
    names.push_back(field_name(kind->fields[l].name));
  // The report lines are not a mailbox field; read_report_lines adds them to the request, so their
  // name is appended here by hand.
  if (code == kReport) names.push_back(field_name(FieldName::report_lines));
  return names;
}

const char* function_name(std::int32_t code) {
  switch (code) {
#include "request_functions.inc"
  }
  return "?";
}

std::string hex(const unsigned char* bytes, std::size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text(2 * count, '0');
  for (std::size_t i = 0; i < count; ++i) {
    // High nibble first: byte 0xab gives "ab", and byte 0x0c gives "0c".
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
  }
  return text;
}

}  // namespace qm::record
