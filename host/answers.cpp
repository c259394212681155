// The case's answers from its data, one per request kind, and what the requests that change the
// unit operation leave for the summary. The request kinds' table picks them by code.
#include <algorithm>
#include <cmath>

#include "channel/catalogue.h"
#include "host/format.h"
#include "host/case_answers.h"

namespace qm::host {

namespace {

// Single quotes in the messages mark where a name from the request or the case begins and ends.
std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// Where x lies in a curve's table: the row, or the two rows and the fraction between them; false
// outside the table.
bool locate(const Curve& curve, double x, Reply& out) {
  // A curve with no positions has a single row that serves every x, even one that is NaN.
  if (curve.at.empty()) {
    out.kind = Reply::Kind::row;
    out.row = &curve.values.front();
    return true;
  }
  // Written as a negation so that a NaN x also fails, which then becomes the "outside the table"
  // failure.
  if (!(x >= curve.at.front() && x <= curve.at.back())) return false;
  // i stops at the first position that is not below x. For the positions {300, 350, 400}, x = 325
  // stops at i = 1.
  std::size_t i = 1;
  while (i < curve.at.size() && curve.at[i] < x) ++i;
  // A point of the table gives its own row exactly: interpolating to its end (t = 1) may not.
  if (i == curve.at.size() || curve.at[i - 1] == x || curve.at[i] == x) {
    out.kind = Reply::Kind::row;
    // The index is i - 1 when x equals the lower neighbour, or when the table has one point (i ==
    // size); otherwise it is i. With {300, 350, 400}, x = 400 leaves i at 2 and takes row 2.
    out.row = &curve.values[i == curve.at.size() || curve.at[i - 1] == x ? i - 1 : i];
    return true;
  }
  out.kind = Reply::Kind::interpolated;
  out.row = &curve.values[i - 1];
  out.next = &curve.values[i];
  // The fraction runs from 0 at row i - 1 towards 1 at row i. For x = 325 between 300 and 350, t =
  // 25 / 50 = 0.5.
  out.t = (x - curve.at[i - 1]) / (curve.at[i] - curve.at[i - 1]);
  return true;
}

// The tolerance is relative to the larger magnitude: 101325 and 101325.00005 differ by 5e-5, which
// is within about 1.0e-4, so they count as close. Zero is close only to an exact zero, because the
// bound shrinks with the values.
bool close(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

Answer replied(const Reply& reply) {
  Answer a;
  a.reply = reply;
  return a;
}
Answer count_reply(std::int32_t count) {
  Answer a;
  a.reply.kind = Reply::Kind::count;
  a.reply.count = count;
  return a;
}
Answer text_reply(std::string_view text) {
  Answer a;
  a.reply.kind = Reply::Kind::text;
  a.reply.text = text;
  return a;
}

// The two specifications of an equilibrium request, and which of the case's entries they pick.
struct Specifications {
  std::string_view names[2];
  double values[2];

  // Both names and both values are taken from the request's two specification fields, in order.
  explicit Specifications(const Request& r)
      : names{r.text(kSpecificationNames[0]), r.text(kSpecificationNames[1])},
        values{r.real(kSpecificationValues[0]), r.real(kSpecificationValues[1])} {}

  // Names must match exactly and in the same order. An entry without values accepts any values
  // given for those names; otherwise each value must be close to its counterpart.
  bool pick(const EquilibriumEntry& e) const {
    if (e.names[0] != names[0] || e.names[1] != names[1]) return false;
    return !e.values || (close((*e.values)[0], values[0]) && close((*e.values)[1], values[1]));
  }
  std::string describe() const {
    return "specifications " + in_quotes(names[0]) + " = " + number(values[0]) + " and " + in_quotes(names[1]) +
           " = " + number(values[1]);
  }
};

}  // namespace

// Feeds are looked up by the number the request gives, with no range check. A feed missing from
// the case and a property missing from the feed give different messages.
Answer CaseAnswers::feed_property(const Request& request) {
  auto feed = request.integer(FieldName::feed_number);
  auto property = request.text(FieldName::property_name);
  auto it = case_.feeds.find(feed);
  if (it == case_.feeds.end()) return missing("feed " + std::to_string(feed));
  auto value = it->second.find(property);
  if (value == it->second.end())
    return missing("value for feed " + std::to_string(feed) + " property " + in_quotes(property));
  return replied(Reply::of(value->second));
}

// Without the case's number of products no product number is known to exist.
Answer CaseAnswers::set_product(const Request& request) {
  auto product = request.integer(FieldName::product_number);
  if (!case_.product_count)
    return failure("product " + std::to_string(product) + " cannot be set: " + missing_products().text);
  // Success leaves the reply empty; keep_product then records the product through the kind's
  // effects.
  if (product >= 1 && product <= *case_.product_count) return Answer{};
  return failure("product " + std::to_string(product) + " does not exist: the unit operation has " +
                 std::to_string(*case_.product_count) + " product(s) (" + case_.file + ")");
}

Answer CaseAnswers::missing_products() const { return missing("number of products (\"unit\": {\"products\": ...})"); }

// Reports and log messages only leave something for the summary.
Answer CaseAnswers::acknowledge(const Request&) { return Answer{}; }

Answer CaseAnswers::get_parameter(const Request& request) {
  auto name = request.text(FieldName::parameter_name);
  auto it = case_.parameters.find(name);
  if (it == case_.parameters.end()) return missing("parameter " + in_quotes(name));
  Answer a;
  a.reply.kind = Reply::Kind::parameter;
  a.reply.parameter = &it->second;
  return a;
}

Answer CaseAnswers::set_parameter(const Request& request) {
  auto name = request.text(FieldName::parameter_name);
  auto type = request.integer(FieldName::value_type);
  auto it = case_.parameters.find(name);
  if (it == case_.parameters.end()) return missing("parameter " + in_quotes(name));
  // A type code outside kReal..kText fails even if the case's parameter has that same code, so the
  // value type cannot be carried over.
  if (it->second.type != type || type < kReal || type > kText)
    return failure("parameter " + in_quotes(name) + " is " + value_type_name(it->second.type) +
                   "; setParameter gave " + value_type_name(type));
  return Answer{};
}

Answer CaseAnswers::compound_constant(const Request& request) {
  auto name = request.text(FieldName::constant_name);
  auto it = case_.constant_replies.find(name);
  if (it == case_.constant_replies.end()) return missing("compound constant " + in_quotes(name));
  return replied(Reply::of(it->second));
}

Answer CaseAnswers::t_dependent_property(const Request& request) {
  return state_property(request, FieldName::temperature, case_.t_dependent);
}
Answer CaseAnswers::p_dependent_property(const Request& request) {
  return state_property(request, FieldName::pressure, case_.p_dependent);
}

// The state is the request's field and names the case's table ("temperature"-dependent).
Answer CaseAnswers::state_property(const Request& request, FieldName field, const ByName<Curve>& curves) {
  // field_name gives the word used both in messages and in the table's description, for example
  // "temperature".
  const char* state = field_name(field);
  auto property = request.text(FieldName::property_name);
  double x = request.real(field);
  auto it = curves.find(property);
  if (it == curves.end()) return missing(std::string(state) + "-dependent property " + in_quotes(property));
  Answer a;
  // On success the reply is a row or an interpolation between two rows of the table, filled in by
  // locate.
  if (locate(it->second, x, a.reply)) return a;
  return failure(std::string(state) + " " + number(x) + " is outside the table of " + in_quotes(property) + " (" +
                 number(it->second.at.front()) + " to " + number(it->second.at.back()) + ") in " + case_.file);
}

// A property that is absent and a phase that is absent for that property both give the same
// missing message.
Answer CaseAnswers::single_phase_property(const Request& request) {
  auto property = request.text(FieldName::property_name);
  auto phase = request.text(FieldName::phase_label);
  auto it = case_.single_phase.find(property);
  if (it != case_.single_phase.end()) {
    auto value = it->second.find(phase);
    if (value != it->second.end()) return replied(Reply::of(value->second));
  }
  return missing("single-phase property " + in_quotes(property) + " for phase " + in_quotes(phase));
}

// The lookup goes property, then first phase, then second phase, so the order of the two phases
// matters.
Answer CaseAnswers::two_phase_property(const Request& request) {
  auto property = request.text(FieldName::property_name);
  auto phase1 = request.text(FieldName::first_phase_label);
  auto phase2 = request.text(FieldName::second_phase_label);
  auto it = case_.two_phase.find(property);
  if (it != case_.two_phase.end()) {
    auto first = it->second.find(phase1);
    if (first != it->second.end()) {
      auto second = first->second.find(phase2);
      if (second != first->second.end()) return replied(Reply::of(second->second));
    }
  }
  return missing("two-phase property " + in_quotes(property) + " for phases " + in_quotes(phase1) + " and " +
                 in_quotes(phase2));
}

Answer CaseAnswers::unit_of_measure(const Request& request) {
  auto property = request.text(FieldName::property_name);
  auto it = case_.units.find(property);
  if (it == case_.units.end()) return missing("unit of measure for " + in_quotes(property));
  return text_reply(it->second);
}

Answer CaseAnswers::unit_operation_name(const Request&) {
  if (!case_.name) return missing("unit operation name (\"unit\": {\"name\": ...})");
  return text_reply(*case_.name);
}

Answer CaseAnswers::number_of_feeds(const Request&) {
  if (!case_.feed_count) return missing("number of feeds (\"unit\": {\"feeds\": ...})");
  return count_reply(*case_.feed_count);
}

Answer CaseAnswers::number_of_products(const Request&) {
  if (!case_.product_count) return missing_products();
  return count_reply(*case_.product_count);
}

Answer CaseAnswers::feed_equilibrium(const Request& request) {
  auto feed = request.integer(FieldName::feed_number);
  auto it = case_.feed_equilibrium.find(feed);
  if (it == case_.feed_equilibrium.end()) return missing("equilibrium for feed " + std::to_string(feed));
  return replied(Reply::of(it->second));
}

// The first of the case's entries for the equilibrium specifications that holds an answer.
Answer CaseAnswers::equilibrium(const Request& request) {
  Specifications specs(request);
  // Entries with no answer, which may hold only properties, are skipped even when their
  // specifications match.
  for (const EquilibriumEntry& e : case_.equilibrium)
    if (e.answer && specs.pick(e)) return replied(Reply::of(*e.answer));
  return missing("equilibrium for " + specs.describe());
}

// Unlike equilibrium, the search goes on past matching entries that lack this property, and it
// also considers entries that have no answer.
Answer CaseAnswers::equilibrium_property(const Request& request) {
  Specifications specs(request);
  auto name = request.text(FieldName::property_name);
  for (const EquilibriumEntry& e : case_.equilibrium) {
    if (!specs.pick(e)) continue;
    auto it = e.properties.find(name);
    if (it == e.properties.end()) continue;
    Answer a;
    a.reply.kind = Reply::Kind::real;
    a.reply.real = it->second;
    return a;
  }
  return missing("equilibrium property " + in_quotes(name) + " for " + specs.describe());
}

void CaseAnswers::keep_product(const Request& request) {
  // operator[] creates the entry on the first set for a product number, so each product keeps only
  // its latest values together with how many times it was set.
  ProductSet& p = learned_.products[request.integer(FieldName::product_number)];
  p.amount = request.real(FieldName::amount);
  Reals composition = request.reals(FieldName::composition);
  // The composition is copied out of the request, so it outlives the request.
  p.composition.resize(composition.count);
  composition.copy_to(p.composition.data());
  Specifications specs(request);
  for (int i = 0; i < 2; ++i) {
    p.names[i] = specs.names[i];
    p.values[i] = specs.values[i];
  }
  ++p.times;
}

// The value written becomes the parameter's, as the request gave it (a strict entry may accept a
// parameter that the case does not have, or another value type).
void CaseAnswers::keep_parameter(const Request& request) {
  auto name = request.text(FieldName::parameter_name);
  CaseParameter written;
  written.type = request.integer(FieldName::value_type);
  // Each type fills only its own member of written. A type outside the four leaves the value empty
  // but is still recorded.
  switch (written.type) {
    case kReal: written.real = request.real(FieldName::value); break;
    case kInteger:
    case kBoolean: written.integer = request.integer(FieldName::value); break;
    case kText: written.text = request.text(FieldName::value); break;
  }
  ParameterWrite& w = learned_.parameter_writes.add();
  w.after = written;
  // When the case has the parameter, the written value replaces it, so a later get_parameter
  // returns what was written and before keeps the old value. An unknown name changes nothing in
  // the case.
  auto it = case_.parameters.find(name);
  if (it == case_.parameters.end()) {
    w.name = name;
    w.before.reset();
  } else {
    w.name = it->first;
    w.before = it->second;
    it->second = std::move(written);
  }
  // Counts are kept by the name as the request gave it, and the name is copied into a string on
  // its first write.
  auto count = learned_.parameter_write_counts.find(name);
  if (count == learned_.parameter_write_counts.end())
    count = learned_.parameter_write_counts.emplace(std::string(name), 0).first;
  ++count->second;
}

// Only the summary learns of reports; nothing in the case changes.
void CaseAnswers::keep_report(const Request& request) {
  Report& r = learned_.reports.add();
  r.text = request.text(FieldName::report_text);
  r.lines = request.report_lines;
}

void CaseAnswers::keep_log(const Request& request) {
  std::string_view message = request.text(FieldName::message);
  std::vector<bool>& found = learned_.log_found;
  // Each expected log fragment is marked found at most once, by the first message that contains
  // it, and every message is kept whether or not it matched.
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!found[i] && message.find(case_.expect.log[i]) != std::string_view::npos) found[i] = true;
  learned_.log_messages.add() = message;
}

}  // namespace qm::host
