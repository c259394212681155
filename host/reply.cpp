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

void reals(Writer& w, const Json& values, const char* key) {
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

Json list(const Reals& values) {
  Json out = Json::array();
  for (std::size_t i = 0; i < values.count; ++i) out.push_back(values.at(i));
  return out;
}

Json malformed() { return Json{{"malformed", true}}; }

// A record form of one member.
Json with(const char* key, Json value) {
  Json out = Json::object();
  out[key] = std::move(value);
  return out;
}

// One function a direction for each reply layout: from record form into the mailbox, and back.

void write_none(Writer&, const Json&) {}  // nothing is read
Json read_none(Mailbox, std::int32_t) { return Json::object(); }

void write_shaped(Writer& w, const Json& reply) {
  w.i32(integer(member(reply, "shape"), "shape"));
  reals(w, member(reply, "values"), "values");
}
Json read_shaped(Mailbox mb, std::int32_t n) {
  qm::Shaped s;
  if (reply::shaped(mb, n, s) != Parse::ok) return malformed();
  Json out = Json::object();
  out["shape"] = s.shape;
  out["values"] = list(s.values);
  return out;
}

void write_parameter(Writer& w, const Json& reply) {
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
Json read_parameter(Mailbox mb, std::int32_t) {
  qm::Parameter p;
  Parse parse = reply::parameter(mb, p);
  if (parse == Parse::malformed) return malformed();
  Json out = Json::object();
  out["value type"] = p.type;
  if (parse == Parse::unknown_code) return out;  // the type travels alone
  switch (p.type) {
    case kReal: out["value"] = p.real; break;
    case kInteger:
    case kBoolean: out["value"] = p.integer; break;
    default: out["value"] = std::string(p.text); break;
  }
  return out;
}

void write_constant(Writer& w, const Json& reply) {
  std::int32_t kind = integer(member(reply, "value kind"), "value kind");
  w.i32(kind);
  if (kind == 0) return reals(w, member(reply, "values"), "values");
  const Json& texts = member(reply, "texts");
  if (!texts.is_array()) throw FormError("\"texts\" must be a list of texts");
  for (const Json& t : texts) text(w, t, "texts");
}
Json read_constant(Mailbox mb, std::int32_t n) {
  Constant c;
  if (reply::constant(mb, n, c) != Parse::ok) return malformed();
  Json out = Json::object();
  out["value kind"] = c.kind;
  if (c.kind == 0) {
    out["values"] = list(c.numbers);
  } else {
    Json texts = Json::array();
    while (c.texts.count > 0) texts.push_back(std::string(next_text(c.texts)));
    out["texts"] = std::move(texts);
  }
  return out;
}

void write_reals(Writer& w, const Json& reply) { reals(w, member(reply, "values"), "values"); }
Json read_reals(Mailbox mb, std::int32_t n) {
  Reals r;
  return reply::reals(mb, n, r) == Parse::ok ? with("values", list(r)) : malformed();
}

void write_two_phase(Writer& w, const Json& reply) {
  std::int32_t order = integer(member(reply, "order"), "order");
  w.i32(order);
  // An order code outside the table may travel alone.
  if (order >= 0 && order <= 4) reals(w, member(reply, "first"), "first");
  else if (reply.contains("first")) reals(w, reply["first"], "first");
  if (reply.contains("second")) reals(w, reply["second"], "second");
}
Json read_two_phase(Mailbox mb, std::int32_t n) {
  TwoPhase t;
  Parse parse = reply::two_phase(mb, n, t);
  if (parse == Parse::malformed) return malformed();
  Json out = Json::object();
  out["order"] = t.order;
  if (parse == Parse::unknown_code) return out;  // the order code travels alone
  out["first"] = list(t.first);
  if (t.blocks == 2) out["second"] = list(t.second);
  return out;
}

// Replies of one value, the record's key naming it.
Json read_text(Mailbox mb, const char* key) {
  std::string_view t;
  return reply::text(mb, t) == Parse::ok ? with(key, std::string(t)) : malformed();
}
void write_unit(Writer& w, const Json& reply) { text(w, member(reply, "unit"), "unit"); }
Json read_unit(Mailbox mb, std::int32_t) { return read_text(mb, "unit"); }
void write_name(Writer& w, const Json& reply) { text(w, member(reply, "name"), "name"); }
Json read_name(Mailbox mb, std::int32_t) { return read_text(mb, "name"); }

void write_count(Writer& w, const Json& reply) { w.i32(integer(member(reply, "count"), "count")); }
Json read_count(Mailbox mb, std::int32_t) {
  std::int32_t count;
  return reply::count(mb, count) == Parse::ok ? with("count", count) : malformed();
}

void write_real(Writer& w, const Json& reply) { w.real(number(member(reply, "value"), "value")); }
Json read_real(Mailbox mb, std::int32_t) {
  double value;
  return reply::real(mb, value) == Parse::ok ? with("value", value) : malformed();
}

void write_equilibrium(Writer& w, const Json& reply) {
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
  reals(w, values, "values");
  // k x N, column-major: compound j of every phase, then compound j + 1.
  std::size_t width = compositions.empty() ? 0 : compositions[0].size();
  for (const Json& row : compositions)
    if (!row.is_array() || row.size() != width)
      throw FormError("\"compositions\" must be lists of numbers of one length");
  for (std::size_t j = 0; j < width; ++j)
    for (const Json& row : compositions) w.real(number(row[j], "compositions"));
  reals(w, state, "state");
}
Json read_equilibrium(Mailbox mb, std::int32_t n) {
  Equilibrium e;
  if (reply::equilibrium(mb, n, e) != Parse::ok) return malformed();
  Json phases = Json::array(), compositions = Json::array();
  auto k = static_cast<std::size_t>(e.phases);
  for (std::size_t i = 0; i < k; ++i) {
    phases.push_back(e.index(i));
    Json row = Json::array();
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) row.push_back(e.compositions.at(j * k + i));
    compositions.push_back(std::move(row));
  }
  Json out = Json::object();
  out["phases"] = std::move(phases);
  out["values"] = list(e.values);
  out["compositions"] = std::move(compositions);
  out["state"] = Json::array({e.first, e.second});
  return out;
}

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
  kind->reply->write(w, reply);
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

Json decode_reply(Mailbox mb, std::int32_t code, std::int32_t n) {
  const RequestKind* kind = request_kind(code);
  return kind ? kind->reply->read(mb, n) : Json::object();  // no payload is read
}

namespace layout {
const ReplyLayout none{write_none, read_none};
const ReplyLayout shaped{write_shaped, read_shaped};
const ReplyLayout parameter{write_parameter, read_parameter};
const ReplyLayout constant{write_constant, read_constant};
const ReplyLayout reals{write_reals, read_reals};
const ReplyLayout two_phase{write_two_phase, read_two_phase};
const ReplyLayout unit{write_unit, read_unit};
const ReplyLayout name{write_name, read_name};
const ReplyLayout count{write_count, read_count};
const ReplyLayout equilibrium{write_equilibrium, read_equilibrium};
const ReplyLayout real{write_real, read_real};
}  // namespace layout

}  // namespace qm::host
