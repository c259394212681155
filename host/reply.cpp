#include "host/reply.h"

#include <cstdint>
#include <stdexcept>

#include "channel/catalogue.h"
#include "host/case_file.h"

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

void text(Writer& w, const Json& value, const char* key) {
  if (!value.is_string()) throw FormError(std::string("\"") + key + "\" must be a text");
  w.text(value.get_ref<const std::string&>());
}

void payload(Writer& w, std::int32_t code, const Json& reply) {
  if (!reply.is_object()) throw FormError("a reply is a JSON object");
  switch (code) {
    case kFeedProperty:
    case kSinglePhaseProperty:
      w.i32(integer(member(reply, "shape"), "shape"));
      reals(w, member(reply, "values"), "values");
      break;
    case kGetParameter: {
      std::int32_t type = integer(member(reply, "value type"), "value type");
      w.i32(type);
      switch (type) {
        case kReal: w.real(number(member(reply, "value"), "value")); break;
        case kInteger: w.i32(integer(member(reply, "value"), "value")); break;
        case kBoolean: {
          const Json& v = member(reply, "value");
          w.i32(v.is_boolean() ? static_cast<std::int32_t>(v.get<bool>()) : integer(v, "value"));
          break;
        }
        case kText: text(w, member(reply, "value"), "value"); break;
        default: break;  // an unknown type travels alone
      }
      break;
    }
    case kCompoundConstant: {
      std::int32_t kind = integer(member(reply, "value kind"), "value kind");
      w.i32(kind);
      if (kind == 0) {
        reals(w, member(reply, "values"), "values");
      } else {
        const Json& texts = member(reply, "texts");
        if (!texts.is_array()) throw FormError("\"texts\" must be a list of texts");
        for (const Json& t : texts) text(w, t, "texts");
      }
      break;
    }
    case kTDependentProperty:
    case kPDependentProperty: reals(w, member(reply, "values"), "values"); break;
    case kTwoPhaseProperty: {
      std::int32_t order = integer(member(reply, "order"), "order");
      w.i32(order);
      // An order code outside the table may travel alone.
      if (order >= 0 && order <= 4) reals(w, member(reply, "first"), "first");
      else if (reply.contains("first")) reals(w, reply["first"], "first");
      if (reply.contains("second")) reals(w, reply["second"], "second");
      break;
    }
    case kUnitOfMeasure: text(w, member(reply, "unit"), "unit"); break;
    case kUnitOperationName: text(w, member(reply, "name"), "name"); break;
    case kNumberOfFeeds:
    case kNumberOfProducts: w.i32(integer(member(reply, "count"), "count")); break;
    case kFeedEquilibrium:
    case kEquilibrium: {
      const Json& phases = member(reply, "phases");
      const Json& values = member(reply, "values");
      const Json& compositions = member(reply, "compositions");
      const Json& state = member(reply, "state");
      if (!phases.is_array() || !values.is_array() || !compositions.is_array() ||
          values.size() != phases.size() || compositions.size() != phases.size())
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
      break;
    }
    case kEquilibriumProperty: w.real(number(member(reply, "value"), "value")); break;
    case kSetProduct:
    case kReport:
    case kSetParameter:
    case kLogMessage: break;  // nothing is read
    default: throw FormError("unknown request code " + std::to_string(code));
  }
}

Json list(const Reals& values) {
  Json out = Json::array();
  for (std::size_t i = 0; i < values.count; ++i) out.push_back(values.at(i));
  return out;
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
  using Kind = Reply::Kind;
  if (reply.kind == Kind::prepared && !reply.prepared->error.empty()) {
    error = reply.prepared->error;
    return false;
  }
  std::size_t size = 0;
  switch (reply.kind) {
    case Kind::none: break;
    case Kind::prepared: size = reply.prepared->payload.size(); break;
    case Kind::row:
    case Kind::interpolated: size = 8 * reply.row->size(); break;
    case Kind::parameter:
      size = 4;
      switch (reply.parameter->type) {
        case kReal: size += 8; break;
        case kInteger:
        case kBoolean: size += 4; break;
        case kText: size += reply.parameter->text.size() + 1; break;
        default: break;  // an unknown type travels alone
      }
      break;
    case Kind::real: size = 8; break;
    case Kind::count: size = 4; break;
    case Kind::text: size = reply.text.size() + 1; break;
  }
  if (mb.size < 4 || size > mb.size - 4) {
    error = "the reply does not fit in the mailbox (" + std::to_string(mb.size) + " bytes)";
    return false;
  }
  Writer w(mb.base, mb.size);
  w.i32(0);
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
    case Kind::parameter: {
      const CaseParameter& p = *reply.parameter;
      w.i32(p.type);
      switch (p.type) {
        case kReal: w.real(p.real); break;
        case kInteger:
        case kBoolean: w.i32(p.integer); break;
        case kText: w.text(p.text); break;
        default: break;
      }
      break;
    }
    case Kind::real: w.real(reply.real); break;
    case Kind::count: w.i32(reply.count); break;
    case Kind::text: w.text(reply.text); break;
  }
  if (length) *length = w.position();
  return true;
}

