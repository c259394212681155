#include "host/expectations.h"

#include <cmath>

#include "channel/catalogue.h"
#include "host/format.h"

namespace qm::host {

namespace {

// Expected and actual values with ten digits, so that a near miss shows where they differ.
std::string shown(double x) { return number(x, 10); }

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

Verdict numbers_verdict(const std::string& what, const std::vector<double>& actual, const ExpectedNumbers& e) {
  bool pass = actual.size() == e.values.size();
  for (std::size_t i = 0; pass && i < actual.size(); ++i) pass = within(actual[i], e.values[i], e.abs, e.rel);
  return {pass, what + " = " + shown(actual) + ", expected " + shown(e.values) + " " + tolerance(e.abs, e.rel)};
}

Verdict missing(const std::string& what, const std::string& why) { return {false, what + ": " + why}; }

}  // namespace

std::vector<Verdict> check_expectations(const Responder& responder) {
  const Case& c = responder.scenario();
  const Expectations& e = c.expect;
  std::vector<Verdict> out;

  for (const auto& [number, expected] : e.products) {
    std::string product = "product " + std::to_string(number);
    auto it = responder.products().find(number);
    const ProductSet* set = it == responder.products().end() ? nullptr : &it->second;
    if (expected.amount) {
      if (!set) out.push_back(missing(product + " amount", "never set"));
      else out.push_back(numbers_verdict(product + " amount", {set->value}, *expected.amount));
    }
    if (expected.composition) {
      if (!set) out.push_back(missing(product + " composition", "never set"));
      else out.push_back(numbers_verdict(product + " composition", set->composition, *expected.composition));
    }
    for (const auto& [name, value] : expected.specifications) {
      std::string what = product + " " + name;
      if (!set) {
        out.push_back(missing(what, "never set"));
      } else if (set->names[0] != name && set->names[1] != name) {
        out.push_back(missing(what, "not a specification of the product (it was set with '" + set->names[0] +
                                        "' and '" + set->names[1] + "')"));
      } else {
        out.push_back(numbers_verdict(what, {set->values[set->names[0] == name ? 0 : 1]}, value));
      }
    }
  }

  for (const auto& [name, expected] : e.parameters) {
    std::string what = "parameter '" + name + "'";
    auto count = responder.parameter_write_counts().find(name);
    if (count == responder.parameter_write_counts().end()) {
      out.push_back(missing(what, "never written"));
      continue;
    }
    const CaseParameter& p = c.parameters.find(name)->second;
    if (p.type == kReal) {
      ExpectedNumbers n{{expected.value.real}, expected.abs, expected.rel};
      out.push_back(numbers_verdict(what, {p.real}, n));
    } else {
      Json actual = parameter_json(p), wanted = parameter_json(expected.value);
      out.push_back({actual == wanted, what + " = " + actual.dump() + ", expected " + wanted.dump()});
    }
  }

  for (std::size_t i = 0; i < e.log.size(); ++i) {
    Json text(e.log[i]);
    out.push_back({responder.log_found()[i], "a log message containing " + text.dump() +
                                                 (responder.log_found()[i] ? "" : ": none of " +
                                                  std::to_string(responder.log_messages().total()) + " contains it")});
  }

  if (e.no_failed_requests) {
    std::size_t failed = responder.failed_requests().total();
    out.push_back({failed == 0, "no failed requests" + (failed ? ": " + std::to_string(failed) + " failed" : std::string())});
  }
  return out;
}

}  // namespace qm::host
