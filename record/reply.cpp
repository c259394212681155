#include "record/reply.h"

#include "channel/catalogue.h"
#include "record/layouts.h"

namespace qm::record {

namespace {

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

// Replies of one text, the record's key naming it.
Json text(Mailbox mb, const char* key) {
  std::string_view t;
  return reply::text(mb, t) == Parse::ok ? with(key, std::string(t)) : malformed();
}

}  // namespace

Json decode_reply(Mailbox mb, std::int32_t code, std::int32_t n) {
  const RequestLayout* layout = request_layout(code);
  return layout ? layout->read_reply(mb, n) : Json::object();  // no payload is read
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

}  // namespace replies

}  // namespace qm::record
