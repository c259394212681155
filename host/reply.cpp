#include "host/reply.h"

#include <cstdint>
#include <stdexcept>

#include "channel/catalogue.h"
#include "host/case_file.h"
#include "host/kinds.h"

namespace qm::host {

namespace {

struct FormError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const Json& member(const Json& reply, const char* key) {
  auto it = reply.find(key);
  if (it == reply.end()) throw FormError(std::string("missing \"") + key + "\"");
  return *it;
}

std::int32_t integer(const Json& value, const char* key) {
  if (!value.is_number_integer()) throw FormError(std::string("\"") + key + "\" must be an integer");
  return value.get<std::int32_t>();
}

double number(const Json& value, const char* key) {
  if (!value.is_number()) throw FormError(std::string("\"") + key + "\" must be a number");
  return value.get<double>();
}

void put_reals(Writer& w, const Json& values, const char* key) {
  bool numbers = values.is_array();
  for (const Json& v : values) numbers = numbers && v.is_number();
  if (!numbers) throw FormError(std::string("\"") + key + "\" must be a list of numbers");
  for (const Json& v : values) w.real(v.get<double>());
}

const std::string& text_of(const Json& value, const char* key) {
  if (!value.is_string()) throw FormError(std::string("\"") + key + "\" must be a text");
  return value.get_ref<const std::string&>();
}

void text(Writer& w, const Json& value, const char* key) { w.text(text_of(value, key)); }

}  // namespace

namespace writers {

void none(Writer&, const Json&) {}  // nothing is written

void shaped(Writer& w, const Json& reply) {
  w.i32(integer(member(reply, "shape"), "shape"));
  put_reals(w, member(reply, "values"), "values");
}

void parameter(Writer& w, const Json& reply) {
  ParameterValue p;
  p.type = integer(member(reply, "value type"), "value type");
  switch (p.type) {
    case kReal: p.real = number(member(reply, "value"), "value"); break;
    case kInteger: p.integer = integer(member(reply, "value"), "value"); break;
    case kBoolean: {
      const Json& v = member(reply, "value");
      p.integer = v.is_boolean() ? static_cast<std::int32_t>(v.get<bool>()) : integer(v, "value");
      break;
    }
    case kText: p.text = text_of(member(reply, "value"), "value"); break;
    default: break;
  }
  write_value(w, p);
}

void constant(Writer& w, const Json& reply) {
  std::int32_t kind = integer(member(reply, "value kind"), "value kind");
  w.i32(kind);
  if (kind == 0) return put_reals(w, member(reply, "values"), "values");
  const Json& texts = member(reply, "texts");
  if (!texts.is_array()) throw FormError("\"texts\" must be a list of texts");
  for (const Json& t : texts) text(w, t, "texts");
}

void reals(Writer& w, const Json& reply) { put_reals(w, member(reply, "values"), "values"); }

void two_phase(Writer& w, const Json& reply) {
  std::int32_t order = integer(member(reply, "order"), "order");
  w.i32(order);
  // An order code outside the table may travel alone.
  if (order >= 0 && order <= 4) put_reals(w, member(reply, "first"), "first");
  else if (reply.contains("first")) put_reals(w, reply["first"], "first");
  if (reply.contains("second")) put_reals(w, reply["second"], "second");
}

void unit(Writer& w, const Json& reply) { text(w, member(reply, "unit"), "unit"); }
void name(Writer& w, const Json& reply) { text(w, member(reply, "name"), "name"); }

void count(Writer& w, const Json& reply) { w.i32(integer(member(reply, "count"), "count")); }

void real(Writer& w, const Json& reply) { w.real(number(member(reply, "value"), "value")); }

void equilibrium(Writer& w, const Json& reply) {
  const Json& phases = member(reply, "phases");
  const Json& values = member(reply, "values");
  const Json& compositions = member(reply, "compositions");
  const Json& state = member(reply, "state");
  if (!phases.is_array() || !values.is_array() || !compositions.is_array() || values.size() != phases.size() ||
      compositions.size() != phases.size())
    throw FormError("\"phases\", \"values\" and \"compositions\" must be lists of the same length");
  if (!state.is_array() || state.size() != 2) throw FormError("\"state\" must be a list of two numbers");
  w.i32(static_cast<std::int32_t>(phases.size()));
  for (const Json& p : phases) w.i32(integer(p, "phases"));
  put_reals(w, values, "values");
  // k x N, column-major: compound j of every phase, then compound j + 1.
  std::size_t width = compositions.empty() ? 0 : compositions[0].size();
  for (const Json& row : compositions)
    if (!row.is_array() || row.size() != width)
      throw FormError("\"compositions\" must be lists of numbers of one length");
  for (std::size_t j = 0; j < width; ++j)
    for (const Json& row : compositions) w.real(number(row[j], "compositions"));
  put_reals(w, state, "state");
}

}  // namespace writers

namespace {

// A case parameter in the catalogue's form.
ParameterValue value_of(const CaseParameter& p) { return ParameterValue{p.type, p.real, p.integer, p.text}; }

// The payload's bytes, known before any is written.
std::size_t payload_size(const Reply& reply) {
  using Kind = Reply::Kind;
  switch (reply.kind) {
    case Kind::none: return 0;
    case Kind::prepared: return reply.prepared->payload.size();
    case Kind::row:
    case Kind::interpolated: return 8 * reply.row->size();
    case Kind::parameter: {
      Writer measure(nullptr, SIZE_MAX);
      write_value(measure, value_of(*reply.parameter));
      return measure.position();
    }
    case Kind::real: return 8;
    case Kind::count: return 4;
    case Kind::text: return reply.text.size() + 1;
  }
  return 0;
}

void write_payload(Writer& w, const Reply& reply) {
  using Kind = Reply::Kind;
  switch (reply.kind) {
    case Kind::none: break;
    case Kind::prepared: w.chars(reply.prepared->payload); break;
    case Kind::row:  // the doubles' bytes as they lie in memory: the mailbox's form on our targets
      w.chars(std::string_view(reinterpret_cast<const char*>(reply.row->data()), 8 * reply.row->size()));
      break;
    case Kind::interpolated:
      for (std::size_t j = 0; j < reply.row->size(); ++j)
        w.real((*reply.row)[j] + reply.t * ((*reply.next)[j] - (*reply.row)[j]));
      break;
    case Kind::parameter: write_value(w, value_of(*reply.parameter)); break;
    case Kind::real: w.real(reply.real); break;
    case Kind::count: w.i32(reply.count); break;
    case Kind::text: w.text(reply.text); break;
  }
}

void payload(Writer& w, std::int32_t code, const Json& reply) {
  if (!reply.is_object()) throw FormError("a reply is a JSON object");
  const RequestKind* kind = request_kind(code);
  if (!kind) throw FormError("unknown request code " + std::to_string(code));
  kind->write_reply(w, reply);
}

}  // namespace

Prepared prepare_reply(std::int32_t code, const Json& reply) {
  Prepared p;
  try {
    Writer measure(nullptr, SIZE_MAX);
    payload(measure, code, reply);
    p.payload.resize(measure.position());
    Writer w(reinterpret_cast<unsigned char*>(p.payload.data()), p.payload.size());
    payload(w, code, reply);
  } catch (const FormError& e) {
    p.payload.clear();
    p.error = e.what();
  }
  return p;
}

bool write_reply(Mailbox mb, const Reply& reply, std::string& error, std::size_t* length) {
  if (reply.kind == Reply::Kind::prepared && !reply.prepared->error.empty()) {
    error = reply.prepared->error;
    return false;
  }
  const std::size_t size = payload_size(reply);
  if (mb.size < 4 || size > mb.size - 4) {
    error = "the reply does not fit in the mailbox (" + std::to_string(mb.size) + " bytes)";
    return false;
  }
  Writer w(mb.base, mb.size);
  w.i32(0);
  write_payload(w, reply);
  if (length) *length = w.position();
  return true;
}

}  // namespace qm::host
