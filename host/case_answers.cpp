/*
 * Answers each request to the host by one of three routes, tried in this order: an injection of
 * the case that matches it, the case's strict list of expected requests taken in order, or the
 * answer method that the request's kind names. After any answer with status 0 the kind's effects
 * method records what the request changed, so a failed request leaves nothing for the summary.
 * Strict mode keeps a cursor into the expected list. A request that does not match, or that comes
 * after the list is used up, fails with status 1 and is added to the failures, and finish adds the
 * expected requests that never came.
 */
#include "host/case_answers.h"

#include "channel/catalogue.h"
#include "host/format.h"
#include "host/kinds.h"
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
  // A different code is reported on its own, as the whole expected request, without comparing any
  // fields.
  if (expected.code != request.code) return "expected " + describe(expected.code, expected.fields);
  Json fields = fields_json(request);
  std::string diff;
  for (auto it = expected.fields.begin(); it != expected.fields.end(); ++it) {
    auto field = fields.find(it.key());
    // A field counts as matching only when the request has it with an equal JSON value. For
    // example, an expected {"feed": 2} against a request holding feed 3 gives "'feed' is 3,
    // expected 2".
    if (field != fields.end() && *field == it.value()) continue;
    if (!diff.empty()) diff += "; ";
    if (field == fields.end()) diff += "'" + it.key() + "' is not a field of this request";
    else diff += "'" + it.key() + "' is " + dump(*field) + ", expected " + dump(it.value());
  }
  return diff;
}

// The first injection that matches the request and has times left, one time taken; null when none.
const Injection* take_injection(std::vector<Injection>& injections, const Request& request) {
  // A times of 0 means the injection is used up. A negative times is never decremented, so that
  // injection matches without limit.
  for (Injection& injection : injections) {
    if (injection.times == 0 || !matches(injection.match, request)) continue;
    if (injection.times > 0) --injection.times;
    return &injection;
  }
  return nullptr;
}

}  // namespace

bool matches(const Match& match, const Request& request) {
  if (match.code != request.code) return false;
  for (auto it = match.fields.begin(); it != match.fields.end(); ++it)
    if (!field_equals(request, it.key(), it.value())) return false;
  return true;
}

Answer CaseAnswers::failure(std::string text, std::int32_t status) const {
  Answer a;
  a.status = status;
  a.text = std::move(text);
  return a;
}

Answer CaseAnswers::missing(const std::string& what) const { return failure("no " + what + " in " + case_.file); }

Answer CaseAnswers::answer(const Request& request) {
  // Every request is counted, including injected and failed ones, so strict-mode messages number
  // requests from #1 in the order they arrived.
  ++seq_;
  const Injection* injection = take_injection(case_.inject, request);
  // An injected status is taken before an injected reply. An injection with neither still takes
  // one of its times and supplies its delay, but the answer comes from the strict list or the
  // case.
  Answer a = injection && injection->status ? failure(injection->text, injection->status)
             : injection && injection->reply ? Answer{0, {}, Reply::of(*injection->reply), 0}
             : case_.strict                  ? from_strict(request)
                                             : from_case(request);
  if (injection) a.delay = injection->delay;
  const RequestKind* kind = request.kind;
  // Effects run only for a success, and only for a kind that has them.
  if (a.status == 0 && kind && kind->effects) (this->*kind->effects)(request);
  return a;
}

Answer CaseAnswers::from_strict(const Request& request) {
  const std::vector<Expected>& list = *case_.strict;
  Answer a;
  a.status = 1;
  if (next_expected_ >= list.size()) {
    a.text = "strict mode: request #" + std::to_string(seq_) + ", " + describe(request.code, fields_json(request)) +
             ", comes after the " + std::to_string(list.size()) + " expected requests";
    learned_.failures.push_back(a.text);
    return a;
  }
  const Expected& e = list[next_expected_];
  // A mismatch leaves the cursor where it is, so the next request is compared with the same
  // expected entry again.
  if (!matches(e.match, request)) {
    a.text = "strict mode: request #" + std::to_string(seq_) + ", " + describe(request.code, fields_json(request)) +
             ", differs from expected request " + std::to_string(next_expected_ + 1) + ": " +
             difference(e.match, request);
    learned_.failures.push_back(a.text);
    return a;
  }
  // The expected entry's own status and text are returned, so a strict list can script failures
  // that still count as matched.
  ++next_expected_;
  a.status = e.status;
  a.text = e.text;
  a.reply = Reply::of(e.prepared);
  return a;
}

Answer CaseAnswers::from_case(const Request& request) {
  // A code with no entry in the kinds' table cannot be dispatched, and it fails with the default
  // status.
  if (!request.kind) return failure("unknown request code " + std::to_string(request.code));
  return (this->*request.kind->answer)(request);
}

void CaseAnswers::finish() {
  if (!case_.strict || next_expected_ >= case_.strict->size()) return;
  const Expected& e = (*case_.strict)[next_expected_];
  learned_.failures.push_back("strict mode: " + std::to_string(case_.strict->size() - next_expected_) +
                              " expected request(s) never came, the first: request " +
                              std::to_string(next_expected_ + 1) + ", " + describe(e.match.code, e.match.fields));
  // Moving the cursor to the end makes a second finish add nothing.
  next_expected_ = case_.strict->size();
}

}  // namespace qm::host
