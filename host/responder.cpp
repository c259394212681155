#include "host/responder.h"

#include <cmath>
#include <fstream>

#include "channel/catalogue.h"
#include "host/checks.h"
#include "host/expectations.h"
#include "host/format.h"

namespace qm::host {

namespace {

std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

const char* type_name(std::int32_t type) {
  switch (type) {
    case kReal: return "a real";
    case kInteger: return "an integer";
    case kBoolean: return "a boolean";
    case kText: return "a text";
    default: return "an unknown value type";
  }
}

// Where x lies in a curve's table: the row, or the two rows and the fraction between them; false
// outside the table.
bool locate(const Curve& curve, double x, Reply& out) {
  if (curve.at.empty()) {
    out.kind = Reply::Kind::row;
    out.row = &curve.values.front();
    return true;
  }
  if (!(x >= curve.at.front() && x <= curve.at.back())) return false;
  std::size_t i = 1;
  while (i < curve.at.size() && curve.at[i] < x) ++i;
  if (i == curve.at.size() || curve.at[i - 1] == x) {
    out.kind = Reply::Kind::row;
    out.row = &curve.values[i - 1];
    return true;
  }
  out.kind = Reply::Kind::interpolated;
  out.row = &curve.values[i - 1];
  out.next = &curve.values[i];
  out.t = (x - curve.at[i - 1]) / (curve.at[i] - curve.at[i - 1]);
  return true;
}

bool close(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

std::string describe(std::int32_t code, const Json& fields) {
  return std::string(request_name(code)) + " (" + std::to_string(code) + ") " + dump(fields);
}

std::string text(std::string_view view) { return std::string(view); }

Reply count_reply(std::int32_t count) {
  Reply r;
  r.kind = Reply::Kind::count;
  r.count = count;
  return r;
}
Reply text_reply(std::string_view text) {
  Reply r;
  r.kind = Reply::Kind::text;
  r.text = text;
  return r;
}

std::vector<std::string> read_lines(const std::string& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = static_cast<bool>(in);
  std::vector<std::string> lines;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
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

Responder::Responder(Case c, std::string workdir)
    : case_(std::move(c)), workdir_(std::move(workdir)), log_found_(case_.expect.log.size(), false) {}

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
      if (count_sign(findings.items[i].kind)) sign = describe(findings.items[i]);
    if (!sign.empty()) {
      mismatch_ = "the script's compound count is not the case's " + std::to_string(case_.n) +
                  " (\"compounds\" in " + case_.file + "): " + where + " " + sign +
                  "; give qmInit the case's compound count";
      failures_.push_back(mismatch_);
    }
  }
  for (std::size_t i = 0; i < findings.count; ++i)
    if (!count_sign(findings.items[i].kind)) warnings_.add() = where + ": " + describe(findings.items[i]);
}

void Responder::failed(std::int64_t seq, std::int32_t code, const std::string& text) {
  FailedRequest& f = failed_.add();
  f.seq = seq;
  f.code = code;
  f.text = text;
}

Answer Responder::missing(const std::string& what) const {
  Answer a;
  a.status = 1;
  a.text = "no " + what + " in " + case_.file;
  return a;
}

Answer Responder::answer(Request& request) {
  ++seq_;
  // The report's lines exist only while its request is outstanding: read them first.
  if (request.code == kReport) {
    bool found = false;
    std::vector<std::string> lines = read_lines(workdir_ + "/Report.txt", found);
    request.has_report_lines = true;
    if (found) request.report_lines = std::move(lines);
  }
  Answer a;
  bool injected = false;
  for (Injection& injection : case_.inject) {
    if (injection.times == 0 || !matches(injection.match, request)) continue;
    if (injection.times > 0) --injection.times;
    if (injection.status) a = Answer{injection.status, injection.text, Reply{}, 0};
    else a = case_.strict ? from_strict(request) : from_case(request);
    a.delay = injection.delay;
    injected = true;
    break;
  }
  if (!injected) a = case_.strict ? from_strict(request) : from_case(request);
  if (a.status == 0) take_effects(request);
  return a;
}

void Responder::take_effects(const Request& request) {
  switch (request.code) {
    case kSetProduct: {
      ProductSet& p = products_[request.integer("product number")];
      p.value = request.real("argument 2");
      Reals composition = request.reals("composition");
      p.composition.resize(composition.count);
      composition.copy_to(p.composition.data());
      p.names[0] = request.text("first specification name");
      p.names[1] = request.text("second specification name");
      p.values[0] = request.real("first specification value");
      p.values[1] = request.real("second specification value");
      ++p.times;
      break;
    }
    case kReport: {
      Report& r = reports_.add();
      r.text = request.text("report text");
      r.lines = request.report_lines;
      break;
    }
    case kLogMessage: {
      std::string_view message = request.text("message");
      for (std::size_t i = 0; i < log_found_.size(); ++i)
        if (!log_found_[i] && message.find(case_.expect.log[i]) != std::string_view::npos) log_found_[i] = true;
      logs_.add() = message;
      break;
    }
    default: break;
  }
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
    std::string diff;
    if (e.match.code != request.code) {
      diff = "expected " + describe(e.match.code, e.match.fields);
    } else {
      Json fields = fields_json(request);
      for (auto it = e.match.fields.begin(); it != e.match.fields.end(); ++it) {
        auto field = fields.find(it.key());
        if (!diff.empty()) diff += "; ";
        if (field == fields.end()) {
          diff += "'" + it.key() + "' is not a field of this request";
        } else if (*field != it.value()) {
          diff += "'" + it.key() + "' is " + dump(*field) + ", expected " + dump(it.value());
        } else {
          diff.resize(diff.size() - 2);
        }
      }
    }
    a.text = "strict mode: request #" + std::to_string(seq_) + ", " + describe(request.code, fields_json(request)) +
             ", differs from expected request " + std::to_string(next_expected_ + 1) + ": " + diff;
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
  verdicts_ = check_expectations(*this);
  for (const Verdict& v : verdicts_)
    if (!v.pass) failures_.push_back("expectation failed: " + v.line);
}

Answer Responder::from_case(const Request& request) {
  Answer a;
  switch (request.code) {
    case kFeedProperty: {
      auto feed = request.integer("feed number");
      auto property = request.text("property name");
      auto it = case_.feeds.find(feed);
      if (it == case_.feeds.end()) return missing("feed " + std::to_string(feed));
      auto value = it->second.find(property);
      if (value == it->second.end())
        return missing("value for feed " + std::to_string(feed) + " property " + in_quotes(text(property)));
      a.reply = Reply::of(value->second.reply);
      return a;
    }
    case kSetProduct: {
      auto product = request.integer("product number");
      if (case_.product_count && (product < 1 || product > *case_.product_count)) {
        a.status = 1;
        a.text = "product " + std::to_string(product) + " does not exist: the unit operation has " +
                 std::to_string(*case_.product_count) + " product(s) (" + case_.file + ")";
      }
      return a;
    }
    case kReport:
    case kLogMessage: return a;
    case kGetParameter: {
      auto name = request.text("parameter name");
      auto it = case_.parameters.find(name);
      if (it == case_.parameters.end()) return missing("parameter " + in_quotes(text(name)));
      a.reply.kind = Reply::Kind::parameter;
      a.reply.parameter = &it->second;
      return a;
    }
    case kSetParameter: {
      auto name = request.text("parameter name");
      auto type = request.integer("value type");
      auto it = case_.parameters.find(name);
      if (it == case_.parameters.end()) return missing("parameter " + in_quotes(text(name)));
      CaseParameter& p = it->second;
      if (p.type != type || type < kReal || type > kText) {
        a.status = 1;
        a.text = "parameter " + in_quotes(text(name)) + " is " + type_name(p.type) + "; setParameter gave " +
                 type_name(type);
        return a;
      }
      ++write_counts_[it->first];
      ParameterWrite& w = writes_.add();
      w.name = it->first;
      w.before = p;
      switch (type) {
        case kReal: p.real = request.real("value"); break;
        case kInteger:
        case kBoolean: p.integer = request.integer("value"); break;
        case kText: p.text = request.text("value"); break;
      }
      w.after = p;
      return a;
    }
    case kCompoundConstant: {
      auto name = request.text("constant name");
      auto it = case_.constant_replies.find(name);
      if (it == case_.constant_replies.end()) return missing("compound constant " + in_quotes(text(name)));
      a.reply = Reply::of(it->second);
      return a;
    }
    case kTDependentProperty:
    case kPDependentProperty: {
      bool t = request.code == kTDependentProperty;
      const char* state = t ? "temperature" : "pressure";
      auto property = request.text("property name");
      double x = request.real(state);
      const auto& curves = t ? case_.t_dependent : case_.p_dependent;
      auto it = curves.find(property);
      if (it == curves.end()) return missing(std::string(state) + "-dependent property " + in_quotes(text(property)));
      if (!locate(it->second, x, a.reply)) {
        a.status = 1;
        a.text = std::string(state) + " " + number(x) + " is outside the table of " + in_quotes(text(property)) +
                 " (" + number(it->second.at.front()) + " to " + number(it->second.at.back()) + ") in " + case_.file;
        return a;
      }
      return a;
    }
    case kSinglePhaseProperty: {
      auto property = request.text("property name");
      auto phase = request.text("phase label");
      auto it = case_.single_phase.find(property);
      const PropertyAnswer* found = nullptr;
      if (it != case_.single_phase.end()) {
        auto value = it->second.find(phase);
        if (value != it->second.end()) found = &value->second;
      }
      if (!found)
        return missing("single-phase property " + in_quotes(text(property)) + " for phase " + in_quotes(text(phase)));
      a.reply = Reply::of(found->reply);
      return a;
    }
    case kTwoPhaseProperty: {
      auto property = request.text("property name");
      auto phase1 = request.text("first phase label");
      auto phase2 = request.text("second phase label");
      const PropertyAnswer* found = nullptr;
      auto it = case_.two_phase.find(property);
      if (it != case_.two_phase.end()) {
        auto first = it->second.find(phase1);
        if (first != it->second.end()) {
          auto second = first->second.find(phase2);
          if (second != first->second.end()) found = &second->second;
        }
      }
      if (!found)
        return missing("two-phase property " + in_quotes(text(property)) + " for phases " + in_quotes(text(phase1)) +
                       " and " + in_quotes(text(phase2)));
      a.reply = Reply::of(found->reply);
      return a;
    }
    case kUnitOfMeasure: {
      auto property = request.text("property name");
      auto it = case_.units.find(property);
      if (it == case_.units.end()) return missing("unit of measure for " + in_quotes(text(property)));
      a.reply = text_reply(it->second);
      return a;
    }
    case kUnitOperationName:
      if (!case_.name) return missing("unit operation name (\"unit\": {\"name\": ...})");
      a.reply = text_reply(*case_.name);
      return a;
    case kNumberOfFeeds:
      if (!case_.feed_count) return missing("number of feeds (\"unit\": {\"feeds\": ...})");
      a.reply = count_reply(*case_.feed_count);
      return a;
    case kNumberOfProducts:
      if (!case_.product_count) return missing("number of products (\"unit\": {\"products\": ...})");
      a.reply = count_reply(*case_.product_count);
      return a;
    case kFeedEquilibrium: {
      auto feed = request.integer("feed number");
      auto it = case_.feed_equilibrium.find(feed);
      if (it == case_.feed_equilibrium.end()) return missing("equilibrium for feed " + std::to_string(feed));
      a.reply = Reply::of(it->second.reply);
      return a;
    }
    case kEquilibrium:
    case kEquilibriumProperty: {
      std::string_view names[2] = {request.text("first specification name"), request.text("second specification name")};
      double values[2] = {request.real("first specification value"), request.real("second specification value")};
      bool property = request.code == kEquilibriumProperty;
      std::string_view name = property ? request.text("property name") : std::string_view();
      for (const EquilibriumEntry& e : case_.equilibrium) {
        if (e.names[0] != names[0] || e.names[1] != names[1]) continue;
        if (e.values && !(close((*e.values)[0], values[0]) && close((*e.values)[1], values[1]))) continue;
        if (!property && e.answer) {
          a.reply = Reply::of(e.answer->reply);
          return a;
        }
        auto it = e.properties.find(name);
        if (property && it != e.properties.end()) {
          a.reply.kind = Reply::Kind::real;
          a.reply.real = it->second;
          return a;
        }
      }
      std::string specs = "specifications " + in_quotes(text(names[0])) + " = " + number(values[0]) + " and " +
                          in_quotes(text(names[1])) + " = " + number(values[1]);
      return missing(property ? "equilibrium property " + in_quotes(text(name)) + " for " + specs
                              : "equilibrium for " + specs);
    }
    default: break;
  }
  a.status = 1;
  a.text = "unknown request code " + std::to_string(request.code);
  return a;
}

}  // namespace qm::host