Json decode_reply(Mailbox mb, std::int32_t code, std::int32_t n) {
  Json out = Json::object();
  Parse parse = Parse::ok;
  switch (code) {
    case kFeedProperty:
    case kSinglePhaseProperty: {
      qm::Shaped s;
      if ((parse = reply::shaped(mb, n, s)) == Parse::ok) {
        out["shape"] = s.shape;
        out["values"] = list(s.values);
      }
      break;
    }
    case kGetParameter: {
      qm::Parameter p;
      parse = reply::parameter(mb, p);
      if (parse == Parse::unknown_code) {
        out["value type"] = p.type;
        return out;
      }
      if (parse != Parse::ok) break;
      out["value type"] = p.type;
      switch (p.type) {
        case kReal: out["value"] = p.real; break;
        case kInteger:
        case kBoolean: out["value"] = p.integer; break;
        default: out["value"] = std::string(p.text); break;
      }
      break;
    }
    case kCompoundConstant: {
      Constant c;
      if ((parse = reply::constant(mb, n, c)) != Parse::ok) break;
      out["value kind"] = c.kind;
      if (c.kind == 0) {
        out["values"] = list(c.numbers);
      } else {
        Json texts = Json::array();
        while (c.texts.count > 0) texts.push_back(std::string(next_text(c.texts)));
        out["texts"] = std::move(texts);
      }
      break;
    }
    case kTDependentProperty:
    case kPDependentProperty: {
      Reals r;
      if ((parse = reply::reals(mb, n, r)) == Parse::ok) out["values"] = list(r);
      break;
    }
    case kTwoPhaseProperty: {
      TwoPhase t;
      parse = reply::two_phase(mb, n, t);
      if (parse == Parse::unknown_code) {
        out["order"] = t.order;
        return out;
      }
      if (parse != Parse::ok) break;
      out["order"] = t.order;
      out["first"] = list(t.first);
      if (t.blocks == 2) out["second"] = list(t.second);
      break;
    }
    case kUnitOfMeasure:
    case kUnitOperationName: {
      std::string_view t;
      if ((parse = reply::text(mb, t)) == Parse::ok) out[code == kUnitOfMeasure ? "unit" : "name"] = std::string(t);
      break;
    }
    case kNumberOfFeeds:
    case kNumberOfProducts: {
      std::int32_t count;
      if ((parse = reply::count(mb, count)) == Parse::ok) out["count"] = count;
      break;
    }
    case kFeedEquilibrium:
    case kEquilibrium: {
      Equilibrium e;
      if ((parse = reply::equilibrium(mb, n, e)) != Parse::ok) break;
      Json phases = Json::array(), compositions = Json::array();
      auto k = static_cast<std::size_t>(e.phases);
      for (std::size_t i = 0; i < k; ++i) {
        phases.push_back(e.index(i));
        Json row = Json::array();
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) row.push_back(e.compositions.at(j * k + i));
        compositions.push_back(std::move(row));
      }
      out["phases"] = std::move(phases);
      out["values"] = list(e.values);
      out["compositions"] = std::move(compositions);
      out["state"] = Json::array({e.first, e.second});
      break;
    }
    case kEquilibriumProperty: {
      double value;
      if ((parse = reply::real(mb, value)) == Parse::ok) out["value"] = value;
      break;
    }
    default: break;  // no payload is read
  }
  if (parse != Parse::ok) return Json{{"malformed", true}};
  return out;
}

}  // namespace qm::host
