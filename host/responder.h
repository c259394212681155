// Answers decoded requests from a case, and keeps what the script did (products set, parameters
// written, log messages, reports) for the summary. A request that the case answers costs no
// allocation: the reply is found in the case's prepared data, and what the script did is kept in
// place (a bounded sample of what it does in a loop).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/case_file.h"
#include "host/kinds.h"
#include "host/reply.h"
#include "host/request.h"
#include "host/sample.h"

namespace qm::host {

struct Answer {
  std::int32_t status = 0;  // non-zero: text is the error
  std::string text;
  Reply reply;       // for status 0
  double delay = 0;  // seconds to wait before answering
};

struct ProductSet {
  double amount = 0;
  std::vector<double> composition;
  std::string names[2];
  double values[2] = {0, 0};
  int times = 0;  // how often the script set this product
};

struct ParameterWrite {
  std::string name;
  std::optional<CaseParameter> before;  // none: not one of the case's parameters
  CaseParameter after;
};

// A parameter's value as the record shows it.
Json parameter_json(const CaseParameter& p);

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

class Responder {
 public:
  // workdir is Scilab's working directory, where the gateway leaves "Report.txt" (empty: there is
  // no Scilab, and a report request keeps the lines it was given, as when a record is replayed). lenient: faults
  // of the unit operation (non-finite values, products never set) are warnings, not failures.
  Responder(Case c, std::string workdir, bool lenient = false);

  // The answer to a decoded request, found before anything is written over it. A report request
  // gains the field "report lines" (read from the working directory).
  Answer answer(Request& request);
  // Looks at request number seq (decoded, still in the mailbox) for signs of another compound
  // count and for values to warn of; leftover: it has bytes after its decoded fields. Allocates
  // nothing unless it finds something.
  void inspect(std::int64_t seq, const Request& request, bool leftover);
  // Notes request number seq answered with an error (code 0: not understood).
  void failed(std::int64_t seq, std::int32_t code, const std::string& text);
  // Ends the run: products never set are faults; expected requests of strict mode that never came,
  // warnings in strict mode, faults and expectations that do not hold become failures.
  void finish();

  const Case& scenario() const { return case_; }
  const std::map<std::int32_t, ProductSet>& products() const { return products_; }
  const Sample<ParameterWrite>& parameter_writes() const { return writes_; }
  const Sample<std::string>& log_messages() const { return logs_; }
  const Sample<Report>& reports() const { return reports_; }
  const Sample<FailedRequest>& failed_requests() const { return failed_; }
  // What breaks the unit operation in a simulator (empty when the run is lenient).
  const Sample<std::string>& faults() const { return faults_; }
  const Sample<std::string>& warnings() const { return warnings_; }
  // The first sign that the script's compound count is not the case's; empty when none was seen.
  const std::string& count_mismatch() const { return mismatch_; }
  // Which of the case's expected log texts some log message contained.
  const std::vector<bool>& log_found() const { return log_found_; }
  // The expectations' verdicts, in the case file's order (after finish).
  const std::vector<Verdict>& verdicts() const { return verdicts_; }
  // Parameters written, by name, how often.
  const ByName<int>& parameter_write_counts() const { return write_counts_; }
  // Why the run fails, in order: another compound count, strict-mode differences, faults,
  // expectations that do not hold; empty when it passes.
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  // The request kinds' rows name the answers and effects below.
  friend struct RequestKinds;

  Answer from_case(const Request& request);
  Answer from_strict(const Request& request);
  Answer missing(const std::string& what) const;
  Answer missing_products() const;
  Answer failure(std::string text, std::int32_t status = 1) const;

  // One answer from the case's data per request kind (host/answers.cpp).
  Answer feed_property(const Request& request);
  Answer set_product(const Request& request);
  Answer acknowledge(const Request& request);
  Answer get_parameter(const Request& request);
  Answer set_parameter(const Request& request);
  Answer compound_constant(const Request& request);
  Answer t_dependent_property(const Request& request);
  Answer p_dependent_property(const Request& request);
  Answer state_property(const Request& request, FieldName field, const ByName<Curve>& curves);
  Answer single_phase_property(const Request& request);
  Answer two_phase_property(const Request& request);
  Answer unit_of_measure(const Request& request);
  Answer unit_operation_name(const Request& request);
  Answer number_of_feeds(const Request& request);
  Answer number_of_products(const Request& request);
  Answer feed_equilibrium(const Request& request);
  Answer equilibrium(const Request& request);
  Answer equilibrium_property(const Request& request);
  // The place of a fault's description: among the warnings when the run is lenient.
  std::string& add_fault_or_warning(bool fault);
  // What a request answered with status 0 did, kept for the summary.
  void keep_product(const Request& request);
  void keep_parameter(const Request& request);
  void keep_report(const Request& request);
  void keep_log(const Request& request);

  Case case_;
  std::string workdir_;
  std::map<std::int32_t, ProductSet> products_;
  Sample<ParameterWrite> writes_;
  Sample<std::string> logs_;
  Sample<Report> reports_;
  Sample<FailedRequest> failed_;
  Sample<std::string> faults_;
  Sample<std::string> warnings_;
  bool lenient_;
  std::string mismatch_;
  std::vector<bool> log_found_;
  std::vector<Verdict> verdicts_;
  ByName<int> write_counts_;
  std::vector<std::string> failures_;
  std::size_t next_expected_ = 0;
  std::size_t seq_ = 0;
};

// Whether a request has the code and every field that a match names.
bool matches(const Match& match, const Request& request);

}  // namespace qm::host
