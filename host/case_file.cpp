/*
 * Reads a case file's JSON into a Case, checking every value and failing with a CaseError of the
 * form "file: path: message". Node pairs a JSON value with its path in the document, so every
 * check can name the exact place that is wrong. Each top-level key has a reader in kSections.
 * parse_case runs these readers in three passes: the mailbox first, then the compounds and phases,
 * then everything that depends on them. Replies are laid out into Prepared payloads while the file
 * is read, and each checked reply is measured against the mailbox size.
 */
#include "host/case_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "channel/catalogue.h"
#include "host/case_json.h"
#include "host/reply.h"
#include "record/reply.h"

namespace qm::host {

namespace {

// Mailbox sizes are in bytes; a "mailbox" below 4096 is refused.
constexpr std::size_t kSmallestMailbox = 4096;
// Far beyond a real unit operation's needs, and kept so that a case cannot make qmhost map, clear
// or wait for more than a machine can give.
constexpr std::size_t kLargestMailbox = std::size_t{256} << 20;
constexpr std::int32_t kMostCompounds = 10000;
constexpr std::int32_t kMostProducts = 10000;
constexpr int kLongestDelay = 86400;  // seconds: a day

// Keys that an object allows; empty: any key.
using Keys = std::vector<const char*>;

// A place in the document: the value and its path, for messages.
class Node {
 public:
  // v_ and file_ are references, so the JSON document and the file name must outlive every Node
  // made from them; only the path is copied.
  Node(const Json& value, std::string path, const std::string& file) : v_(value), path_(std::move(path)), file_(file) {}

  // An empty path means the document's root, which the message calls "top level".
  [[noreturn]] void fail(const std::string& what) const {
    throw CaseError(file_ + ": " + (path_.empty() ? "top level" : path_) + ": " + what);
  }
  const Json& json() const { return v_; }

  // Checks that this is an object whose keys are all in allowed (all keys when allowed is empty).
  void object(const Keys& allowed = {}) const {
    if (!v_.is_object()) fail("expected an object {...}, got " + kind());
    if (allowed.empty()) return;
    for (auto it = v_.begin(); it != v_.end(); ++it) {
      bool known = false;
      // Each key is compared with every allowed key; the message for an unknown key lists them
      // all, in the order given.
      for (const char* key : allowed) known = known || it.key() == key;
      if (!known) {
        std::string list;
        for (const char* key : allowed) list += std::string(list.empty() ? "" : ", ") + "\"" + key + "\"";
        fail("unknown key \"" + it.key() + "\" (expected one of " + list + ")");
      }
    }
  }
  bool has(const char* key) const { return v_.is_object() && v_.contains(key); }
  // A missing key is a failure, so callers test optional keys with has() first.
  Node operator[](const std::string& key) const {
    auto it = v_.find(key);
    if (it == v_.end()) fail("missing \"" + key + "\"");
    return Node(*it, member_path(path_, key), file_);
  }
  // There is no bounds check here: callers stay within size(), as each_item does, or check the
  // size before calling.
  Node at(std::size_t i) const { return Node(v_[i], entry_path(path_, i), file_); }
  // The members of an object, each with its path.
  template <class F>
  void each(F f) const {
    object();
    for (auto it = v_.begin(); it != v_.end(); ++it) f(it.key(), Node(it.value(), member_path(path_, it.key()), file_));
  }
  // The entries of a list, each with its path.
  template <class F>
  void each_item(F f) const {
    array();
    for (std::size_t i = 0; i < v_.size(); ++i) f(at(i));
  }
  std::size_t size() const { return v_.size(); }

