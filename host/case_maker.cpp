/*
 * Turns a recorded session of requests and replies into a case document that gives the same
 * answers, and renders that document as text. Data gathers the last successful reply to each thing
 * asked into the case's sections, Expect turns the last values the script set into expectations,
 * and mailbox_size finds the mailbox the record needs. make_case then replays the record against
 * the document as parse_case loads it, and for each request answered otherwise it has Injections
 * add the recorded answers, repeating until a round adds none. What still differs, and each
 * exchange left out, becomes a note.
 */
#include "host/case_maker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "channel/catalogue.h"
#include "host/format.h"
#include "host/reply.h"
#include "record/layouts.h"
#include "host/responder.h"

namespace qm::host {

using record::FieldLayout;
using record::FieldName;
using N = record::FieldName;
using record::Read;

namespace {

// The same size a Case has when its file gives no "mailbox", so the document writes the key only
// for a larger size.
constexpr std::size_t kDefaultMailbox = std::size_t{1} << 20;
// make_case refuses a record whose largest request or reply needs more than this.
constexpr std::size_t kLargestMailbox = std::size_t{256} << 20;  // as a case file allows
// Of more distinct log messages the case expects the first and the last, as the summary shows them.
constexpr std::size_t kLogEnds = 8;

// The record holds null where a number was not finite; it is read back as NaN so that the request
// can still be encoded.
double real(const Json& v) { return v.is_null() ? std::numeric_limits<double>::quiet_NaN() : v.get<double>(); }

// A field of a request in record form.
const Json& at(const Json& fields, FieldName name) { return fields[field_name(name)]; }

// Gives the prefix of every note about one exchange: the record file, the exchange's line in it,
// its sequence number and the function name of its code.
std::string where(const Record& r, const Exchange& e) {
  return r.file + ":" + std::to_string(e.line) + ": request #" + std::to_string(e.seq) + " (" +
         function_name(e.code) + ")";
}

// The request in mailbox form, written from its record form as the gateway wrote it.
std::vector<unsigned char> encode(const Exchange& e) {
  // The fields are written in the order of the request's layout, which ends at its first unnamed
  // field; a composition writes each of its entries, and a value field is written by the type in
  // the request's value-type field, with nothing written for an unknown type.
  const Json& f = e.fields;
  auto put = [&](Writer& w) {
    w.i32(e.code);
    for (const FieldLayout& field : record::request_layout(e.code)->fields) {
      if (field.name == N::none) break;
      switch (field.read) {
        case Read::i32: w.i32(at(f, field.name).get<std::int32_t>()); break;
        case Read::real: w.real(real(at(f, field.name))); break;
        case Read::text: w.text(at(f, field.name).get_ref<const std::string&>()); break;
        case Read::composition:
          for (const Json& v : at(f, field.name)) w.real(real(v));
          break;
        case Read::value:
          switch (at(f, N::value_type).get<std::int32_t>()) {
            case kReal: w.real(real(at(f, field.name))); break;
            case kInteger:
            case kBoolean: w.i32(at(f, field.name).get<std::int32_t>()); break;
            case kText: w.text(at(f, field.name).get_ref<const std::string&>()); break;
            default: break;
          }
          break;
      }
    }
  };
  // The same writing runs twice: the first pass has no buffer and no limit and serves only to
  // learn the size through position(), so the second fills a vector of exactly that size.
  Writer measure(nullptr, SIZE_MAX);
  put(measure);
  std::vector<unsigned char> bytes(measure.position());
  Writer w(bytes.data(), bytes.size());
  put(w);
  return bytes;
}

// Equal JSON, whatever the order of an object's keys.
bool same(const Json& a, const Json& b) {
  // Objects are compared key by key rather than with ==, so two replies that hold the same members
  // in another order still count as equal; list entries must match in order.
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !same(it.value(), *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

// Whether the responder's answer is the recorded one, read back as the record reads a reply.
bool answered_as_recorded(const Answer& a, const Exchange& e, std::vector<unsigned char>& buffer, std::int32_t n) {
  // A failed answer matches only a recorded failure with the same status and text, and a
  // successful answer never matches a recorded failure.
  if (a.status != 0) return e.status == a.status && e.error == a.text;
  if (e.status != 0) return false;
  // The reply is written into a scratch mailbox and decoded as the record decodes replies, so the
  // comparison sees exactly what the script would have read; a reply that cannot be written counts
  // as a difference.
  Mailbox mb{buffer.data(), buffer.size()};
  std::string error;
  return write_reply(mb, a.reply, error) && same(decode_reply(mb, e.code, n), e.reply);
}

// The record forms of the case's values (docs/case-file.md): the plain forms where they give the
// recorded shape or order code, else the forms that give any code.

// N x N, column-major as sent, as a list of rows.
Json rows(const Json& values, std::size_t n) {
  // The N x N values arrive column-major, so row i takes values[j * n + i]: with n = 2 and values
  // [a, b, c, d] the rows are [[a, c], [b, d]].
  Json out = Json::array();
  for (std::size_t i = 0; i < n; ++i) {
    Json row = Json::array();
    for (std::size_t j = 0; j < n; ++j) row.push_back(values[j * n + i]);
    out.push_back(std::move(row));
  }
  return out;
}

Json value_form(const Json& reply, std::size_t n) {
  // Shape 0 gives the single value, shape 1 the list, shape 2 the rows of an N x N matrix; any
  // other shape, or shape 2 when n is 0, is kept with its code so that the case reproduces it.
  std::int32_t shape = reply["shape"].get<std::int32_t>();
  const Json& values = reply["values"];
  if (shape == 0) return values[0];
  if (shape == 1) return values;
  if (shape == 2 && n > 0) return rows(values, n);
  return Json{{"shape", shape}, {"values", values}};
}

Json pair_form(const Json& reply, std::size_t n) {
  // Order 0 gives the first value alone and order 1 the first list; order 3 with a second list
  // gives both lists, orders 2 and 4 give N x N rows (4 only with a second list), and anything
  // else falls back to the order code with the first values, or an empty list when there are none.
  std::int32_t order = reply["order"].get<std::int32_t>();
  if (order == 0) return reply["first"][0];
  if (order == 1) return reply["first"];
  const bool pair = reply.contains("second");  // as orders 3 and 4 are recorded
  if (order == 3 && pair) return Json{{"first", reply["first"]}, {"second", reply["second"]}};
  if (n > 0 && order == 2) return rows(reply["first"], n);
  if (n > 0 && order == 4 && pair) return Json{{"first", rows(reply["first"], n)}, {"second", rows(reply["second"], n)}};
  return Json{{"order", order}, {"values", reply.contains("first") ? reply["first"] : Json::array()}};
}

Json equilibrium_form(const Json& reply) {
  // Joins the reply's parallel lists of phases, values and compositions into one object per phase,
  // entry i of each list going to phase i.
  Json phases = Json::array();
  for (std::size_t i = 0; i < reply["phases"].size(); ++i)
    phases.push_back(Json{{"phase", reply["phases"][i]}, {"value", reply["values"][i]}, {"composition", reply["compositions"][i]}});
  return Json{{"phases", phases}, {"state", reply["state"]}};
}

// A parameter as the case file writes it.
Json parameter_form(std::int32_t type, const Json& value) {
  // Reals and texts are written bare; an integer carries its type so that it is not read back as a
  // real, a boolean becomes true or false from a nonzero or zero value, and an unknown type is
  // written as its type alone, with no value.
  switch (type) {
    case kReal: return value;
    case kInteger: return Json{{"type", "integer"}, {"value", value}};
    case kBoolean: return value.get<std::int64_t>() != 0;
    case kText: return value;
    default: return Json{{"type", type}};
  }
}

// Exact equality is tested first so that equal infinities and zeros count as close; otherwise a
// relative tolerance of 1e-9 applies, so 1.0 and 1.0 + 5e-10 share a group while 1.0 and 1.0 +
// 2e-9 do not.
bool close(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

// One entry of the case's "equilibrium": the specifications that the responder takes as the same
// (names equal, values within its relative 1e-9) share it.
struct EquilibriumGroup {
  // names and values are the two specification names and values of the first request that opened
  // the group.
  Json names, values;
  Json answer;  // null until a getEquilibrium succeeded
  Json properties = Json::object();
};

// The case's data: the last reply of each thing asked, in its section.
class Data {
 public:
  // n_ is the record's compound count, which value_form and pair_form need to lay out matrices.
  Data(const Record& r) : r_(r), n_(static_cast<std::size_t>(r.n)) {}

  // Only successful exchanges are taken, and each later reply to the same thing replaces the
  // earlier one, so every section ends with the last reply.
  void take(const Exchange& e) {
    const Json& f = e.fields;
    const bool ok = e.status == 0;
    switch (e.code) {
      case kFeedProperty:
        // Feeds are keyed by their number written as text, since a JSON object's keys are texts.
        if (ok) feeds_[std::to_string(at(f, N::feed_number).get<std::int32_t>())][at(f, N::property_name).get<std::string>()] = value_form(e.reply, n_);
        break;
      case kSetProduct:
        // Keeps the highest product number that a setProduct succeeded with, which products() uses
        // when no product count was asked for.
        if (ok) most_product_ = std::max(most_product_, at(f, N::product_number).get<std::int32_t>());
        break;
      case kGetParameter:
        if (ok) parameter(at(f, N::parameter_name).get<std::string>(), e.reply["value type"].get<std::int32_t>(), e.reply.value("value", Json()));
        break;
      case kSetParameter:
        if (ok) parameter(at(f, N::parameter_name).get<std::string>(), at(f, N::value_type).get<std::int32_t>(), f.value(field_name(N::value), Json()));
        break;
      case kCompoundConstant:
        // Constant replies of value kind 0 keep their numbers and kind 1 their texts; a reply of
        // any other kind is not taken.
        if (ok && e.reply["value kind"] == 0) constants_[at(f, N::constant_name).get<std::string>()] = e.reply["values"];
        if (ok && e.reply["value kind"] == 1) constants_[at(f, N::constant_name).get<std::string>()] = e.reply["texts"];
        break;
      case kTDependentProperty:
      case kPDependentProperty: {
        const Json& x = at(f, e.code == kTDependentProperty ? N::temperature : N::pressure);
        auto& curves = e.code == kTDependentProperty ? t_dependent_ : p_dependent_;
        // A point whose temperature or pressure was null in the record (not finite) is skipped;
        // the others are keyed by number in a sorted map, so each curve comes out with increasing
        // points.
        if (ok && x.is_number()) curves[at(f, N::property_name).get<std::string>()][x.get<double>()] = e.reply["values"];
        break;
      }
      case kSinglePhaseProperty:
        if (ok) single_[at(f, N::property_name).get<std::string>()][at(f, N::phase_label).get<std::string>()] = value_form(e.reply, n_);
        break;
      case kTwoPhaseProperty:
        if (ok)
          two_[at(f, N::property_name).get<std::string>()][at(f, N::first_phase_label).get<std::string>()]
              [at(f, N::second_phase_label).get<std::string>()] = pair_form(e.reply, n_);
        break;
      case kUnitOfMeasure:
        if (ok) units_[at(f, N::property_name).get<std::string>()] = e.reply["unit"];
        break;
      case kUnitOperationName:
        if (ok) unit_["name"] = e.reply["name"];
        break;
      case kNumberOfFeeds:
        if (ok) unit_["feeds"] = e.reply["count"];
        break;
      case kNumberOfProducts:
        if (ok) products_ = e.reply["count"].get<std::int32_t>();
        break;
      case kFeedEquilibrium:
        if (ok) feed_equilibrium_[std::to_string(at(f, N::feed_number).get<std::int32_t>())] = equilibrium_form(e.reply);
        break;
      case kEquilibrium:
      case kEquilibriumProperty: {
        // Equilibrium replies and equilibrium properties are filed under the group of
        // specifications they were asked with; a request whose specification values are not finite
        // has no group and is skipped.
        EquilibriumGroup* g = group(f);
        if (!ok || !g) break;
        if (e.code == kEquilibrium) g->answer = equilibrium_form(e.reply);
        else g->properties[at(f, N::property_name).get<std::string>()] = e.reply["value"];
        break;
      }
      default: break;  // reports and log messages need no answer from the case
    }
  }

  // The number of products: the count the simulator gave, else the highest product that it let the
  // script set.
  std::optional<std::int32_t> products() const {
    // Prefers the count the simulator gave; 0 from the highest product set means none was set,
    // which gives no count.
    if (products_) return products_;
    if (most_product_ > 0) return most_product_;
    return std::nullopt;
  }
  // A parameter's value type in the case; none when the case does not have it.
  std::optional<std::int32_t> parameter_type(const std::string& name) const {
    auto it = parameter_types_.find(name);
    return it == parameter_types_.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
  }

  // The sections, in the case file's order, into doc.
  void put(Json& doc) const {
    // A copy is made so that the product count can be added to the unit section without changing
    // unit_; an empty unit section is left out.
    Json unit = unit_;
    if (products()) unit["products"] = *products();
    if (!unit.empty()) doc["unit"] = unit;
    // The compound count is always written, as the record is known to give it before make_case
    // gets here.
    doc["compounds"] = r_.n;
    if (!feeds_.empty()) doc["feeds"] = feeds_;
    if (!constants_.empty()) doc["constants"] = constants_;
    if (!t_dependent_.empty()) doc["temperature dependent"] = curves(t_dependent_);
    if (!p_dependent_.empty()) doc["pressure dependent"] = curves(p_dependent_);
    if (!single_.empty()) doc["single phase"] = single_;
    if (!two_.empty()) doc["two phase"] = two_;
    if (!units_.empty()) doc["units"] = units_;
    if (!feed_equilibrium_.empty()) doc["feed equilibrium"] = feed_equilibrium_;
    Json entries = Json::array();
    for (const EquilibriumGroup& g : groups_) {
      Json entry{{"specifications", g.names}, {"values", g.values}};
      // A group only ever asked for properties has no answer, and is written with its
      // specifications and properties only.
      if (!g.answer.is_null()) {
        entry["phases"] = g.answer["phases"];
        entry["state"] = g.answer["state"];
      }
      if (!g.properties.empty()) entry["properties"] = g.properties;
      entries.push_back(std::move(entry));
    }
    if (!entries.empty()) doc["equilibrium"] = entries;
    if (!parameters_.empty()) doc["parameters"] = parameters_;
  }

 private:
  // A parameter's value before the script changed it: the first one read, or else the first one
  // written (the record does not hold what it was before).
  void parameter(const std::string& name, std::int32_t type, const Json& value) {
    // The first value is kept and any later read or write is ignored; a non-finite value (null) of
    // a known type is also passed over, so that a later finite one can still give the parameter
    // its value.
    if (parameter_types_.count(name) || (value.is_null() && type >= kReal && type <= kText)) return;
    parameter_types_[name] = type;
    parameters_[name] = parameter_form(type, value);
  }

  EquilibriumGroup* group(const Json& f) {
    // The two specification names and values, as kSpecificationNames and kSpecificationValues list
    // their fields, make up the group's key.
    Json names = Json::array({at(f, kSpecificationNames[0]), at(f, kSpecificationNames[1])});
    Json values = Json::array({at(f, kSpecificationValues[0]), at(f, kSpecificationValues[1])});
    if (holds_null(values)) return nullptr;
    // A group matches when its names are equal in order and both values are close; otherwise a new
    // group is appended, so groups keep the order of their first request.
    for (EquilibriumGroup& g : groups_)
      if (g.names == names && close(g.values[0].get<double>(), values[0].get<double>()) &&
          close(g.values[1].get<double>(), values[1].get<double>()))
        return &g;
    // The pointer returned points into groups_ and is used by take before any other group can be
    // added.
    groups_.push_back(EquilibriumGroup{names, values, Json(), Json::object()});
    return &groups_.back();
  }

  // Each property becomes an "at" list of its points in increasing order and a "values" list with
  // one row per point, in the same order.
  static Json curves(const std::map<std::string, std::map<double, Json>>& by_property) {
    Json out = Json::object();
    for (const auto& [property, points] : by_property) {
      Json at = Json::array(), values = Json::array();
      for (const auto& [x, row] : points) {
        at.push_back(x);
        values.push_back(row);
      }
      out[property] = Json{{"at", at}, {"values", values}};
    }
    return out;
  }

  const Record& r_;
  std::size_t n_;
  Json unit_ = Json::object();
  std::optional<std::int32_t> products_;
  std::int32_t most_product_ = 0;
  Json feeds_ = Json::object(), constants_ = Json::object(), single_ = Json::object(), two_ = Json::object(),
       units_ = Json::object(), feed_equilibrium_ = Json::object(), parameters_ = Json::object();
  std::map<std::string, std::map<double, Json>> t_dependent_, p_dependent_;
  std::vector<EquilibriumGroup> groups_;
  std::map<std::string, std::int32_t> parameter_types_;
};

// Injections: for each distinct request (its code and all its fields), the answers that the case's
// data does not give, from its first on, in order. A request whose every answer is injected keeps
// its last one for any later request of the same kind.
class Injections {
 public:
  // Exchanges that are unusable or hold a null field are not indexed, so cover() refuses them; the
  // others are grouped by their request key, and position_ records each one's place in its group.
  explicit Injections(const Record& r) : r_(r) {
    for (std::size_t i = 0; i < r.exchanges.size(); ++i) {
      const Exchange& e = r.exchanges[i];
      if (e.unusable.empty() && !holds_null(e.fields)) {
        std::vector<std::size_t>& list = by_request_[key(e)];
        position_[i] = list.size();
        list.push_back(i);
      }
    }
  }

  // Covers exchange i and the earlier ones of its request; false when it cannot be injected or
  // was covered already.
  bool cover(std::size_t i) {
    // Example: a request seen as exchanges 3, 7 and 9; covering 7 sets its count to 2, covering 3
    // and 7 both, and a later cover(3) returns false.
    auto p = position_.find(i);
    if (p == position_.end()) return false;
    std::size_t& covered = covered_[key(r_.exchanges[i])];
    if (p->second < covered) return false;
    covered = p->second + 1;
    return true;
  }

  Json list() const {
    std::vector<std::pair<std::size_t, Json>> runs;  // by the first exchange each answers
    for (const auto& [k, covered] : covered_) {
      const std::vector<std::size_t>& all = by_request_.at(k);
      // The covered answers of each request are split into runs of equal answers, each run
      // becoming one injection with its length as "times"; the run that reaches the request's last
      // exchange leaves "times" out, so that it also answers every later request.
      for (std::size_t start = 0; start < covered;) {
        std::size_t end = start + 1;
        while (end < covered && same_answer(r_.exchanges[all[end]], r_.exchanges[all[start]])) ++end;
        runs.emplace_back(all[start], injection(r_.exchanges[all[start]], end - start, end == all.size()));
        start = end;
      }
    }
    // Sorting by the first exchange of each run keeps the injections in the order the record met
    // them, whatever the order of the request keys.
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json out = Json::array();
    for (auto& run : runs) out.push_back(std::move(run.second));
    return out;
  }

 private:
  // The code followed by the dumped fields, so that two exchanges share a key only when they have
  // the same code and the same fields.
  static std::string key(const Exchange& e) { return std::to_string(e.code) + dump(e.fields); }
  static bool same_answer(const Exchange& a, const Exchange& b) {
    return a.status == b.status && a.error == b.error && same(a.reply, b.reply);
  }
  // A successful answer is injected as its reply, a failed one as its status and text.
  static Json injection(const Exchange& e, std::size_t times, bool last) {
    Json out{{"request", request_name(e.code)}};
    if (!e.fields.empty()) out["fields"] = e.fields;
    if (e.status == 0) {
      out["reply"] = e.reply;
    } else {
      out["status"] = e.status;
      out["text"] = e.error;
    }
    if (!last) out["times"] = times;
    return out;
  }

  const Record& r_;
  std::map<std::string, std::vector<std::size_t>> by_request_;
  std::map<std::size_t, std::size_t> position_;  // exchange -> its place among its request's
  std::map<std::string, std::size_t> covered_;   // request -> how many of its answers are injected
};

// The bytes a mailbox needs for the record's requests and replies; at least the default.
std::size_t mailbox_size(const Record& r) {
  // Each usable exchange counts with its encoded request and with its reply: the error text plus 4
  // bytes and one byte after it for a failure, or the prepared payload plus 4 for a success; the
  // result is never below the default.
  std::size_t most = kDefaultMailbox;
  for (const Exchange& e : r.exchanges) {
    if (!e.unusable.empty()) continue;
    most = std::max(most, encode(e).size());
    if (e.status != 0) most = std::max(most, 4 + e.error.size() + 1);
    else most = std::max(most, 4 + prepare_reply(e.code, e.reply).payload.size());
  }
  return most;
}

// The expectations: what the script sent and the simulator accepted, last of each.
class Expect {
 public:
  // notes is shared with the caller, and every expectation left out is explained there.
  Expect(const Record& r, const CaseMaking& how, std::vector<std::string>& notes)
      : r_(r), how_(how), notes_(notes) {}

  Json make(const Data& data) {
    std::map<std::int32_t, const Exchange*> products;
    std::map<std::string, const Exchange*> parameters;
    const Exchange* report = nullptr;
    std::vector<std::string> log;
    bool failed = false;
    for (const Exchange& e : r_.exchanges) {
      // Any failed exchange, usable or not, means the case cannot expect that no request failed.
      failed = failed || e.status != 0;
      // Only successful, usable exchanges give expectations; later ones replace earlier ones, so
      // each product and parameter keeps the last value written, and the last report is kept.
      if (e.status != 0 || !e.unusable.empty()) continue;
      if (e.code == kSetProduct) products[at(e.fields, N::product_number).get<std::int32_t>()] = &e;
      if (e.code == kSetParameter) parameters[at(e.fields, N::parameter_name).get<std::string>()] = &e;
      if (e.code == kReport) report = &e;
      const std::string* message = e.code == kLogMessage ? &at(e.fields, N::message).get_ref<const std::string&>() : nullptr;
      // Log messages are kept once each, in the order they first appeared.
      if (message && std::find(log.begin(), log.end(), *message) == log.end()) log.push_back(*message);
    }
    Json out = Json::object();
    Json p = Json::object();
    for (const auto& [number, e] : products) product(p, number, *e, data.products());
    if (!p.empty()) out["products"] = p;
    Json w = Json::object();
    for (const auto& [name, e] : parameters) parameter(w, name, *e, data.parameter_type(name));
    if (!w.empty()) out["parameters"] = w;
    if (report) {
      Json rep{{"text", at(report->fields, N::report_text)}};
      if (!at(report->fields, N::report_lines).is_null()) rep["lines"] = at(report->fields, N::report_lines);
      out["report"] = rep;
    }
    // With more than 16 distinct messages only the first 8 and the last 8 are kept: of 20
    // messages, those at places 8 to 11 are dropped.
    if (log.size() > 2 * kLogEnds) {
      notes_.push_back(r_.file + ": expect.log: of " + std::to_string(log.size()) +
                       " distinct log messages the case expects the first " + std::to_string(kLogEnds) +
                       " and the last " + std::to_string(kLogEnds));
      log.erase(log.begin() + kLogEnds, log.end() - kLogEnds);
    }
    if (!log.empty()) out["log"] = log;
    if (!failed) out["no failed requests"] = true;
    return out;
  }

 private:
  // A number, or a list of them, expected exactly or within the tolerances given.
  Json numbers(const Json& value) const {
    // Without a tolerance in the options the value is expected exactly, written bare; otherwise it
    // is wrapped with the abs and rel that were given.
    if (!how_.abs && !how_.rel) return value;
    Json out{{"value", value}};
    if (how_.abs) out["abs"] = *how_.abs;
    if (how_.rel) out["rel"] = *how_.rel;
    return out;
  }

  void product(Json& out, std::int32_t number, const Exchange& e, std::optional<std::int32_t> count) {
    const Json& f = e.fields;
    // A product is expected only when the product count is known and its number lies from 1 to
    // that count.
    if (!count || number < 1 || number > *count) {
      notes_.push_back(where(r_, e) + ": not expected: product " + std::to_string(number) +
                       " lies outside the unit operation's products");
      return;
    }
    Json p = Json::object();
    auto put = [&](const char* what, const Json& value, auto&& into) {
      // holds_null finds the null that stands for a non-finite number, in a single value or in a
      // list, and such a field is noted rather than expected.
      if (holds_null(value))
        notes_.push_back(where(r_, e) + ": not expected: " + what + " holds a number that is not finite");
      else
        into(numbers(value));
    };
    put("the amount", at(f, N::amount), [&](Json v) { p["amount"] = std::move(v); });
    put("the composition", at(f, N::composition), [&](Json v) { p["composition"] = std::move(v); });
    Json specifications = Json::object();
    for (int i = 0; i < 2; ++i) {
      const std::string& name = at(f, kSpecificationNames[i]).get_ref<const std::string&>();
      // A name is skipped only once a value was stored under it, so when the first of two values
      // with one name is not finite, the second is used.
      if (specifications.contains(name)) continue;  // the first of two with one name is the one checked
      put("a specification", at(f, kSpecificationValues[i]), [&](Json v) { specifications[name] = std::move(v); });
    }
    if (!specifications.empty()) p["specifications"] = specifications;
    if (!p.empty()) out[std::to_string(number)] = p;
  }

  void parameter(Json& out, const std::string& name, const Exchange& e, std::optional<std::int32_t> type) {
    std::int32_t written = at(e.fields, N::value_type).get<std::int32_t>();
    const Json value = e.fields.value(field_name(N::value), Json());
    // The written type must be the one Data gave the parameter, from its first read or write, and
    // must be one of the four known types; otherwise the value is noted and not expected.
    if (!type || *type != written || written < kReal || written > kText) {
      notes_.push_back(where(r_, e) + ": not expected: parameter '" + name +
                       "' was written with another value type than the case gives it");
    } else if (value.is_null()) {
      notes_.push_back(where(r_, e) + ": not expected: parameter '" + name + "' was written with a number that is not finite");
    } else {
      // Reals get the tolerances; booleans become true or false; integers and texts are expected
      // as written.
      out[name] = written == kReal ? numbers(value) : written == kBoolean ? Json(value.get<std::int64_t>() != 0) : value;
    }
  }

  const Record& r_;
  const CaseMaking& how_;
  std::vector<std::string>& notes_;
};

// The document, its sections in the case file's order.
Json document(const CaseMaking& how, const Data& data, const Json& inject, const Json& expect, std::size_t mailbox) {
  // The script comes first, then the data sections, the injections and the expectations, as the
  // case file orders them.
  Json doc = Json::object();
  if (how.script) doc["script"] = *how.script;
  data.put(doc);
  if (!inject.empty()) doc["inject"] = inject;
  if (!expect.empty()) doc["expect"] = expect;
  // The mailbox size is written only when it exceeds the size a case has by default.
  if (mailbox > kDefaultMailbox) doc["mailbox"] = mailbox;
  return doc;
}

// Going through text and parse_case makes the replay meet the document exactly as a loaded case
// file would, and a document that parse_case refuses throws its CaseError.
Case parsed(const Json& doc, const Record& r) { return parse_case(doc.dump(), r.file); }

// One line of JSON with a space after each comma and colon.
void flat(std::string& out, const Json& v) {
  if (v.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it, first = false) {
      out += first ? "" : ", ";
      out += dump(it.key()) + ": ";
      flat(out, it.value());
    }
    out += '}';
  } else if (v.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      out += i ? ", " : "";
      flat(out, v[i]);
    }
    out += ']';
  } else {
    out += dump(v);
  }
}

// Values that fit within 100 columns from their indent stay on one line, as do scalars and empty
// values; larger lists and objects put each entry on its own line, indented two more.
void pretty(std::string& out, const Json& v, std::size_t indent) {
  constexpr std::size_t kWidth = 100;
  std::string one;
  flat(one, v);
  // A list of numbers stays on one line, however long: a composition, a row.
  bool numbers = v.is_array();
  // This holds only for a list whose every entry is a number; an empty list also passes, and it is
  // written on one line anyway.
  for (const Json& x : v) numbers = numbers && x.is_number();
  if (!v.is_structured() || v.empty() || indent + one.size() <= kWidth || numbers) {
    out += one;
    return;
  }
  out += v.is_object() ? "{\n" : "[\n";
  std::size_t i = 0;
  for (auto it = v.begin(); it != v.end(); ++it, ++i) {
    out.append(indent + 2, ' ');
    if (v.is_object()) out += dump(it.key()) + ": ";
    pretty(out, it.value(), indent + 2);
    out += i + 1 < v.size() ? ",\n" : "\n";
  }
  out.append(indent, ' ');
  out += v.is_object() ? "}" : "]";
}

}  // namespace

std::vector<std::size_t> replay_differences(const Case& c, const Record& r) {
  // Each usable exchange is put to a responder built from the case, in its order in the record, so
  // answers that depend on earlier requests are replayed as they happened.
  Responder responder(c, "", true);
  std::vector<unsigned char> buffer(c.mailbox);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < r.exchanges.size(); ++i) {
    const Exchange& e = r.exchanges[i];
    if (!e.unusable.empty()) continue;
    std::vector<unsigned char> bytes = encode(e);
    Request request;
    std::string error;
    // A request that does not decode as the host decodes the mailbox counts as a difference.
    if (!decode_request(Mailbox{bytes.data(), bytes.size()}, r.n, request, error)) {
      out.push_back(i);
      continue;
    }
    // The report's lines are given to the request from the record's fields, and marked present
    // even when the record holds null for them.
    if (e.code == kReport) {
      request.has_report_lines = true;
      if (!at(e.fields, N::report_lines).is_null())
        request.report_lines = at(e.fields, N::report_lines).get<std::vector<std::string>>();
    }
    if (!answered_as_recorded(responder.answer(request), e, buffer, r.n)) out.push_back(i);
  }
  return out;
}

MadeCase make_case(const Record& r, const CaseMaking& how) {
  // Both faults are thrown before any work is done, since a case needs at least one request and
  // the compound count to encode them.
  if (r.exchanges.empty()) throw RecordError(r.file + ": the record holds no request: nothing to make a case of");
  if (!r.n_known)
    throw RecordError(r.file + ": no value of the record shows the compound count: give it with --compounds N");
  MadeCase made;
  for (const Exchange& e : r.exchanges)
    if (!e.unusable.empty()) made.notes.push_back(where(r, e) + ": left out: " + e.unusable);
  Data data(r);
  for (const Exchange& e : r.exchanges)
    if (e.unusable.empty()) data.take(e);
  // Expectations are made before injections, from the data's products and parameter types.
  Json expect = Expect(r, how, made.notes).make(data);
  const std::size_t mailbox = mailbox_size(r);
  if (mailbox > kLargestMailbox)
    throw RecordError(r.file + ": the record's requests and replies need a mailbox of " + std::to_string(mailbox) +
                      " bytes, more than a case can have (" + std::to_string(kLargestMailbox) + ")");
  // Replay, and inject what the data does not answer as recorded, until every answer is the
  // recorded one or nothing more can be injected. Each round injects more, so this ends.
  Injections injections(r);
  std::vector<std::size_t> differences;
  for (;;) {
    made.doc = document(how, data, injections.list(), expect, mailbox);
    differences = replay_differences(parsed(made.doc, r), r);
    bool more = false;
    // cover is called for every difference, before the ||, so that one round covers them all; the
    // loop stops when no difference could be covered anew.
    for (std::size_t i : differences) more = injections.cover(i) || more;
    if (!more) break;
  }
  for (std::size_t i : differences) {
    const Exchange& e = r.exchanges[i];
    // A remaining difference is either a request holding a non-finite number, which the index of
    // injections leaves out, or one whose answer the case gives otherwise.
    made.notes.push_back(where(r, e) + ": answered otherwise than recorded: " +
                         (holds_null(e.fields) ? "it holds a number that is not finite (null in the record), which no "
                                                 "injection can pick out"
                                               : "the case cannot give its answer"));
  }
  return made;
}

// The pretty text ends with a newline.
std::string case_text(const Json& doc) {
  std::string out;
  pretty(out, doc, 0);
  return out + "\n";
}

}  // namespace qm::host
