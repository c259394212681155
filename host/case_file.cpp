#include "host/case_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "channel/catalogue.h"
#include "host/reply.h"

namespace qm::host {

namespace {

constexpr std::size_t kSmallestMailbox = 4096;

// A place in the document: the value and its path, for messages.
class Node {
 public:
  Node(const Json& value, std::string path, const std::string& file) : v_(value), path_(std::move(path)), file_(file) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw CaseError(file_ + ": " + (path_.empty() ? "top level" : path_) + ": " + what);
  }
  const Json& json() const { return v_; }

  // Checks that this is an object whose keys are all in allowed (all keys when allowed is empty).
  void object(std::initializer_list<const char*> allowed = {}) const {
    if (!v_.is_object()) fail("expected an object {...}, got " + kind());
    if (allowed.size() == 0) return;
    for (auto it = v_.begin(); it != v_.end(); ++it) {
      bool known = false;
      for (const char* key : allowed) known = known || it.key() == key;
      if (!known) {
        std::string list;
        for (const char* key : allowed) list += std::string(list.empty() ? "" : ", ") + "\"" + key + "\"";
        fail("unknown key \"" + it.key() + "\" (expected one of " + list + ")");
      }
    }
  }
  bool has(const char* key) const { return v_.is_object() && v_.contains(key); }
  Node operator[](const std::string& key) const {
    auto it = v_.find(key);
    if (it == v_.end()) fail("missing \"" + key + "\"");
    return Node(*it, path_ + step(key), file_);
  }
  Node at(std::size_t i) const { return Node(v_[i], path_ + "[" + std::to_string(i) + "]", file_); }
  // The members of an object, each with its path.
  template <class F>
  void each(F f) const {
    object();
    for (auto it = v_.begin(); it != v_.end(); ++it) f(it.key(), Node(it.value(), path_ + step(it.key()), file_));
  }
  std::size_t size() const { return v_.size(); }

  double number() const {
    if (!v_.is_number()) fail("expected a number, got " + kind());
    return v_.get<double>();
  }
  std::int32_t integer() const {
    if (!v_.is_number_integer() || v_.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
        v_.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
      fail("expected an integer, got " + kind());
    return v_.get<std::int32_t>();
  }
  std::string text() const {
    if (!v_.is_string()) fail("expected a text, got " + kind());
    return v_.get<std::string>();
  }
  void array() const {
    if (!v_.is_array()) fail("expected a list [...], got " + kind());
  }
  std::vector<double> numbers(std::size_t count, const char* what) const {
    if (!v_.is_array() || v_.size() != count || !all_numbers())
      fail("expected a list of " + std::to_string(count) + " numbers (" + what + "), got " + describe());
    return v_.get<std::vector<double>>();
  }
  bool all_numbers() const {
    for (const Json& x : v_)
      if (!x.is_number()) return false;
    return true;
  }
  bool is_matrix(std::size_t n) const {
    if (!v_.is_array() || v_.size() != n || n == 0) return false;
    for (const Json& row : v_)
      if (!row.is_array() || row.size() != n) return false;
    return true;
  }
  // An n x n matrix given by rows, as sent: column-major.
  std::vector<double> matrix(std::size_t n) const {
    if (!v_.is_array() || v_.size() != n)
      fail("expected a list of " + std::to_string(n) + " lists of " + std::to_string(n) + " numbers, got " + describe());
    std::vector<double> out(n * n);
    for (std::size_t i = 0; i < n; ++i) {
      Node row = at(i);
      std::vector<double> values = row.numbers(n, "a row of the matrix");
      for (std::size_t j = 0; j < n; ++j) out[j * n + i] = values[j];
    }
    return out;
  }
  std::string kind() const {
    switch (v_.type()) {
      case Json::value_t::null: return "null";
      case Json::value_t::object: return "an object";
      case Json::value_t::array: return "a list";
      case Json::value_t::string: return "a text";
      case Json::value_t::boolean: return "a boolean";
      default: return "a number";
    }
  }
  std::string describe() const {
    return v_.is_array() ? "a list of " + std::to_string(v_.size()) : kind();
  }

 private:
  std::string step(const std::string& key) const {
    bool plain = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0]));
    for (char c : key) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!plain) return "[" + Json(key).dump() + "]";
    return path_.empty() ? key : "." + key;
  }

  const Json& v_;
  std::string path_;
  const std::string& file_;
};

