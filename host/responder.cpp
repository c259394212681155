/*
 * Checks requests, notes failed ones and closes the run into a verdict, all through the shared
 * learned_ state. inspect turns a request's findings into one count-mismatch failure, faults or
 * warnings. failed keeps a bounded sample of error answers. finish, called once after serving
 * ends, adds outlet faults, lets the answers finish, then turns strict-mode warnings, faults and
 * unmet expectations into failures.
 */
#include "host/responder.h"

#include "host/checks.h"
#include "host/expectations.h"

namespace qm::host {

Responder::Responder(Case c, std::string workdir, bool lenient)
    : workdir_(std::move(workdir)), lenient_(lenient), answers_(std::move(c), learned_) {
  // One found-flag per expected log line, all unset until the run meets them.
  learned_.log_found.assign(answers_.scenario().expect.log.size(), false);
}

void Responder::inspect(std::int64_t seq, const Request& request, bool leftover) {
  Findings findings;
  check_request(request, findings);
  // A clean request returns here, before any string is built, so the common path allocates
  // nothing.
  if (!leftover && findings.count == 0) return;
  const Case& c = scenario();
  std::string where = "request #" + std::to_string(seq) + " (" + function_name(request.code) + ")";
  // Only the first sign of another compound count is kept and made a failure; later requests'
  // signs are dropped.
  if (learned_.count_mismatch.empty()) {
    std::string sign;
    if (leftover) sign = "has bytes after its last field, as if its compositions held more than " +
                                   std::to_string(c.n) + " values";
    // Leftover bytes take precedence; otherwise the first count_sign finding describes the
    // mismatch.
    for (std::size_t i = 0; i < findings.count && sign.empty(); ++i)
      if (severity(findings.items[i].kind) == Severity::count_sign) sign = describe(findings.items[i]);
    if (!sign.empty()) {
      learned_.count_mismatch = "the script's compound count is not the case's " + std::to_string(c.n) +
                                " (\"compounds\" in " + c.file + "): " + where + " " + sign +
                                "; give qmInit the case's compound count";
      learned_.failures.push_back(learned_.count_mismatch);
    }
  }
  for (std::size_t i = 0; i < findings.count; ++i) {
    Severity s = severity(findings.items[i].kind);
    // Count signs never become faults or warnings, even when a mismatch was already recorded.
    if (s == Severity::count_sign) continue;
    add_fault_or_warning(s == Severity::fault) = where + ": " + describe(findings.items[i]);
  }
}

std::string& Responder::add_fault_or_warning(bool fault) {
  // In lenient mode a fault lands among the warnings, so it fails the run only under strict mode.
  return fault && !lenient_ ? learned_.faults.add() : learned_.warnings.add();
}

void Responder::failed(std::int64_t seq, std::int32_t code, const std::string& text) {
  FailedRequest& f = learned_.failed_requests.add();
  f.seq = seq;
  f.code = code;
  f.text = text;
}

void Responder::finish() {
  const Case& c = scenario();
  // An outlet that the unit operation leaves unset breaks it in a simulator.
  if (c.product_count)
    for (std::int32_t product = 1; product <= *c.product_count; ++product)
      if (!learned_.products.count(product))
        add_fault_or_warning(true) = "product " + std::to_string(product) + " was never set";
  answers_.finish();
  // In strict mode any warning fails the run, quoting the first one kept.
  if (c.strict && !learned_.warnings.empty())
    learned_.failures.push_back("strict mode: " + std::to_string(learned_.warnings.total()) +
                                " warning(s), the first: " + learned_.warnings.first().front());
  if (!learned_.faults.empty())
    learned_.failures.push_back("the unit operation is broken: " + std::to_string(learned_.faults.total()) +
                                " fault(s), the first: " + learned_.faults.first().front() +
                                " (--lenient makes faults warnings)");
  // Expectations are checked last, after answers_.finish and the earlier failures, so they see the
  // run's complete learned state.
  learned_.verdicts = check_expectations(c, learned_);
  for (const Verdict& v : learned_.verdicts)
    if (!v.pass) learned_.failures.push_back("expectation failed: " + v.line);
}

}  // namespace qm::host
