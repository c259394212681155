#include "host/responder.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "channel/catalogue.h"

namespace qm::host {

namespace {

std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

const char* type_name(std::int32_t type) {
  switch (type) {
    case kReal: return "a real";
    case kInteger: return "an integer";
    case kBoolean: return "a boolean";
    case kText: return "a text";
    default: return "an unknown value type";
  }
}

Json parameter_json(const Parameter& p) {
  switch (p.type) {
    case kReal: return p.real;
    case kInteger: return p.integer;
    case kBoolean: return p.integer != 0;
    case kText: return p.text;
    default: return nullptr;
  }
}

Json parameter_reply(const Parameter& p) {
  Json reply{{"value type", p.type}};
  switch (p.type) {
    case kReal: reply["value"] = p.real; break;
    case kInteger:
    case kBoolean: reply["value"] = p.integer; break;
    case kText: reply["value"] = p.text; break;
    default: break;
  }
  return reply;
}

// The N values of a curve at x, interpolated linearly; false outside the table.
bool interpolate(const Curve& curve, double x, std::vector<double>& out) {
  if (curve.at.empty()) {
    out = curve.values.front();
    return true;
  }
  if (!(x >= curve.at.front() && x <= curve.at.back())) return false;
  std::size_t i = 1;
  while (i < curve.at.size() && curve.at[i] < x) ++i;
  if (i == curve.at.size() || curve.at[i - 1] == x) {
    out = curve.values[i - 1];
    return true;
  }
  double t = (x - curve.at[i - 1]) / (curve.at[i] - curve.at[i - 1]);
  out.resize(curve.values[i].size());
  for (std::size_t j = 0; j < out.size(); ++j)
    out[j] = curve.values[i - 1][j] + t * (curve.values[i][j] - curve.values[i - 1][j]);
  return true;
}

bool close(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

std::string describe(std::int32_t code, const Json& fields) {
  return std::string(request_name(code)) + " (" + std::to_string(code) + ") " + fields.dump(-1, ' ', false, Json::error_handler_t::replace);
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

bool matches(const Match& match, const Request& request) {
  if (match.code != request.code) return false;
  for (auto it = match.fields.begin(); it != match.fields.end(); ++it) {
    auto field = request.fields.find(it.key());
    if (field == request.fields.end() || *field != it.value()) return false;
  }
  return true;
}

Responder::Responder(Case c, std::string workdir) : case_(std::move(c)), workdir_(std::move(workdir)) {}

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
    request.fields["report lines"] = found ? Json(lines) : Json(nullptr);
  }
  Answer a;
  bool injected = false;
  for (Injection& injection : case_.inject) {
    if (injection.times == 0 || !matches(injection.match, request)) continue;
    if (injection.times > 0) --injection.times;
    if (injection.status) a = Answer{injection.status, injection.text, Json::object(), 0};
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
  const Json& f = request.fields;
  switch (request.code) {
    case kSetProduct: {
      ProductSet& p = products_[f["product number"].get<std::int32_t>()];
      p.value = f["argument 2"].get<double>();
      p.composition = f["composition"].get<std::vector<double>>();
      p.names[0] = f["first specification name"].get<std::string>();
      p.names[1] = f["second specification name"].get<std::string>();
      p.values[0] = f["first specification value"].get<double>();
      p.values[1] = f["second specification value"].get<double>();
      ++p.times;
      break;
    }
    case kReport: {
      Report r{f["report text"].get<std::string>(), std::nullopt};
      if (!f["report lines"].is_null()) r.lines = f["report lines"].get<std::vector<std::string>>();
      reports_.push_back(std::move(r));
      break;
    }
    case kLogMessage: logs_.push_back(f["message"].get<std::string>()); break;
    default: break;
  }
}

Answer Responder::from_strict(const Request& request) {
  const std::vector<Expected>& list = *case_.strict;
  Answer a;
  a.status = 1;
  if (next_expected_ >= list.size()) {
    a.text = "strict mode: request #" + std::to_string(seq_) + ", " + describe(request.code, request.fields) +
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
      for (auto it = e.match.fields.begin(); it != e.match.fields.end(); ++it) {
        auto field = request.fields.find(it.key());
        if (!diff.empty()) diff += "; ";
        if (field == request.fields.end()) {
          diff += "'" + it.key() + "' is not a field of this request";
        } else if (*field != it.value()) {
          diff += "'" + it.key() + "' is " + field->dump(-1, ' ', false, Json::error_handler_t::replace) +
                  ", expected " + it.value().dump(-1, ' ', false, Json::error_handler_t::replace);
        } else {
          diff.resize(diff.size() - 2);
        }
      }
    }
    a.text = "strict mode: request #" + std::to_string(seq_) + ", " + describe(request.code, request.fields) +
             ", differs from expected request " + std::to_string(next_expected_ + 1) + ": " + diff;
    failures_.push_back(a.text);
    return a;
  }
  ++next_expected_;
  a.status = e.status;
  a.text = e.text;
  a.reply = e.reply;
  return a;
}

void Responder::finish() {
  if (!case_.strict || next_expected_ >= case_.strict->size()) return;
  const Expected& e = (*case_.strict)[next_expected_];
  failures_.push_back("strict mode: " + std::to_string(case_.strict->size() - next_expected_) +
                      " expected request(s) never came, the first: request " + std::to_string(next_expected_ + 1) +
                      ", " + describe(e.match.code, e.match.fields));
  next_expected_ = case_.strict->size();
}

Answer Responder::from_case(const Request& request) {
  const Json& f = request.fields;
  Answer a;
  switch (request.code) {
    case kFeedProperty: {
      auto feed = f["feed number"].get<std::int32_t>();
      auto property = f["property name"].get<std::string>();
      auto it = case_.feeds.find(feed);
      if (it == case_.feeds.end()) return missing("feed " + std::to_string(feed));
      auto value = it->second.find(property);
      if (value == it->second.end())
        return missing("value for feed " + std::to_string(feed) + " property " + in_quotes(property));
      a.reply = shaped_reply(value->second);
      return a;
    }
    case kSetProduct: {
      auto product = f["product number"].get<std::int32_t>();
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
      auto name = f["parameter name"].get<std::string>();
      auto it = case_.parameters.find(name);
      if (it == case_.parameters.end()) return missing("parameter " + in_quotes(name));
      a.reply = parameter_reply(it->second);
      return a;
    }
    case kSetParameter: {
      auto name = f["parameter name"].get<std::string>();
      auto type = f["value type"].get<std::int32_t>();
      auto it = case_.parameters.find(name);
      if (it == case_.parameters.end()) return missing("parameter " + in_quotes(name));
      Parameter& p = it->second;
      if (p.type != type || type < kReal || type > kText) {
        a.status = 1;
        a.text = "parameter " + in_quotes(name) + " is " + type_name(p.type) + "; setParameter gave " + type_name(type);
        return a;
      }
      Json before = parameter_json(p);
      switch (type) {
        case kReal: p.real = f["value"].get<double>(); break;
        case kInteger:
        case kBoolean: p.integer = f["value"].get<std::int32_t>(); break;
        case kText: p.text = f["value"].get<std::string>(); break;
      }
      writes_.push_back(ParameterWrite{name, before, parameter_json(p)});
      return a;
    }
    case kCompoundConstant: {
      auto name = f["constant name"].get<std::string>();
      auto it = case_.constants.find(name);
      if (it == case_.constants.end()) return missing("compound constant " + in_quotes(name));
      a.reply = it->second;
      return a;
    }
    case kTDependentProperty:
    case kPDependentProperty: {
      bool t = request.code == kTDependentProperty;
      const char* state = t ? "temperature" : "pressure";
      auto property = f["property name"].get<std::string>();
      double x = f[state].get<double>();
      const auto& curves = t ? case_.t_dependent : case_.p_dependent;
      auto it = curves.find(property);
      if (it == curves.end()) return missing(std::string(state) + "-dependent property " + in_quotes(property));
      std::vector<double> values;
      if (!interpolate(it->second, x, values)) {
        a.status = 1;
        a.text = std::string(state) + " " + number(x) + " is outside the table of " + in_quotes(property) + " (" +
                 number(it->second.at.front()) + " to " + number(it->second.at.back()) + ") in " + case_.file;
        return a;
      }
      a.reply = Json{{"values", values}};
      return a;
    }
    case kSinglePhaseProperty: {
      auto property = f["property name"].get<std::string>();
      auto phase = f["phase label"].get<std::string>();
      auto it = case_.single_phase.find(property);
      if (it == case_.single_phase.end() || !it->second.count(phase))
        return missing("single-phase property " + in_quotes(property) + " for phase " + in_quotes(phase));
      a.reply = shaped_reply(it->second.at(phase));
      return a;
    }
    case kTwoPhaseProperty: {
      auto property = f["property name"].get<std::string>();
      auto phase1 = f["first phase label"].get<std::string>();
      auto phase2 = f["second phase label"].get<std::string>();
      auto it = case_.two_phase.find(property);
      if (it == case_.two_phase.end() || !it->second.count(phase1) || !it->second.at(phase1).count(phase2))
        return missing("two-phase property " + in_quotes(property) + " for phases " + in_quotes(phase1) + " and " +
                       in_quotes(phase2));
      a.reply = two_phase_reply(it->second.at(phase1).at(phase2));
      return a;
    }
    case kUnitOfMeasure: {
      auto property = f["property name"].get<std::string>();
      auto it = case_.units.find(property);
      if (it == case_.units.end()) return missing("unit of measure for " + in_quotes(property));
      a.reply = Json{{"unit", it->second}};
      return a;
    }
    case kUnitOperationName:
      if (!case_.name) return missing("unit operation name (\"unit\": {\"name\": ...})");
      a.reply = Json{{"name", *case_.name}};
      return a;
    case kNumberOfFeeds:
      if (!case_.feed_count) return missing("number of feeds (\"unit\": {\"feeds\": ...})");
      a.reply = Json{{"count", *case_.feed_count}};
      return a;
    case kNumberOfProducts:
      if (!case_.product_count) return missing("number of products (\"unit\": {\"products\": ...})");
      a.reply = Json{{"count", *case_.product_count}};
      return a;
    case kFeedEquilibrium: {
      auto feed = f["feed number"].get<std::int32_t>();
      auto it = case_.feed_equilibrium.find(feed);
      if (it == case_.feed_equilibrium.end()) return missing("equilibrium for feed " + std::to_string(feed));
      a.reply = equilibrium_reply(it->second);
      return a;
    }
    case kEquilibrium:
    case kEquilibriumProperty: {
      std::string names[2] = {f["first specification name"].get<std::string>(),
                              f["second specification name"].get<std::string>()};
      double values[2] = {f["first specification value"].get<double>(), f["second specification value"].get<double>()};
      bool property = request.code == kEquilibriumProperty;
      std::string name = property ? f["property name"].get<std::string>() : std::string();
      for (const EquilibriumEntry& e : case_.equilibrium) {
        if (e.names[0] != names[0] || e.names[1] != names[1]) continue;
        if (e.values && !(close((*e.values)[0], values[0]) && close((*e.values)[1], values[1]))) continue;
        if (!property && e.answer) {
          a.reply = equilibrium_reply(*e.answer);
          return a;
        }
        auto it = e.properties.find(name);
        if (property && it != e.properties.end()) {
          a.reply = Json{{"value", it->second}};
          return a;
        }
      }
      std::string specs = "specifications " + in_quotes(names[0]) + " = " + number(values[0]) + " and " +
                          in_quotes(names[1]) + " = " + number(values[1]);
      return missing(property ? "equilibrium property " + in_quotes(name) + " for " + specs : "equilibrium for " + specs);
    }
    default: break;
  }
  a.status = 1;
  a.text = "unknown request code " + std::to_string(request.code);
  return a;
}

}  // namespace qm::host