std::int32_t number_key(const Node& where, const std::string& key, const char* what) {
  char* end = nullptr;
  long value = std::strtol(key.c_str(), &end, 10);
  if (key.empty() || *end != 0 || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    where.fail(std::string("\"") + key + "\" is not a " + what + " (expected an integer such as \"1\")");
  return static_cast<std::int32_t>(value);
}

PropertyAnswer value(const Node& v, std::size_t n) {
  const Json& j = v.json();
  if (j.is_number()) return PropertyAnswer{0, {j.get<double>()}, {}, {}};
  if (j.is_array() && j.size() == n && v.all_numbers()) return PropertyAnswer{1, j.get<std::vector<double>>(), {}, {}};
  if (v.is_matrix(n)) return PropertyAnswer{2, v.matrix(n), {}, {}};
  if (j.is_object() && j.contains("shape")) {
    v.object({"shape", "values"});
    PropertyAnswer s;
    s.code = v["shape"].integer();
    s.values = v["values"].numbers(block_size(block_of(s.code), static_cast<std::int32_t>(n)), "the reals of this shape code");
    return s;
  }
  v.fail("expected a number, a list of " + std::to_string(n) + " numbers, a list of " + std::to_string(n) +
         " lists of " + std::to_string(n) + " numbers, or {\"shape\", \"values\"}; got " + v.describe());
}

PropertyAnswer pair_value(const Node& v, std::size_t n) {
  const Json& j = v.json();
  if (j.is_object() && j.contains("order")) {
    v.object({"order", "values"});
    PropertyAnswer s;
    s.code = v["order"].integer();
    v["values"].array();
    if (!v["values"].all_numbers()) v["values"].fail("expected a list of numbers");
    s.values = v["values"].json().get<std::vector<double>>();
    return s;
  }
  if (j.is_object()) {
    v.object({"first", "second"});
    Node first = v["first"], second = v["second"];
    if (first.is_matrix(n)) return PropertyAnswer{4, first.matrix(n), second.matrix(n), {}};
    return PropertyAnswer{3, first.numbers(n, "one per compound"), second.numbers(n, "one per compound"), {}};
  }
  PropertyAnswer s = value(v, n);
  return s;
}

// A property answer with its mailbox form for the request code that asks for it.
PropertyAnswer with_reply(PropertyAnswer s, std::int32_t code) {
  s.reply = prepare_reply(code, code == kTwoPhaseProperty ? two_phase_reply(s) : shaped_reply(s));
  return s;
}

Curve curve(const Node& v, std::size_t n) {
  if (v.json().is_array()) return Curve{{}, {v.numbers(n, "one per compound")}};
  if (!v.json().is_object())
    v.fail("expected a list of " + std::to_string(n) + " numbers or a table {\"at\", \"values\"}, got " + v.describe());
  v.object({"at", "values"});
  Node at = v["at"], values = v["values"];
  at.array();
  if (at.size() == 0) at.fail("expected at least one point");
  Curve c;
  c.at = at.numbers(at.size(), "the points of the table");
  for (std::size_t i = 1; i < c.at.size(); ++i)
    if (!(c.at[i] > c.at[i - 1])) at.at(i).fail("the points must increase");
  values.array();
  if (values.size() != c.at.size())
    values.fail("expected one list of values per point (" + std::to_string(c.at.size()) + "), got " +
                values.describe());
  for (std::size_t i = 0; i < values.size(); ++i) c.values.push_back(values.at(i).numbers(n, "one per compound"));
  return c;
}

EquilibriumAnswer equilibrium(const Node& v, const Case& c, std::size_t n) {
  EquilibriumAnswer e;
  Node phases = v["phases"];
  phases.array();
  for (std::size_t i = 0; i < phases.size(); ++i) {
    Node p = phases.at(i);
    p.object({"phase", "value", "composition"});
    PhaseAnswer a;
    Node phase = p["phase"];
    if (phase.json().is_string()) {
      std::string label = phase.text();
      std::size_t k = 0;
      while (k < c.phases.size() && c.phases[k] != label) ++k;
      if (k == c.phases.size()) phase.fail("\"" + label + "\" is not one of the case's \"phases\"");
      a.index = static_cast<std::int32_t>(k + 1);
    } else if (phase.json().is_number_integer()) {
      a.index = phase.integer();
    } else {
      phase.fail("expected a phase label or a position, got " + phase.kind());
    }
    a.value = p["value"].number();
    a.composition = p["composition"].numbers(n, "one per compound");
    e.phases.push_back(std::move(a));
  }
  std::vector<double> state = v["state"].numbers(2, "the two scalars of the equilibrium state");
  e.state[0] = state[0];
  e.state[1] = state[1];
  e.reply = prepare_reply(kEquilibrium, equilibrium_reply(e));
  return e;
}

CaseParameter parameter(const Node& v) {
  const Json& j = v.json();
  CaseParameter p;
  if (j.is_boolean()) {
    p.type = kBoolean;
    p.integer = j.get<bool>();
  } else if (j.is_number()) {
    p.type = kReal;
    p.real = j.get<double>();
  } else if (j.is_string()) {
    p.type = kText;
    p.text = j.get<std::string>();
  } else if (j.is_object()) {
    v.object({"type", "value"});
    Node type = v["type"];
    if (type.json().is_number_integer()) {
      p.type = type.integer();
      if (p.type >= kReal && p.type <= kText) type.fail("give a type from 0 to 3 by its name");
      if (v.has("value")) v["value"].fail("a raw value type has no value");
      return p;
    }
    std::string name = type.text();
    Node value = v["value"];
    if (name == "real") {
      p.type = kReal;
      p.real = value.number();
    } else if (name == "integer") {
      p.type = kInteger;
      p.integer = value.integer();
    } else if (name == "boolean") {
      p.type = kBoolean;
      if (!value.json().is_boolean()) value.fail("expected true or false, got " + value.kind());
      p.integer = value.json().get<bool>();
    } else if (name == "text") {
      p.type = kText;
      p.text = value.text();
    } else {
      type.fail("expected \"real\", \"integer\", \"boolean\" or \"text\", got \"" + name + "\"");
    }
  } else {
    v.fail("expected a number, true/false, a text or {\"type\", \"value\"}, got " + v.kind());
  }
  return p;
}

Match match(const Node& v) {
  Match m;
  Node request = v["request"];
  m.code = code_of(request.json());
  if (m.code == 0) request.fail("expected a request code from 1 to " + std::to_string(kLastCode) +
                             " or a request name such as \"feed property\"");
  if (v.has("fields")) {
    v["fields"].object();
    m.fields = v["fields"].json();
  }
  return m;
}

Injection injection(const Node& v) {
  v.object({"request", "fields", "status", "text", "delay", "times"});
  Injection i;
  i.match = match(v);
  if (v.has("text")) {
    i.text = v["text"].text();
    i.status = 1;
  }
  if (v.has("status")) {
    i.status = v["status"].integer();
    if (i.status == 0) v["status"].fail("an injected status must be non-zero");
  }
  if (v.has("delay")) {
    i.delay = v["delay"].number();
    if (!(i.delay >= 0)) v["delay"].fail("expected a number of seconds, 0 or more");
  }
  if (v.has("times")) {
    i.times = v["times"].integer();
    if (i.times < 1) v["times"].fail("expected 1 or more");
  }
  if (i.status == 0 && i.delay == 0) v.fail("an injection needs \"status\", \"text\" or \"delay\"");
  return i;
}

Expected expected(const Node& v, std::size_t mailbox) {
  v.object({"request", "fields", "reply", "status", "text"});
  Expected e;
  e.match = match(v);
  if (v.has("status") || v.has("text")) {
    if (v.has("reply")) v.fail("give either \"reply\" or \"status\" and \"text\", not both");
    e.status = v.has("status") ? v["status"].integer() : 1;
    if (e.status == 0) v["status"].fail("an error status must be non-zero");
    if (v.has("text")) e.text = v["text"].text();
    return e;
  }
  e.reply = v.has("reply") ? v["reply"].json() : Json::object();
  e.prepared = prepare_reply(e.match.code, e.reply);
  std::vector<unsigned char> scratch(mailbox);
  std::string error;
  if (!write_reply(Mailbox{scratch.data(), scratch.size()}, Reply::of(e.prepared), error))
    (v.has("reply") ? v["reply"] : v).fail("not a reply to request " + std::to_string(e.match.code) + " (" +
                                           request_name(e.match.code) + "): " + error);
  return e;
}

ExpectedNumbers expected_numbers(const Node& v, std::size_t count, const char* what) {
  v.object({"value", "abs", "rel"});
  ExpectedNumbers e;
  Node value = v["value"];
  if (count == 1 && !value.json().is_array()) e.values = {value.number()};
  else e.values = value.numbers(count, what);
  if (!v.has("abs") && !v.has("rel")) v.fail("give a tolerance: \"abs\", \"rel\" or both");
  for (const char* key : {"abs", "rel"}) {
    if (!v.has(key)) continue;
    double t = v[key].number();
    if (!(t >= 0)) v[key].fail("expected a tolerance of 0 or more");
    (std::string(key) == "abs" ? e.abs : e.rel) = t;
  }
  return e;
}

Expectations expectations(const Node& v, const Case& c) {
  v.object({"products", "parameters", "log", "no failed requests"});
  Expectations e;
  if (v.has("products")) {
    Node products = v["products"];
    products.each([&](const std::string& key, const Node& p) {
      std::int32_t number = number_key(products, key, "product number");
      if (c.product_count && (number < 1 || number > *c.product_count))
        products.fail("product " + key + " does not exist: the unit operation has " +
                      std::to_string(*c.product_count) + " product(s)");
      if (number < 1) products.fail("product " + key + " does not exist: products are numbered from 1");
      p.object({"amount", "composition", "specifications"});
      ExpectedProduct& out = e.products[number];
      if (p.has("amount")) out.amount = expected_numbers(p["amount"], 1, "the amount");
      if (p.has("composition"))
        out.composition = expected_numbers(p["composition"], static_cast<std::size_t>(c.n), "one per compound");
      if (p.has("specifications"))
        p["specifications"].each([&](const std::string& name, const Node& x) {
          out.specifications[name] = expected_numbers(x, 1, "the value");
        });
    });
  }
  if (v.has("parameters")) {
    v["parameters"].each([&](const std::string& name, const Node& x) {
      auto it = c.parameters.find(name);
      if (it == c.parameters.end()) x.fail("\"" + name + "\" is not one of the case's \"parameters\"");
      const CaseParameter& p = it->second;
      ExpectedParameter out;
      out.value.type = p.type;
      switch (p.type) {
        case kReal: {
          ExpectedNumbers n = expected_numbers(x, 1, "the value");
          out.value.real = n.values[0];
          out.abs = n.abs;
          out.rel = n.rel;
          break;
        }
        case kInteger:
        case kBoolean:
        case kText: {
          x.object({"value"});
          CaseParameter given = parameter(x["value"]);
          if (p.type == kInteger && given.type == kReal && x["value"].json().is_number_integer()) {
            given.type = kInteger;
            given.integer = x["value"].integer();
          }
          if (given.type != p.type) x["value"].fail("the parameter is " + std::string(p.type == kInteger ? "an integer" : p.type == kBoolean ? "a boolean" : "a text") + ", got " + x["value"].kind());
          out.value = given;
          break;
        }
        default: x.fail("a parameter of a raw value type cannot be set");
      }
      e.parameters[name] = out;
    });
  }
  if (v.has("log")) {
    Node log = v["log"];
    log.array();
    for (std::size_t i = 0; i < log.size(); ++i) e.log.push_back(log.at(i).text());
  }
  if (v.has("no failed requests")) {
    Node flag = v["no failed requests"];
    if (!flag.json().is_boolean()) flag.fail("expected true or false, got " + flag.kind());
    e.no_failed_requests = flag.json().get<bool>();
  }
  return e;
}

}  // namespace

