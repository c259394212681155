/*
 * Converts replies between the mailbox and the record's JSON form, in both directions, through
 * each request code's layout row. decode_reply hands the mailbox to the row's reader in the
 * replies namespace. That reader parses it with the matching reply parser and builds an object, or
 * {"malformed": true} when the parser refuses. encode_reply checks the JSON and runs the row's
 * writer under laid_out. Each writer takes its members through member, integer, number, numbers
 * and text_of, which throw ReplyFormError naming the member and its rule, then passes them to the
 * matching reply writer.
 */
#include "record/reply.h"

#include <vector>

#include "channel/catalogue.h"
#include "record/layouts.h"

namespace qm::record {

namespace {

Json list(const Reals& values) {
  Json out = Json::array();
  // Copies the first count reals in order, so an empty span gives [].
  for (std::size_t i = 0; i < values.count; ++i) out.push_back(values.at(i));
  return out;
}

Json malformed() { return Json{{"malformed", true}}; }

// A record form of one member.
Json with(const char* key, Json value) {
  // For example, with("count", 3) gives {"count": 3}.
  Json out = Json::object();
  out[key] = std::move(value);
  return out;
}

// Replies of one text, the record's key naming it.
Json text(Mailbox mb, const char* key) {
  std::string_view t;
  // The text is copied out of its view, so the JSON holds its own copy.
  return reply::text(mb, t) == Parse::ok ? with(key, std::string(t)) : malformed();
}

// The record form's members as the writers take them, each refused with the reason.

const Json& member(const Json& reply, const char* key) {
  // find neither inserts nor fails on a missing key, so the absence is reported with the key's
  // name.
  auto it = reply.find(key);
  if (it == reply.end()) throw ReplyFormError(std::string("missing \"") + key + "\"");
  return *it;
}

// An integer that the mailbox's 4 bytes hold as it is: a larger one is refused, never cut.
std::int32_t integer(const Json& value, const char* key) {
  if (!value.is_number_integer()) throw ReplyFormError(std::string("\"") + key + "\" must be an integer");
  // A value stored unsigned is compared as uint64 and a signed one as int64, so neither is cast
  // before the test: 4294967296 is refused rather than cut to 0, and -1 passes.
  bool fits = value.is_number_unsigned()
                  ? value.get<std::uint64_t>() <= std::uint64_t{INT32_MAX}
                  : value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX;
  if (!fits)
    throw ReplyFormError(std::string("\"") + key + "\" must be an integer from -2147483648 to 2147483647");
  return value.get<std::int32_t>();
}

double number(const Json& value, const char* key) {
  if (!value.is_number()) throw ReplyFormError(std::string("\"") + key + "\" must be a number");
  return value.get<double>();
}

std::vector<double> numbers(const Json& values, const char* key) {
  // all is false for anything but an array, so an object or scalar is refused; an empty array
  // passes and gives no values.
  bool all = values.is_array();
  for (const Json& v : values) all = all && v.is_number();
  if (!all) throw ReplyFormError(std::string("\"") + key + "\" must be a list of numbers");
  return values.get<std::vector<double>>();
}

// The span points into the vector, so it is valid only while that vector lives, here to the end of
// the caller's statement or function.
RealSpan span(const std::vector<double>& values) { return RealSpan{values.data(), values.size()}; }

const std::string& text_of(const Json& value, const char* key) {
  if (!value.is_string()) throw ReplyFormError(std::string("\"") + key + "\" must be a text");
  return value.get_ref<const std::string&>();
}

}  // namespace

Json decode_reply(Mailbox mb, std::int32_t code, std::int32_t n) {
  const RequestLayout* layout = request_layout(code);
  // Codes outside 1 to kLastCode are recorded as {}.
  return layout ? layout->read_reply(mb, n) : Json::object();  // no payload is read
}

std::string encode_reply(std::int32_t code, const Json& reply) {
  // The object test comes first, so a non-object reply is refused even for an unknown code.
  if (!reply.is_object()) throw ReplyFormError("a reply is a JSON object");
  const RequestLayout* layout = request_layout(code);
  if (!layout) throw ReplyFormError("unknown request code " + std::to_string(code));
  return laid_out([&](Writer& w) { layout->write_reply(w, reply); });
}

namespace replies {

Json none(Mailbox, std::int32_t) { return Json::object(); }

Json shaped(Mailbox mb, std::int32_t n) {
  qm::Shaped s;
  if (reply::shaped(mb, n, s) != Parse::ok) return malformed();
  Json out = Json::object();
  out["shape"] = s.shape;
  out["values"] = list(s.values);
  return out;
}

Json parameter(Mailbox mb, std::int32_t) {
  qm::Parameter p;
  Parse parse = reply::parameter(mb, p);
  if (parse == Parse::malformed) return malformed();
  Json out = Json::object();
  out["value type"] = p.type;
  if (parse == Parse::unknown_code) return out;  // the type travels alone
  // kInteger and kBoolean share p.integer, so a boolean is recorded as a number, and any other
  // type code the parser accepted is recorded as text.
  switch (p.type) {
    case kReal: out["value"] = p.real; break;
    case kInteger:
    case kBoolean: out["value"] = p.integer; break;
    default: out["value"] = std::string(p.text); break;
  }
  return out;
}

Json constant(Mailbox mb, std::int32_t n) {
  Constant c;
  if (reply::constant(mb, n, c) != Parse::ok) return malformed();
  Json out = Json::object();
  out["value kind"] = c.kind;
  // Kind 0 carries numbers and any other kind texts, recorded under "values" or "texts"; the loop
  // takes texts until the count of c.texts falls to 0.
  if (c.kind == 0) {
    out["values"] = list(c.numbers);
  } else {
    Json texts = Json::array();
    while (c.texts.count > 0) texts.push_back(std::string(next_text(c.texts)));
    out["texts"] = std::move(texts);
  }
  return out;
}

Json reals(Mailbox mb, std::int32_t n) {
  Reals r;
  return reply::reals(mb, n, r) == Parse::ok ? with("values", list(r)) : malformed();
}

Json two_phase(Mailbox mb, std::int32_t n) {
  TwoPhase t;
  Parse parse = reply::two_phase(mb, n, t);
  if (parse == Parse::malformed) return malformed();
  Json out = Json::object();
  out["order"] = t.order;
  if (parse == Parse::unknown_code) return out;  // the order code travels alone
  out["first"] = list(t.first);
  // second appears only when the reply has two blocks, so a one-block reply has no "second" key.
  if (t.blocks == 2) out["second"] = list(t.second);
  return out;
}

Json unit(Mailbox mb, std::int32_t) { return text(mb, "unit"); }
Json name(Mailbox mb, std::int32_t) { return text(mb, "name"); }

Json count(Mailbox mb, std::int32_t) {
  std::int32_t count;
  return reply::count(mb, count) == Parse::ok ? with("count", count) : malformed();
}

Json real(Mailbox mb, std::int32_t) {
  double value;
  return reply::real(mb, value) == Parse::ok ? with("value", value) : malformed();
}

Json equilibrium(Mailbox mb, std::int32_t n) {
  Equilibrium e;
  if (reply::equilibrium(mb, n, e) != Parse::ok) return malformed();
  Json phases = Json::array(), compositions = Json::array();
  // The mailbox holds compositions component by component, at entry j * k + i for component j of
  // phase i. The loop turns them into one row of n per phase: with k = 2 and n = 3, phase 0 takes
  // entries 0, 2 and 4.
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

void write_none(Writer&, const Json&) {}  // nothing is written

void write_shaped(Writer& w, const Json& reply) {
  std::int32_t shape = integer(member(reply, "shape"), "shape");
  reply::write_shaped(w, shape, span(numbers(member(reply, "values"), "values")));
}

void write_parameter(Writer& w, const Json& reply) {
  ParameterValue p;
  p.type = integer(member(reply, "value type"), "value type");
  switch (p.type) {
    case kReal: p.real = number(member(reply, "value"), "value"); break;
    case kInteger: p.integer = integer(member(reply, "value"), "value"); break;
    case kBoolean: {
      const Json& v = member(reply, "value");
      // A boolean takes true or false, written as 1 or 0, or an integer in range.
      p.integer = v.is_boolean() ? static_cast<std::int32_t>(v.get<bool>()) : integer(v, "value");
      break;
    }
    case kText: p.text = text_of(member(reply, "value"), "value"); break;
    default: break;  // the type travels alone
  }
  write_value(w, p);
}

void write_constant(Writer& w, const Json& reply) {
  std::int32_t kind = integer(member(reply, "value kind"), "value kind");
  // Kind 0 takes "values" and any other kind "texts"; the text views point into reply, which
  // outlives the write.
  if (kind == 0) return reply::write_constant(w, span(numbers(member(reply, "values"), "values")));
  const Json& texts = member(reply, "texts");
  if (!texts.is_array()) throw ReplyFormError("\"texts\" must be a list of texts");
  std::vector<std::string_view> list;
  for (const Json& t : texts) list.push_back(text_of(t, "texts"));
  reply::write_constant(w, kind, list);
}

void write_reals(Writer& w, const Json& reply) {
  reply::write_reals(w, span(numbers(member(reply, "values"), "values")));
}

void write_two_phase(Writer& w, const Json& reply) {
  std::int32_t order = integer(member(reply, "order"), "order");
  std::vector<double> first, second;
  // An order code outside the table may travel alone.
  if (order >= 0 && order <= 4) first = numbers(member(reply, "first"), "first");
  else if (reply.contains("first")) first = numbers(reply["first"], "first");
  if (reply.contains("second")) second = numbers(reply["second"], "second");
  reply::write_two_phase(w, order, span(first), span(second));
}

void write_unit(Writer& w, const Json& reply) { reply::write_text(w, text_of(member(reply, "unit"), "unit")); }
void write_name(Writer& w, const Json& reply) { reply::write_text(w, text_of(member(reply, "name"), "name")); }

void write_count(Writer& w, const Json& reply) { reply::write_count(w, integer(member(reply, "count"), "count")); }

void write_real(Writer& w, const Json& reply) { reply::write_real(w, number(member(reply, "value"), "value")); }

void write_equilibrium(Writer& w, const Json& reply) {
  const Json& phases = member(reply, "phases");
  const Json& values = member(reply, "values");
  const Json& compositions = member(reply, "compositions");
  const Json& state = member(reply, "state");
  if (!phases.is_array() || !values.is_array() || !compositions.is_array() || values.size() != phases.size() ||
      compositions.size() != phases.size())
    throw ReplyFormError("\"phases\", \"values\" and \"compositions\" must be lists of the same length");
  if (!state.is_array() || state.size() != 2) throw ReplyFormError("\"state\" must be a list of two numbers");
  std::vector<std::int32_t> indices;
  for (const Json& p : phases) indices.push_back(integer(p, "phases"));
  std::vector<double> reals = numbers(values, "values");
  // The first row sets the width every row must share; with no phases the width is 0 and every
  // list is empty.
  std::size_t width = compositions.empty() ? 0 : compositions[0].size();
  for (const Json& row : compositions)
    if (!row.is_array() || row.size() != width)
      throw ReplyFormError("\"compositions\" must be lists of numbers of one length");
  // Rows are flattened phase by phase: [[0.2, 0.8], [0.6, 0.4]] gives 0.2, 0.8, 0.6, 0.4.
  std::vector<double> rows;  // phase by phase
  for (const Json& row : compositions)
    for (const Json& x : row) rows.push_back(number(x, "compositions"));
  std::vector<double> scalars = numbers(state, "state");
  // state's size was checked as 2 above, so scalars[0] and scalars[1] exist.
  reply::write_equilibrium(w, {indices.size(), indices.data(), reals.data(), span(rows)}, scalars[0], scalars[1]);
}

}  // namespace replies

}  // namespace qm::record