  double number() const {
    if (!v_.is_number()) fail("expected a number, got " + kind());
    return v_.get<double>();
  }
  std::int32_t integer() const {
    // Rejects non-integral numbers such as 1.5, and integers outside the 32-bit range such as
    // 3000000000, all with the same message.
    if (!v_.is_number_integer() || v_.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
        v_.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
      fail("expected an integer, got " + kind());
    return v_.get<std::int32_t>();
  }
  bool boolean() const {
    if (!v_.is_boolean()) fail("expected true or false, got " + kind());
    return v_.get<bool>();
  }
  std::string text() const {
    if (!v_.is_string()) fail("expected a text, got " + kind());
    return v_.get<std::string>();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    each_item([&](const Node& x) { out.push_back(x.text()); });
    return out;
  }
  void array() const {
    if (!v_.is_array()) fail("expected a list [...], got " + kind());
  }
  std::vector<double> numbers(std::size_t count, const char* what) const {
    // The list must have exactly count entries, and every entry must be a number.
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
    // Returns false when n is 0, so with no compounds a list never counts as a matrix.
    if (!v_.is_array() || v_.size() != n || n == 0) return false;
    for (const Json& row : v_)
      if (!row.is_array() || row.size() != n) return false;
    return true;
  }
  // An n x n matrix given by rows, as sent: column-major.
  std::vector<double> matrix(std::size_t n) const {
    if (!v_.is_array() || v_.size() != n)
      fail("expected a list of " + std::to_string(n) + " lists of " + std::to_string(n) + " numbers, got " +
           describe());
    std::vector<double> out(n * n);
    for (std::size_t i = 0; i < n; ++i) {
      Node row = at(i);
      std::vector<double> values = row.numbers(n, "a row of the matrix");
      // Transposes rows into column-major order: for n = 2, [[a, b], [c, d]] becomes [a, c, b, d].
      for (std::size_t j = 0; j < n; ++j) out[j * n + i] = values[j];
    }
    return out;
  }
  std::string kind() const { return json_kind(v_); }
  std::string describe() const {
    return v_.is_array() ? "a list of " + std::to_string(v_.size()) : kind();
  }

 private:
  const Json& v_;
  std::string path_;
  const std::string& file_;
};

// The compound count, as the length of every per-compound value.
std::size_t n_of(const Case& c) { return static_cast<std::size_t>(c.n); }

// Uses strtol in base 10, so "01" and "+1" both give 1 and leading whitespace is skipped. "1a" and
// "" fail because end must reach the end of the text.
std::int32_t number_key(const Node& where, const std::string& key, const char* what) {
  char* end = nullptr;
  long value = std::strtol(key.c_str(), &end, 10);
  if (key.empty() || *end != 0 || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    where.fail(std::string("\"") + key + "\" is not a " + what + " (expected an integer such as \"1\")");
  return static_cast<std::int32_t>(value);
}

// An answer's payload as the catalogue's writer lays it out.
template <class Layout>
Prepared answer(Layout layout) {
  Prepared p;
  p.payload = record::laid_out(layout);
  return p;
}

RealSpan span(const std::vector<double>& values) { return RealSpan{values.data(), values.size()}; }

// A property value as it is sent: the shape code (or order code) and its reals, column-major; the
// second block of two-phase orders 3 and 4.
struct PropertyValue {
  std::int32_t code = 0;
  std::vector<double> values, second;
};

// The forms are tried in order: a number gives code 0, a list of n numbers gives code 1, and an n
// x n list of lists gives code 2. An object with "shape" takes its code and exactly as many reals
// as block_size gives for that code's block. With n = 1, [x] is code 1 and [[x]] is code 2.
PropertyValue value(const Node& v, std::size_t n) {
  const Json& j = v.json();
  if (j.is_number()) return PropertyValue{0, {j.get<double>()}, {}};
  if (j.is_array() && j.size() == n && v.all_numbers()) return PropertyValue{1, j.get<std::vector<double>>(), {}};
  if (v.is_matrix(n)) return PropertyValue{2, v.matrix(n), {}};
  if (j.is_object() && j.contains("shape")) {
    v.object({"shape", "values"});
    PropertyValue s;
    s.code = v["shape"].integer();
    s.values = v["values"].numbers(block_size(block_of(s.code), static_cast<std::int32_t>(n)), "the reals of this shape code");
    return s;
  }
  v.fail("expected a number, a list of " + std::to_string(n) + " numbers, a list of " + std::to_string(n) +
         " lists of " + std::to_string(n) + " numbers, or {\"shape\", \"values\"}; got " + v.describe());
}

PropertyValue pair_value(const Node& v, std::size_t n) {
  const Json& j = v.json();
  // In the "order" form the count of values is not checked here; any list of numbers is taken.
  if (j.is_object() && j.contains("order")) {
    v.object({"order", "values"});
    PropertyValue s;
    s.code = v["order"].integer();
    v["values"].array();
    if (!v["values"].all_numbers()) v["values"].fail("expected a list of numbers");
    s.values = v["values"].json().get<std::vector<double>>();
    return s;
  }
  // Any other object must use "first" and "second", so an object with "shape" is refused here. If
  // first is a matrix the value is order 4 and second must also be a matrix; otherwise both must
  // be lists of n numbers, giving order 3.
  if (j.is_object()) {
    v.object({"first", "second"});
    Node first = v["first"], second = v["second"];
    if (first.is_matrix(n)) return PropertyValue{4, first.matrix(n), second.matrix(n)};
    return PropertyValue{3, first.numbers(n, "one per compound"), second.numbers(n, "one per compound")};
  }
  return value(v, n);
}

// The answer to a feed or single-phase property.
Prepared shaped(const PropertyValue& s) {
  return answer([&](Writer& w) { reply::write_shaped(w, s.code, span(s.values)); });
}

Prepared two_phase(const PropertyValue& s) {
  return answer([&](Writer& w) { reply::write_two_phase(w, s.code, span(s.values), span(s.second)); });
}

// Numbers go as value kind 0, texts as value kind 1.
Prepared constant(const Node& v, std::size_t n) {
  const Json& j = v.json();
  if (j.is_array() && j.size() == n && v.all_numbers()) {
    std::vector<double> numbers = j.get<std::vector<double>>();
    return answer([&](Writer& w) { reply::write_constant(w, span(numbers)); });
  }
  if (j.is_array() && j.size() == n && std::all_of(j.begin(), j.end(), [](const Json& x) { return x.is_string(); })) {
    std::vector<std::string_view> texts;
    for (const Json& x : j) texts.push_back(x.get_ref<const std::string&>());
    return answer([&](Writer& w) { reply::write_constant(w, 1, texts); });
  }
  v.fail("expected a list of " + std::to_string(n) + " numbers or " + std::to_string(n) +
         " texts (one per compound), got " + v.describe());
}

Curve curve(const Node& v, std::size_t n) {
  // A bare list is a curve with no points: a single row of values, one per compound.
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

ByName<Curve> curves(const Node& v, std::size_t n) {
  ByName<Curve> out;
  v.each([&](const std::string& name, const Node& x) { out[name] = curve(x, n); });
  return out;
}

// A label of the case's "phases" is sent as its 1-based position, a position as it stands.
std::int32_t phase_index(const Node& phase, const Case& c) {
  // A position is passed on without a range check. A label gives its 1-based place: with phases
  // ["vapour", "liquid"], "liquid" is sent as 2.
  if (phase.json().is_number_integer()) return phase.integer();
  if (!phase.json().is_string()) phase.fail("expected a phase label or a position, got " + phase.kind());
  std::string label = phase.text();
  auto k = std::find(c.phases.begin(), c.phases.end(), label);
  if (k == c.phases.end()) phase.fail("\"" + label + "\" is not one of the case's \"phases\"");
  return static_cast<std::int32_t>(k - c.phases.begin() + 1);
}

// The phases' indices, values and compositions.
Prepared equilibrium(const Node& v, const Case& c) {
  const std::size_t n = n_of(c);
  std::vector<std::int32_t> indices;
  std::vector<double> values, compositions;  // phase by phase
  v["phases"].each_item([&](const Node& p) {
    p.object({"phase", "value", "composition"});
    indices.push_back(phase_index(p["phase"], c));
    values.push_back(p["value"].number());
    std::vector<double> composition = p["composition"].numbers(n, "one per compound");
    compositions.insert(compositions.end(), composition.begin(), composition.end());
  });
  std::vector<double> state = v["state"].numbers(2, "the two scalars of the equilibrium state");
  return answer([&](Writer& w) {
    reply::write_equilibrium(w, {indices.size(), indices.data(), values.data(), span(compositions)}, state[0],
                             state[1]);
  });
}

EquilibriumEntry equilibrium_entry(const Node& v, const Keys& allows, const Case& c) {
  v.object(allows);
  EquilibriumEntry e;
  Node names = v["specifications"];
  // Exactly two specification names must be given, and each must be a text.
  if (!names.json().is_array() || names.size() != 2) names.fail("expected the two specification names");
  e.names[0] = names.at(0).text();
  e.names[1] = names.at(1).text();
  if (v.has("values")) e.values = v["values"].numbers(2, "the two specification values");
  // Either key on its own is enough to start reading the answer, but equilibrium() then requires
  // both keys.
  if (v.has("phases") || v.has("state")) e.answer = equilibrium(v, c);
  if (v.has("properties"))
    v["properties"].each([&](const std::string& name, const Node& x) { e.properties[name] = x.number(); });
  return e;
}

// A parameter's value as its type wants it.
void read_value(CaseParameter& p, const Node& value) {
  switch (p.type) {
    case kReal: p.real = value.number(); break;
    case kInteger: p.integer = value.integer(); break;
    case kBoolean: p.integer = value.boolean(); break;
    default: p.text = value.text();
  }
}

// The value types 0 to 3, in their order: as the case file names them, and as messages speak of them.
struct TypeName {
  const char* name;
  const char* phrase;
};
const TypeName kTypeNames[] = {{"real", "a real"}, {"integer", "an integer"}, {"boolean", "a boolean"}, {"text", "a text"}};
static_assert(kReal == 0 && kInteger == 1 && kBoolean == 2 && kText == 3);

// {"type": name, "value": ...}, or {"type": code} for a raw value type that is answered without a value.
CaseParameter typed_parameter(const Node& v) {
  v.object({"type", "value"});
  Node type = v["type"];
  CaseParameter p;
  if (type.json().is_number_integer()) {
    p.type = type.integer();
    // Codes 0 to 3 must be given by name. Any other integer, such as 7, is a raw type with no
    // value.
    if (p.type >= kReal && p.type <= kText) type.fail("give a type from 0 to 3 by its name");
    if (v.has("value")) v["value"].fail("a raw value type has no value");
    return p;
  }
  std::string name = type.text();
  Node value = v["value"];
  auto known =
      std::find_if(std::begin(kTypeNames), std::end(kTypeNames), [&](const TypeName& t) { return name == t.name; });
  if (known == std::end(kTypeNames))
    type.fail("expected \"real\", \"integer\", \"boolean\" or \"text\", got \"" + name + "\"");
  // The position in kTypeNames is the type code, which the static_assert ties to kReal through
  // kText.
  p.type = static_cast<std::int32_t>(known - std::begin(kTypeNames));
  read_value(p, value);
  return p;
}

// A number is a real parameter, true/false a boolean one, a text a text one.
CaseParameter parameter(const Node& v) {
  // Booleans are tested before numbers. Any JSON number, including a whole one such as 3, becomes
  // a real; written_value retypes it where an integer is wanted.
  const Json& j = v.json();
  if (j.is_object()) return typed_parameter(v);
  CaseParameter p;
  if (j.is_boolean()) p.type = kBoolean;
  else if (j.is_number()) p.type = kReal;
  else if (j.is_string()) p.type = kText;
  else v.fail("expected a number, true/false, a text or {\"type\", \"value\"}, got " + v.kind());
  read_value(p, v);
  return p;
}

Match match(const Node& v) {
  Match m;
  Node request = v["request"];
  m.code = code_of(request.json());
  // code_of returns 0 for anything that is neither a valid code nor a request name.
  if (m.code == 0) request.fail("expected a request code from 1 to " + std::to_string(kLastCode) +
                             " or a request name such as \"feed property\"");
  if (v.has("fields")) {
    // A field that the request does not have would never match: a misspelt or renamed one is a fault.
    Node fields = v["fields"];
    Keys names = field_names(m.code);
    fields.object(names);
    // Empty names let object() accept any key, so a request without fields needs this separate
    // check.
    if (names.empty() && fields.size() > 0)
      fields.fail("request " + std::to_string(m.code) + " (" + request_name(m.code) + ") has no fields");
    m.fields = fields.json();
  }
  return m;
}

// Whether a reply in record form suits its request code and fits in the mailbox; measured, not
// written, so nothing as large as the mailbox is allocated.
void check_reply(const Node& where, std::int32_t code, const Prepared& prepared, std::size_t mailbox) {
  std::string error;
  // The mailbox passed has no memory, only a size, so write_reply is used to check and measure the
  // reply.
  if (!write_reply(Mailbox{nullptr, mailbox}, Reply::of(prepared), error))
    where.fail("not a reply to request " + std::to_string(code) + " (" + request_name(code) + "): " + error);
}

Injection injection(const Node& v, const Keys& allows, std::size_t mailbox) {
  v.object(allows);
  Injection i;
  i.match = match(v);
  if (v.has("reply")) {
    // A reply excludes status and text. Text alone implies status 1, and a later "status" replaces
    // that 1.
    if (v.has("status") || v.has("text")) v.fail("give either \"reply\" or \"status\" and \"text\", not both");
    i.reply = prepare_reply(i.match.code, v["reply"].json());
    check_reply(v["reply"], i.match.code, *i.reply, mailbox);
  }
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
    if (!(i.delay >= 0 && i.delay <= kLongestDelay))
      v["delay"].fail("expected a number of seconds from 0 to " + std::to_string(kLongestDelay) + " (a day)");
  }
  if (v.has("times")) {
    i.times = v["times"].integer();
    if (i.times < 1) v["times"].fail("expected 1 or more");
  }
  // An entry such as {"request": 3, "times": 2}, which has no effect of its own, is refused.
  if (i.status == 0 && !i.reply && i.delay == 0) v.fail("an injection needs \"status\", \"text\", \"reply\" or \"delay\"");
  return i;
}

Expected expected(const Node& v, const Keys& allows, std::size_t mailbox) {
  v.object(allows);
  Expected e;
  e.match = match(v);
  if (v.has("status") || v.has("text")) {
    if (v.has("reply")) v.fail("give either \"reply\" or \"status\" and \"text\", not both");
    // The error form needs no reply. With only "text" given, the status is 1.
    e.status = v.has("status") ? v["status"].integer() : 1;
    if (e.status == 0) v["status"].fail("an error status must be non-zero");
    if (v.has("text")) e.text = v["text"].text();
    return e;
  }
  // Without "reply", an empty object is prepared for the request code. check_reply then points at
  // the entry itself, because there is no "reply" node to name.
  e.reply = v.has("reply") ? v["reply"].json() : Json::object();
  e.prepared = prepare_reply(e.match.code, e.reply);
  check_reply(v.has("reply") ? v["reply"] : v, e.match.code, e.prepared, mailbox);
  return e;
}

// The numbers of value: one, or a list of count.
std::vector<double> expected_values(const Node& value, std::size_t count, const char* what) {
  // With a count of 1, a bare number and a list of one number are both accepted.
  if (count == 1 && !value.json().is_array()) return {value.number()};
  return value.numbers(count, what);
}

// {"value", "abs", "rel"}, or the bare value, expected exactly.
ExpectedNumbers expected_numbers(const Node& v, std::size_t count, const char* what) {
  ExpectedNumbers e;
  if (!v.json().is_object()) {
    e.values = expected_values(v, count, what);
    return e;
  }
  v.object({"value", "abs", "rel"});
  e.values = expected_values(v["value"], count, what);
  // The object form must give a tolerance. A bare value has no tolerance and is compared exactly.
  if (!v.has("abs") && !v.has("rel"))
    v.fail("give a tolerance: \"abs\", \"rel\" or both (or the bare value, to expect it exactly)");
  for (const char* key : {"abs", "rel"}) {
    if (!v.has(key)) continue;
    double t = v[key].number();
    // The !(t >= 0) test refuses negative tolerances.
    if (!(t >= 0)) v[key].fail("expected a tolerance of 0 or more");
    (std::string(key) == "abs" ? e.abs : e.rel) = t;
  }
  return e;
}

std::int32_t product_number(const Node& products, const std::string& key, const Case& c) {
  std::int32_t number = number_key(products, key, "product number");
  // unit.products comes before "expect" in the same pass, so it is already known when this check
  // runs.
  if (!c.product_count)
    products.fail("no product can be set without the number of products (\"unit\": {\"products\": ...})");
  if (number < 1 || number > *c.product_count)
    products.fail("product " + key + " does not exist: the unit operation has " +
                  std::to_string(*c.product_count) + " product(s)");
  return number;
}

// Into out: keys that name the same product ("1" and "01") add to one another.
void expected_product(const Node& p, const Case& c, ExpectedProduct& out) {
  p.object({"amount", "composition", "specifications"});
  if (p.has("amount")) out.amount = expected_numbers(p["amount"], 1, "the amount");
  if (p.has("composition")) out.composition = expected_numbers(p["composition"], n_of(c), "one per compound");
  if (p.has("specifications"))
    p["specifications"].each([&](const std::string& name, const Node& x) {
      out.specifications[name] = expected_numbers(x, 1, "the value");
    });
}

void expected_products(const Node& products, Case& c) {
  products.each([&](const std::string& key, const Node& p) {
    expected_product(p, c, c.expect.products[product_number(products, key, c)]);
  });
}

// The value as written, of the parameter's type (a whole number is also an integer's value).
CaseParameter written_value(const Node& value, std::int32_t type) {
  CaseParameter given = parameter(value);
  // Only an integral JSON number is retyped: for an integer parameter, 3 becomes integer 3, while
  // 3.5 stays a real and fails the type check below.
  if (type == kInteger && given.type == kReal && value.json().is_number_integer()) {
    given.type = kInteger;
    given.integer = value.integer();
  }
  if (given.type != type) value.fail("the parameter is " + std::string(value_type_name(type)) + ", got " + value.kind());
  return given;
}

// Only real parameters take tolerances. Integer, boolean and text values are compared exactly,
// whether given bare or as {"value": ...}.
ExpectedParameter expected_parameter(const Node& x, const CaseParameter& p) {
  ExpectedParameter out;
  out.value.type = p.type;
  if (p.type == kReal) {
    ExpectedNumbers n = expected_numbers(x, 1, "the value");
    out.value.real = n.values[0];
    out.abs = n.abs;
    out.rel = n.rel;
  } else if (p.type == kInteger || p.type == kBoolean || p.type == kText) {
    if (!x.json().is_object()) {
      out.value = written_value(x, p.type);
      return out;
    }
    x.object({"value"});
    out.value = written_value(x["value"], p.type);
  } else {
    x.fail("a parameter of a raw value type cannot be set");
  }
  return out;
}

void expected_parameters(const Node& v, Case& c) {
  v.each([&](const std::string& name, const Node& x) {
    auto it = c.parameters.find(name);
    // The name must be declared in "parameters", which is read earlier in the same pass.
    if (it == c.parameters.end()) x.fail("\"" + name + "\" is not one of the case's \"parameters\"");
    c.expect.parameters[name] = expected_parameter(x, it->second);
  });
}

void expected_report(const Node& v, Case& c) {
  v.object({"text", "lines"});
  if (!v.has("text") && !v.has("lines")) v.fail("expected \"text\", \"lines\" or both");
  // emplace replaces any report expectation already present.
  ExpectedReport& r = c.expect.report.emplace();
  if (v.has("text")) r.text = v["text"].text();
  if (v.has("lines")) r.lines = v["lines"].texts();
}

// The readers of the sections, one each. allows: the section's keys from the table below.

void read_mailbox(const Node& v, const Keys&, Case& c) {
  // A value outside the 32-bit range has already failed inside integer(), before the bounds below
  // are checked.
  std::int32_t size = v.integer();
  if (size < static_cast<std::int32_t>(kSmallestMailbox))
    v.fail("expected a size in bytes of at least " + std::to_string(kSmallestMailbox));
  if (static_cast<std::size_t>(size) > kLargestMailbox)
    v.fail("expected a size in bytes of at most " + std::to_string(kLargestMailbox) + " (256 MiB)");
  c.mailbox = static_cast<std::size_t>(size);
}

// Relative to the case file's folder, so that a case and its script move together.
void read_script(const Node& v, const Keys&, Case& c) {
  std::string script = v.text();
  if (script.empty()) v.fail("expected the path of the script, got an empty text");
  // For a case at cases/a.json, "s.py" becomes cases/s.py. An absolute script path stays as given,
  // because joining an absolute path onto a folder replaces the folder.
  c.script = (std::filesystem::u8path(c.file).parent_path() / std::filesystem::u8path(script)).u8string();
}

void read_compounds(const Node& v, const Keys&, Case& c) {
  if (v.json().is_array()) {
    if (v.size() > static_cast<std::size_t>(kMostCompounds))
      v.fail("expected at most " + std::to_string(kMostCompounds) + " compounds, got a list of " +
             std::to_string(v.size()));
    c.compounds = v.texts();
    c.n = static_cast<std::int32_t>(c.compounds.size());
  } else if (v.json().is_number_integer() && v.integer() >= 0) {
    c.n = v.integer();
    if (c.n > kMostCompounds)
      v.fail("expected at most " + std::to_string(kMostCompounds) + " compounds, got " + std::to_string(c.n));
  } else {
    v.fail("expected a list of compound names or a compound count, got " + v.kind());
  }
}

void read_phases(const Node& v, const Keys&, Case& c) { c.phases = v.texts(); }

void read_unit(const Node& v, const Keys& allows, Case& c) {
  v.object(allows);
  if (v.has("name")) c.name = v["name"].text();
  if (v.has("feeds")) c.feed_count = v["feeds"].integer();
  if (v.has("products")) {
    // Each product is looked for at the end of the run.
    c.product_count = v["products"].integer();
    // The number of feeds is not range-checked here; the number of products must be from 0 to
    // 10000.
    if (*c.product_count < 0 || *c.product_count > kMostProducts)
      v["products"].fail("expected a number of products from 0 to " + std::to_string(kMostProducts));
  }
}

// Without unit.feeds, the feeds given count ("unit" is read before).
void read_feeds(const Node& v, const Keys&, Case& c) {
  v.each([&](const std::string& key, const Node& feed) {
    // Keys "1" and "01" refer to the same feed and merge their properties into one entry.
    auto& properties = c.feeds[number_key(v, key, "feed number")];
    feed.each([&](const std::string& property, const Node& x) {
      properties[property] = shaped(value(x, n_of(c)));
    });
  });
  // With feeds "1" and "3" given and no unit.feeds, the count is 2.
  if (!c.feed_count) c.feed_count = static_cast<std::int32_t>(c.feeds.size());
}

void read_constants(const Node& v, const Keys&, Case& c) {
  v.each([&](const std::string& name, const Node& x) { c.constant_replies[name] = constant(x, n_of(c)); });
}

void read_t_dependent(const Node& v, const Keys&, Case& c) { c.t_dependent = curves(v, n_of(c)); }

void read_p_dependent(const Node& v, const Keys&, Case& c) { c.p_dependent = curves(v, n_of(c)); }

void read_single_phase(const Node& v, const Keys&, Case& c) {
  v.each([&](const std::string& property, const Node& phases) {
    phases.each([&](const std::string& phase, const Node& x) {
      // The table is nested as property, then phase, then value.
      c.single_phase[property][phase] = shaped(value(x, n_of(c)));
    });
  });
}

void read_two_phase(const Node& v, const Keys&, Case& c) {
  v.each([&](const std::string& property, const Node& first) {
    first.each([&](const std::string& phase1, const Node& second) {
      second.each([&](const std::string& phase2, const Node& x) {
        // The table is nested as property, then first phase, then second phase, then value.
        c.two_phase[property][phase1][phase2] = two_phase(pair_value(x, n_of(c)));
      });
    });
  });
}

void read_units(const Node& v, const Keys&, Case& c) {
  v.each([&](const std::string& property, const Node& x) { c.units[property] = x.text(); });
}

void read_feed_equilibrium(const Node& v, const Keys& allows, Case& c) {
  v.each([&](const std::string& key, const Node& x) {
    // Each feed's entry is checked against "phases" and "state", and equilibrium() requires both.
    x.object(allows);
    c.feed_equilibrium[number_key(v, key, "feed number")] = equilibrium(x, c);
  });
}

void read_equilibrium(const Node& v, const Keys& allows, Case& c) {
  // Entries keep the order in which they appear in the list.
  v.each_item([&](const Node& x) { c.equilibrium.push_back(equilibrium_entry(x, allows, c)); });
}

void read_parameters(const Node& v, const Keys&, Case& c) {
  v.each([&](const std::string& name, const Node& x) { c.parameters[name] = parameter(x); });
}

void read_inject(const Node& v, const Keys& allows, Case& c) {
  v.each_item([&](const Node& x) { c.inject.push_back(injection(x, allows, c.mailbox)); });
}

void read_strict(const Node& v, const Keys& allows, Case& c) {
  // Strict mode is set on before the entries are read, so an empty list still turns it on.
  c.strict.emplace();
  v.each_item([&](const Node& x) { c.strict->push_back(expected(x, allows, c.mailbox)); });
}

// Checked against "unit" and "parameters", which are read before.
void read_expect(const Node& v, const Keys& allows, Case& c) {
  v.object(allows);
  if (v.has("products")) expected_products(v["products"], c);
  if (v.has("parameters")) expected_parameters(v["parameters"], c);
  if (v.has("report")) expected_report(v["report"], c);
  if (v.has("log")) c.expect.log = v["log"].texts();
  if (v.has("no failed requests")) c.expect.no_failed_requests = v["no failed requests"].boolean();
}

// When a section is read: one that others read from comes before them (strict entries are checked
// against the mailbox's size, values against the compound count and the phase labels). The mailbox
// is read first, as it always was, so that of two faults the same one is reported.
enum Pass { kFirst, kBasis, kContent };

// allows lists the keys that the section's object, or each of its entries, may contain. When it is
// empty, the reader either checks keys itself or takes names defined by the case.
struct Section {
  const char* key;
  void (*read)(const Node& v, const Keys& allows, Case& c);
  Keys allows;  // of the section's object or of each of its entries; empty: names of the case's own
  Pass pass;
  bool required = false;
};

// The case file's sections, in the order of docs/case-file.md and of the unknown-key message; a
// top-level key is one of these. Within a pass they are read in this order.
const Section kSections[] = {
    {"script", read_script, {}, kContent},
    {"unit", read_unit, {"name", "feeds", "products"}, kContent},
    {"compounds", read_compounds, {}, kBasis, true},
    {"phases", read_phases, {}, kBasis},
    {"feeds", read_feeds, {}, kContent},
    {"constants", read_constants, {}, kContent},
    {"temperature dependent", read_t_dependent, {}, kContent},
    {"pressure dependent", read_p_dependent, {}, kContent},
    {"single phase", read_single_phase, {}, kContent},
    {"two phase", read_two_phase, {}, kContent},
    {"units", read_units, {}, kContent},
    {"feed equilibrium", read_feed_equilibrium, {"phases", "state"}, kContent},
    {"equilibrium", read_equilibrium, {"specifications", "values", "phases", "state", "properties"}, kContent},
    {"parameters", read_parameters, {}, kContent},
    {"inject", read_inject, {"request", "fields", "status", "text", "reply", "delay", "times"}, kContent},
    {"strict", read_strict, {"request", "fields", "reply", "status", "text"}, kContent},
    {"expect", read_expect, {"products", "parameters", "report", "log", "no failed requests"}, kContent},
    {"mailbox", read_mailbox, {}, kFirst},
};

// These keys are the only ones accepted at the top level, in table order, which is also the order
// used in the unknown-key message.
Keys section_keys() {
  Keys keys;
  for (const Section& s : kSections) keys.push_back(s.key);
  return keys;
}

}  // namespace

// Returns a code from 1 to kLastCode, or 0 when the value is neither such an integer nor an exact
// request name; 0 and kLastCode + 1 both give 0.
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

const char* value_type_name(std::int32_t type) {
  // Returns the phrase used in messages, such as "an integer"; codes outside 0 to 3 get a generic
  // phrase.
  return type >= kReal && type <= kText ? kTypeNames[type].phrase : "an unknown value type";
}

Case parse_case(const std::string& text, const std::string& file) {
  Json doc = case_json(text, file);
  Case c;
  c.file = file;
  Node top(doc, "", c.file);
  top.object(section_keys());
  for (Pass pass : {kFirst, kBasis, kContent})
    for (const Section& s : kSections)
      if (s.pass == pass && (s.required || top.has(s.key))) s.read(top[s.key], s.allows, c);
  return c;
}

Case load_case(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) throw CaseError(path + ": cannot read the case file");
  // Read no further than one byte past the largest case file: that byte is enough to refuse it.
  std::string text;
  char chunk[1 << 16];
  while (text.size() <= kMaxCaseBytes && in.read(chunk, sizeof chunk).gcount() > 0) text.append(chunk, in.gcount());
  // bad() marks a real read error; the fail state set by the short read at end of file is not
  // treated as one.
  if (in.bad()) throw CaseError(path + ": cannot read the case file");
  return parse_case(text, path);
}

}  // namespace qm::host