std::int32_t code_of(const Json& request) {
  if (request.is_number_integer()) {
    auto code = request.get<std::int64_t>();
    return code >= 1 && code <= kLastCode ? static_cast<std::int32_t>(code) : 0;
  }
  if (request.is_string())
    for (std::int32_t code = 1; code <= kLastCode; ++code)
      if (request.get_ref<const std::string&>() == request_name(code)) return code;
  return 0;
}

Json shaped_reply(const PropertyAnswer& value) { return Json{{"shape", value.code}, {"values", value.values}}; }

Json two_phase_reply(const PropertyAnswer& value) {
  Json out{{"order", value.code}, {"first", value.values}};
  if (!value.second.empty()) out["second"] = value.second;
  return out;
}

Json equilibrium_reply(const EquilibriumAnswer& answer) {
  Json phases = Json::array(), values = Json::array(), compositions = Json::array();
  for (const PhaseAnswer& p : answer.phases) {
    phases.push_back(p.index);
    values.push_back(p.value);
    compositions.push_back(p.composition);
  }
  return Json{{"phases", phases},
              {"values", values},
              {"compositions", compositions},
              {"state", Json::array({answer.state[0], answer.state[1]})}};
}

Case parse_case(const std::string& text, const std::string& file) {
  Json doc;
  try {
    doc = Json::parse(text, nullptr, true, true);
  } catch (const Json::parse_error& e) {
    throw CaseError(file + ": not a JSON document: " + e.what());
  }
  Case c;
  c.file = file;
  Node top(doc, "", c.file);
  top.object({"unit", "compounds", "phases", "feeds", "constants", "temperature dependent", "pressure dependent",
              "single phase", "two phase", "units", "feed equilibrium", "equilibrium", "parameters", "inject",
              "strict", "expect", "mailbox"});

  if (top.has("mailbox")) {
    std::int32_t size = top["mailbox"].integer();
    if (size < static_cast<std::int32_t>(kSmallestMailbox))
      top["mailbox"].fail("expected a size in bytes of at least " + std::to_string(kSmallestMailbox));
    c.mailbox = static_cast<std::size_t>(size);
  }

  Node compounds = top["compounds"];
  if (compounds.json().is_array()) {
    for (std::size_t i = 0; i < compounds.size(); ++i) c.compounds.push_back(compounds.at(i).text());
    c.n = static_cast<std::int32_t>(c.compounds.size());
  } else if (compounds.json().is_number_integer() && compounds.integer() >= 0) {
    c.n = compounds.integer();
  } else {
    compounds.fail("expected a list of compound names or a compound count, got " + compounds.kind());
  }
  auto n = static_cast<std::size_t>(c.n);

  if (top.has("phases")) {
    Node phases = top["phases"];
    phases.array();
    for (std::size_t i = 0; i < phases.size(); ++i) c.phases.push_back(phases.at(i).text());
  }

  if (top.has("unit")) {
    Node unit = top["unit"];
    unit.object({"name", "feeds", "products"});
    if (unit.has("name")) c.name = unit["name"].text();
    if (unit.has("feeds")) c.feed_count = unit["feeds"].integer();
    if (unit.has("products")) c.product_count = unit["products"].integer();
  }

  if (top.has("feeds")) {
    top["feeds"].each([&](const std::string& key, const Node& feed) {
      auto& properties = c.feeds[number_key(top["feeds"], key, "feed number")];
      feed.each([&](const std::string& property, const Node& v) {
        properties[property] = with_reply(value(v, n), kFeedProperty);
      });
    });
  }
  if (!c.feed_count && top.has("feeds")) c.feed_count = static_cast<std::int32_t>(c.feeds.size());

  if (top.has("constants")) {
    top["constants"].each([&](const std::string& name, const Node& v) {
      const Json& j = v.json();
      if (j.is_array() && j.size() == n && v.all_numbers()) {
        c.constants[name] = Json{{"value kind", 0}, {"values", j}};
      } else if (j.is_array() && j.size() == n && std::all_of(j.begin(), j.end(), [](const Json& x) { return x.is_string(); })) {
        c.constants[name] = Json{{"value kind", 1}, {"texts", j}};
      } else {
        v.fail("expected a list of " + std::to_string(n) + " numbers or " + std::to_string(n) +
               " texts (one per compound), got " + v.describe());
      }
      c.constant_replies[name] = prepare_reply(kCompoundConstant, c.constants[name]);
    });
  }

  if (top.has("temperature dependent"))
    top["temperature dependent"].each([&](const std::string& name, const Node& v) { c.t_dependent[name] = curve(v, n); });
  if (top.has("pressure dependent"))
    top["pressure dependent"].each([&](const std::string& name, const Node& v) { c.p_dependent[name] = curve(v, n); });

  if (top.has("single phase")) {
    top["single phase"].each([&](const std::string& property, const Node& phases) {
      phases.each([&](const std::string& phase, const Node& v) { c.single_phase[property][phase] = with_reply(value(v, n), kSinglePhaseProperty); });
    });
  }
  if (top.has("two phase")) {
    top["two phase"].each([&](const std::string& property, const Node& first) {
      first.each([&](const std::string& phase1, const Node& second) {
        second.each([&](const std::string& phase2, const Node& v) {
          c.two_phase[property][phase1][phase2] = with_reply(pair_value(v, n), kTwoPhaseProperty);
        });
      });
    });
  }

  if (top.has("units"))
    top["units"].each([&](const std::string& property, const Node& v) { c.units[property] = v.text(); });

  if (top.has("feed equilibrium")) {
    top["feed equilibrium"].each([&](const std::string& key, const Node& v) {
      v.object({"phases", "state"});
      c.feed_equilibrium[number_key(top["feed equilibrium"], key, "feed number")] = equilibrium(v, c, n);
    });
  }

  if (top.has("equilibrium")) {
    Node list = top["equilibrium"];
    list.array();
    for (std::size_t i = 0; i < list.size(); ++i) {
      Node v = list.at(i);
      v.object({"specifications", "values", "phases", "state", "properties"});
      EquilibriumEntry e;
      Node names = v["specifications"];
      if (!names.json().is_array() || names.size() != 2) names.fail("expected the two specification names");
      e.names[0] = names.at(0).text();
      e.names[1] = names.at(1).text();
      if (v.has("values")) e.values = v["values"].numbers(2, "the two specification values");
      if (v.has("phases") || v.has("state")) e.answer = equilibrium(v, c, n);
      if (v.has("properties"))
        v["properties"].each([&](const std::string& name, const Node& x) { e.properties[name] = x.number(); });
      c.equilibrium.push_back(std::move(e));
    }
  }

  if (top.has("parameters"))
    top["parameters"].each([&](const std::string& name, const Node& v) { c.parameters[name] = parameter(v); });

  if (top.has("inject")) {
    Node list = top["inject"];
    list.array();
    for (std::size_t i = 0; i < list.size(); ++i) c.inject.push_back(injection(list.at(i)));
  }

  if (top.has("strict")) {
    Node list = top["strict"];
    list.array();
    c.strict.emplace();
    for (std::size_t i = 0; i < list.size(); ++i) c.strict->push_back(expected(list.at(i), c.mailbox));
  }

  if (top.has("expect")) c.expect = expectations(top["expect"], c);
  return c;
}

Case load_case(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CaseError(path + ": cannot read the case file");
  std::ostringstream text;
  text << in.rdbuf();
  return parse_case(text.str(), path);
}

}  // namespace qm::host
