// The case file: the unit operation as the host sees it (docs/case-file.md). Loaded and checked
// whole before Scilab starts, so that a fault is reported with its place in the document.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/reply.h"
#include "host/request.h"

namespace qm::host {

// A fault in the case file, its text naming the file and the place ("case.json: feeds[\"1\"]: ...").
struct CaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Maps by name are searched with the request's texts as they lie in the mailbox.
template <class T>
using ByName = std::map<std::string, T, std::less<>>;

// A T- or P-dependent property: N values, constant or tabulated over increasing points.
struct Curve {
  std::vector<double> at;                  // empty: the same values everywhere
  std::vector<std::vector<double>> values;  // one row of N per point (one row when at is empty)
};

struct EquilibriumEntry {
  std::string names[2];
  std::optional<std::vector<double>> values;  // the two equilibrium specification values, when they must match
  std::optional<Prepared> answer;  // in mailbox form
  ByName<double> properties;
};

struct CaseParameter {
  std::int32_t type = 0;  // 0 real, 1 integer, 2 boolean, 3 text, other: answered raw without value
  double real = 0;
  std::int32_t integer = 0;  // integer and boolean
  std::string text;
};

// A value type as messages name it: "a real", "an integer", "a boolean", "a text" (any other: "an
// unknown value type").
const char* value_type_name(std::int32_t type);

// Picks requests by code and by decoded fields.
struct Match {
  std::int32_t code = 0;
  Json fields = Json::object();
};

struct Injection {
  Match match;
  std::int32_t status = 0;  // 0: answer as usual (after the delay), or with the reply below
  std::string text;
  std::optional<Prepared> reply;  // in mailbox form: answer this instead of the case's data
  double delay = 0;          // seconds
  std::int64_t times = -1;   // -1: every matching request
};

struct Expected {
  Match match;
  std::int32_t status = 0;
  std::string text;
  Json reply;        // record form, for status 0
  Prepared prepared;  // the same in mailbox form
};

// A number or a list of numbers that a run must end with: |actual - expected| <= abs + rel * |expected|.
struct ExpectedNumbers {
  std::vector<double> values;
  double abs = 0, rel = 0;
};

struct ExpectedProduct {
  std::optional<ExpectedNumbers> amount, composition;
  ByName<ExpectedNumbers> specifications;
};

// The value a parameter must have been written with last (abs and rel for a real).
struct ExpectedParameter {
  CaseParameter value;
  double abs = 0, rel = 0;
};

// The text and the lines of the last report, each when given.
struct ExpectedReport {
  std::optional<std::string> text;
  std::optional<std::vector<std::string>> lines;
};

// What a run must end with, checked after Scilab ends.
struct Expectations {
  std::map<std::int32_t, ExpectedProduct> products;
  ByName<ExpectedParameter> parameters;
  std::optional<ExpectedReport> report;
  std::vector<std::string> log;  // texts that some log message contains
  bool no_failed_requests = false;
};

struct Case {
  std::string file;  // the name used in messages (the path as given)
  std::optional<std::string> script;  // the "script" key, as a path from the current folder
  std::optional<std::string> name;
  std::optional<std::int32_t> feed_count, product_count;
  std::int32_t n = 0;
  std::vector<std::string> compounds;  // empty when only the count was given
  std::vector<std::string> phases;
  // The answers that the case gives whole, each in mailbox form from the moment it is loaded.
  std::map<std::int32_t, ByName<Prepared>> feeds;
  ByName<Prepared> constant_replies;
  ByName<Curve> t_dependent, p_dependent;
  ByName<ByName<Prepared>> single_phase;  // property, phase
  ByName<ByName<ByName<Prepared>>> two_phase;  // property, phase 1, phase 2
  ByName<std::string> units;
  std::map<std::int32_t, Prepared> feed_equilibrium;
  std::vector<EquilibriumEntry> equilibrium;
  ByName<CaseParameter> parameters;
  std::vector<Injection> inject;
  std::optional<std::vector<Expected>> strict;
  Expectations expect;
  std::size_t mailbox = 1 << 20;
};

// Parses a case document; file is the name used in messages.
Case parse_case(const std::string& text, const std::string& file);
// Reads and parses a case file.
Case load_case(const std::string& path);

// The request code named by a number or a request name; 0 when none.
std::int32_t code_of(const Json& request);

}  // namespace qm::host
