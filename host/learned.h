// What a run learns of the script: the products it set, the parameters it wrote, its log messages
// and reports, the requests answered with an error, the faults and warnings found in its requests,
// and, at the end, the expectations' verdicts and why the run fails. The summary, the expectations
// and the reports read it; what it keeps of a loop is a bounded sample.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "channel/catalogue.h"
#include "host/case_file.h"
#include "host/sample.h"

namespace qm::host {

struct ProductSet {
  double amount = 0;
  std::vector<double> composition;
  std::string names[2];
  double values[2] = {0, 0};
  int times = 0;  // how often the script set this product
};

// A parameter's value as the record shows it.
inline Json parameter_json(const CaseParameter& p) {
  switch (p.type) {
    case kReal: return p.real;
    case kInteger: return p.integer;
    case kBoolean: return p.integer != 0;
    case kText: return p.text;
    default: return nullptr;
  }
}

struct ParameterWrite {
  std::string name;
  std::optional<CaseParameter> before;  // none: not one of the case's parameters
  CaseParameter after;
};

// A request answered with an error.
struct FailedRequest {
  std::int64_t seq = 0;
  std::int32_t code = 0;  // 0: not understood
  std::string text;
};

// An expectation of the case file, checked at the end of the run.
struct Verdict {
  bool pass = false;
  std::string line;  // what was expected and what the run gave
};

struct Report {
  std::string text;
  std::optional<std::vector<std::string>> lines;  // empty when "Report.txt" was missing
};

struct Learned {
  std::map<std::int32_t, ProductSet> products;
  Sample<ParameterWrite> parameter_writes;
  Sample<std::string> log_messages;
  Sample<Report> reports;
  Sample<FailedRequest> failed_requests;
  // What breaks the unit operation in a simulator (empty when the run is lenient).
  Sample<std::string> faults;
  Sample<std::string> warnings;
  // The first sign that the script's compound count is not the case's; empty when none was seen.
  std::string count_mismatch;
  // Which of the case's expected log texts some log message contained.
  std::vector<bool> log_found;
  // The expectations' verdicts, in the case file's order (after the run's end).
  std::vector<Verdict> verdicts;
  // Parameters written, by name, how often.
  ByName<int> parameter_write_counts;
  // Why the run fails, in order: another compound count, strict-mode differences, faults,
  // expectations that do not hold; empty when it passes.
  std::vector<std::string> failures;
};

}  // namespace qm::host
