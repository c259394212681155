/*
 * Turns a case's expectations into verdicts, each a pass flag and a line for a person, by
 * comparing them with what Learned gathered from the run. check_expectations walks products,
 * parameters, the latest report, log texts and failed requests in that order, appending to one
 * list. Numbers pass within an absolute plus relative tolerance; texts, report lines and non-real
 * parameters must be equal. An expectation whose subject never happened fails with a reason
 * instead of a comparison.
 */
#include "host/expectations.h"

#include <cmath>

#include "channel/catalogue.h"
#include "host/format.h"

namespace qm::host {

namespace {

// Expected and actual values with ten digits, so that a near miss shows where they differ.
std::string shown(double x) { return number(x, 10); }

// A single value prints bare, as in "2.5"; any other count prints as a bracketed list, so an empty
// list shows "[]".
std::string shown(const std::vector<double>& values) { return values.size() == 1 ? shown(values[0]) : numbers(values, 10); }

std::string tolerance(double abs, double rel) {
  std::string out;
  if (abs > 0 || rel == 0) out = "±" + shown(abs);
  if (rel > 0) out += (out.empty() ? "" : " ") + std::string("±") + shown(rel) + " relative";
  return out;
}

bool within(double actual, double expected, double abs, double rel) {
  return std::fabs(actual - expected) <= abs + rel * std::fabs(expected);
}

// Lists of other lengths fail without any comparison; otherwise the loop stops at the first value
// out of tolerance, and the message shows both lists whole either way.
Verdict numbers_verdict(const std::string& what, const std::vector<double>& actual, const ExpectedNumbers& e) {
  bool pass = actual.size() == e.values.size();
  for (std::size_t i = 0; pass && i < actual.size(); ++i) pass = within(actual[i], e.values[i], e.abs, e.rel);
  return {pass, what + " = " + shown(actual) + ", expected " + shown(e.values) + " " + tolerance(e.abs, e.rel)};
}

Verdict missing(const std::string& what, const std::string& why) { return {false, what + ": " + why}; }

// One of the two names the product was set with, and that one's value.
Verdict specification_verdict(const std::string& what, const std::string& name, const ExpectedNumbers& value,
                              const ProductSet& set) {
  if (set.names[0] != name && set.names[1] != name)
    return missing(what, "not a specification of the product (it was set with '" + set.names[0] + "' and '" +
                             set.names[1] + "')");
  return numbers_verdict(what, {set.values[set.names[0] == name ? 0 : 1]}, value);
}

// The product's last setProduct (set; null when it was never set) against each of its expectations.
void product_verdicts(std::int32_t number, const ExpectedProduct& expected, const ProductSet* set,
                      std::vector<Verdict>& out) {
  std::string product = "product " + std::to_string(number);
  // Each expectation of a product that was never set fails on its own, so one missing setProduct
  // yields a verdict per expected item.
  if (expected.amount)
    out.push_back(set ? numbers_verdict(product + " amount", {set->amount}, *expected.amount)
                      : missing(product + " amount", "never set"));
  if (expected.composition)
    out.push_back(set ? numbers_verdict(product + " composition", set->composition, *expected.composition)
                      : missing(product + " composition", "never set"));
  for (const auto& [name, value] : expected.specifications) {
    std::string what = product + " " + name;
    out.push_back(set ? specification_verdict(what, name, value, *set) : missing(what, "never set"));
  }
}

// A real parameter within its tolerance, the others equal (a strict entry may have accepted a
// value of another type, which is then not equal).
Verdict parameter_verdict(const Case& c, const Learned& learned, const std::string& name,
                          const ExpectedParameter& expected) {
  std::string what = "parameter '" + name + "'";
  if (!learned.parameter_write_counts.count(name)) return missing(what, "never written");
  const CaseParameter& p = c.parameters.find(name)->second;
  // Tolerances apply only when both sides are real; any other pairing compares the JSON forms and
  // ignores abs and rel.
  if (p.type == kReal && expected.value.type == kReal)
    return numbers_verdict(what, {p.real}, ExpectedNumbers{{expected.value.real}, expected.abs, expected.rel});
  Json actual = parameter_json(p), wanted = parameter_json(expected.value);
  return {actual == wanted, what + " = " + actual.dump() + ", expected " + wanted.dump()};
}

Verdict lines_verdict(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  // The first differing line, counted from 1, is reported before any difference in count, so a
  // count mismatch is named only when the shorter list is a prefix of the longer.
  for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i)
    if (actual[i] != expected[i])
      return {false, "report line " + std::to_string(i + 1) + " = " + Json(actual[i]).dump() + ", expected " +
                         Json(expected[i]).dump()};
  if (actual.size() != expected.size())
    return {false, "report lines: " + std::to_string(actual.size()) + ", expected " + std::to_string(expected.size())};
  return {true, "report lines: the " + std::to_string(expected.size()) + " expected"};
}

// The last report (null when none was set) against its expected text and lines.
void report_verdicts(const ExpectedReport& expected, const Report* last, std::vector<Verdict>& out) {
  if (expected.text)
    out.push_back(last ? Verdict{last->text == *expected.text, "report text = " + Json(last->text).dump() +
                                                                   ", expected " + Json(*expected.text).dump()}
                       : missing("report text", "never set"));
  // A report that was set without lines fails with its own reason, distinct from there being no
  // report at all.
  if (expected.lines)
    out.push_back(!last         ? missing("report lines", "never set")
                  : !last->lines ? missing("report lines", "no \"Report.txt\" while the report request was outstanding")
                                 : lines_verdict(*last->lines, *expected.lines));
}

Verdict log_verdict(const Learned& learned, const std::string& text, bool found) {
  return {found, "a log message containing " + Json(text).dump() +
                     (found ? "" : ": none of " + std::to_string(learned.log_messages.total()) + " contains it")};
}

Verdict failed_requests_verdict(const Learned& learned) {
  std::size_t failed = learned.failed_requests.total();
  return {failed == 0, "no failed requests" + (failed ? ": " + std::to_string(failed) + " failed" : std::string())};
}

}  // namespace

std::vector<Verdict> check_expectations(const Case& c, const Learned& learned) {
  const Expectations& e = c.expect;
  std::vector<Verdict> out;
  for (const auto& [number, expected] : e.products) {
    auto it = learned.products.find(number);
    product_verdicts(number, expected, it == learned.products.end() ? nullptr : &it->second, out);
  }
  for (const auto& [name, expected] : e.parameters) out.push_back(parameter_verdict(c, learned, name, expected));
  if (e.report) report_verdicts(*e.report, learned.reports.latest(), out);
  // log_found is read at the same index as the case's log texts, so it needs an entry for each of
  // them.
  for (std::size_t i = 0; i < e.log.size(); ++i) out.push_back(log_verdict(learned, e.log[i], learned.log_found[i]));
  if (e.no_failed_requests) out.push_back(failed_requests_verdict(learned));
  return out;
}

}  // namespace qm::host
