#include "host/responder.h"

#include "channel/catalogue.h"
#include "host/checks.h"
#include "host/expectations.h"
#include "host/format.h"
#include "record/request_json.h"

namespace qm::host {

using record::field_equals;
using record::fields_json;

namespace {

std::string describe(std::int32_t code, const Json& fields) {
  return std::string(request_name(code)) + " (" + std::to_string(code) + ") " + dump(fields);
}

// How a request differs from the expected one: another code, or each expected field that it lacks
// or holds with another value.
std::string difference(const Match& expected, const Request& request) {
  if (expected.code != request.code) return "expected " + describe(expected.code, expected.fields);
  Json fields = fields_json(request);
  std::string diff;
  for (auto it = expected.fields.begin(); it != expected.fields.end(); ++it) {
    auto field = fields.find(it.key());
    if (field != fields.end() && *field == it.value()) continue;
    if (!diff.empty()) diff += "; ";
    if (field == fields.end()) diff += "'" + it.key() + "' is not a field of this request";
    else diff += "'" + it.key() + "' is " + dump(*field) + ", expected " + dump(it.value());
  }
  return diff;
}

// The first injection that matches the request and has times left, one time taken; null when none.
const Injection* take_injection(std::vector<Injection>& injections, const Request& request) {
  for (Injection& injection : injections) {
    if (injection.times == 0 || !matches(injection.match, request)) continue;
    if (injection.times > 0) --injection.times;
    return &injection;
  }
  return nullptr;
}

}  // namespace

Json parameter_json(const CaseParameter& p) {
  switch (p.type) {
    case kReal: return p.real;
    case kInteger: return p.integer;
    case kBoolean: return p.integer != 0;
    case kText: return p.text;
    default: return nullptr;
  }
}

bool matches(const Match& match, const Request& request) {
  if (match.code != request.code) return false;
  for (auto it = match.fields.begin(); it != match.fields.end(); ++it)
    if (!field_equals(request, it.key(), it.value())) return false;
  return true;
}

Responder::Responder(Case c, std::string workdir, bool lenient)
    : case_(std::move(c)),
      workdir_(std::move(workdir)),
      lenient_(lenient),
      log_found_(case_.expect.log.size(), false) {}

void Responder::inspect(std::int64_t seq, const Request& request, bool leftover) {
  Findings findings;
  check_request(request, findings);
  if (!leftover && findings.count == 0) return;
  std::string where = "request #" + std::to_string(seq) + " (" + function_name(request.code) + ")";
  if (mismatch_.empty()) {
    std::string sign;
    if (leftover) sign = "has bytes after its last field, as if its compositions held more than " +
                                   std::to_string(case_.n) + " values";
    for (std::size_t i = 0; i < findings.count && sign.empty(); ++i)
      if (severity(findings.items[i].kind) == Severity::count_sign) sign = describe(findings.items[i]);
    if (!sign.empty()) {
      mismatch_ = "the script's compound count is not the case's " + std::to_string(case_.n) +
                  " (\"compounds\" in " + case_.file + "): " + where + " " + sign +
                  "; give qmInit the case's compound count";
      failures_.push_back(mismatch_);
    }
  }
  for (std::size_t i = 0; i < findings.count; ++i) {
    Severity s = severity(findings.items[i].kind);
    if (s == Severity::count_sign) continue;
    add_fault_or_warning(s == Severity::fault) = where + ": " + describe(findings.items[i]);
  }
}

std::string& Responder::add_fault_or_warning(bool fault) {
  return fault && !lenient_ ? faults_.add() : warnings_.add();
}

void Responder::failed(std::int64_t seq, std::int32_t code, const std::string& text) {
  FailedRequest& f = failed_.add();
  f.seq = seq;
  f.code = code;
  f.text = text;
}

Answer Responder::failure(std::string text, std::int32_t status) const {
  Answer a;
  a.status = status;
  a.text = std::move(text);
  return a;
}

Answer Responder::missing(const std::string& what) const { return failure("no " + what + " in " + case_.file); }

Answer Responder::answer(Request& request) {
  ++seq_;
  // The report's lines exist only while its request is outstanding: read them first.
  if (request.code == kReport && !workdir_.empty()) {
    record::read_report_lines(workdir_ + "/Report.txt", request);
  }
  const Injection* injection = take_injection(case_.inject, request);
  Answer a = injection && injection->status ? failure(injection->text, injection->status)
             : injection && injection->reply ? Answer{0, {}, Reply::of(*injection->reply), 0}
             : case_.strict                  ? from_strict(request)
                                             : from_case(request);
  if (injection) a.delay = injection->delay;
  const RequestKind* kind = request.kind;
  if (a.status == 0 && kind && kind->effects) (this->*kind->effects)(request);
  return a;
}

Answer Responder::from_strict(const Request& request) {
  const std::vector<Expected>& list = *case_.strict;
  Answer a;
  a.status = 1;
  if (next_expected_ >= list.size()) {
    a.text = "strict mode: request #" + std::to_string(seq_) + ", " + describe(request.code, fields_json(request)) +
             ", comes after the " + std::to_string(list.size()) + " expected requests";
    failures_.push_back(a.text);
    return a;
  }
  const Expected& e = list[next_expected_];
  if (!matches(e.match, request)) {
    a.text = "strict mode: request #" + std::to_string(seq_) + ", " + describe(request.code, fields_json(request)) +
             ", differs from expected request " + std::to_string(next_expected_ + 1) + ": " +
             difference(e.match, request);
    failures_.push_back(a.text);
    return a;
  }
  ++next_expected_;
  a.status = e.status;
  a.text = e.text;
  a.reply = Reply::of(e.prepared);
  return a;
}

void Responder::finish() {
  // An outlet that the unit operation leaves unset breaks it in a simulator.
  if (case_.product_count)
    for (std::int32_t product = 1; product <= *case_.product_count; ++product)
      if (!products_.count(product))
        add_fault_or_warning(true) = "product " + std::to_string(product) + " was never set";
  if (case_.strict && next_expected_ < case_.strict->size()) {
    const Expected& e = (*case_.strict)[next_expected_];
    failures_.push_back("strict mode: " + std::to_string(case_.strict->size() - next_expected_) +
                        " expected request(s) never came, the first: request " + std::to_string(next_expected_ + 1) +
                        ", " + describe(e.match.code, e.match.fields));
    next_expected_ = case_.strict->size();
  }
  if (case_.strict && !warnings_.empty())
    failures_.push_back("strict mode: " + std::to_string(warnings_.total()) + " warning(s), the first: " +
                        warnings_.first().front());
  if (!faults_.empty())
    failures_.push_back("the unit operation is broken: " + std::to_string(faults_.total()) + " fault(s), the first: " +
                        faults_.first().front() + " (--lenient makes faults warnings)");
  verdicts_ = check_expectations(*this);
  for (const Verdict& v : verdicts_)
    if (!v.pass) failures_.push_back("expectation failed: " + v.line);
}

Answer Responder::from_case(const Request& request) {
  if (!request.kind) return failure("unknown request code " + std::to_string(request.code));
  return (this->*request.kind->answer)(request);
}

}  // namespace qm::host
