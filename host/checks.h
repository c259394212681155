// What the host can tell from a request's fields. The mailbox does not carry the compound count:
// a script whose count differs from the case's sends compositions of another length, and the
// fields after them are read from the wrong places (a text's bytes as a number, a number's bytes
// as a text). Only what a correct script never sends is such a sign, since it fails the run;
// what a script may send (a control character in a label, an underflow's subnormal) is at most a
// warning. Besides those signs, values that no unit operation wants are found here: a non-finite
// number (a fault: the simulator cannot use it), a negative amount or pressure, a composition whose
// sum is far from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/request.h"

namespace qm::host {

struct Finding {
  enum class Kind : std::uint8_t {
    // signs of another compound count: what no script sends
    not_text,        // a text field holds bytes that are not UTF-8
    text_as_number,  // a real field holds what can only be a text's bytes
    // a fault of the unit operation: what breaks it in a simulator
    non_finite,
    // warnings, among them the doubtful signs: what a script seldom sends
    control_characters,  // a text field holds control characters, as a number's bytes may
    text_like_number,    // a tiny real field whose bytes are a short text's, as a name's may be
    negative_amount,
    negative_pressure,
    composition_sum,
  };
  Kind kind;
  const char* field;
  double value;  // the number found, or the composition's sum
};

struct Findings {
  static constexpr std::size_t kMax = 8;
  Finding items[kMax];  // the first `count` of them
  std::size_t count = 0;
  void add(Finding::Kind kind, const char* field, double value) {
    if (count < kMax) items[count++] = Finding{kind, field, value};
  }
};

// How far a composition's sum may lie from 1 before it is a warning.
constexpr double kCompositionSlack = 0.01;

// Whether the request has a composition: only then does its layout depend on the compound count.
bool carries_composition(const Request& request);

// Checks a decoded request (still lying in the mailbox), allocating nothing.
void check_request(const Request& request, Findings& out);

// What a finding does to the run: a sign of another compound count fails it; a fault fails it
// unless the run is lenient, which lists it as a warning; a warning is listed.
enum class Severity : std::uint8_t { count_sign, fault, warning };

inline Severity severity(Finding::Kind kind) {
  switch (kind) {
    case Finding::Kind::not_text:
    case Finding::Kind::text_as_number: return Severity::count_sign;
    case Finding::Kind::non_finite: return Severity::fault;
    default: return Severity::warning;
  }
}

// The finding for a person: "'composition' sums to 1.3".
std::string describe(const Finding& finding);

}  // namespace qm::host
