#include "host/request.h"

#include "channel/catalogue.h"

namespace qm::host {

namespace {

// Reads named fields into the request; the first field that would leave the mailbox is kept so
// that the error can name it.
class Fields {
 public:
  Fields(Mailbox mb, Request& out) : r_(mb.base, mb.size, 4), out_(out) {}

  void i32(const char* name) {
    Field& f = add(name, Field::Kind::integer);
    if (!r_.i32(f.integer)) fail(name);
  }
  void real(const char* name) {
    Field& f = add(name, Field::Kind::real);
    if (!r_.real(f.real)) fail(name);
  }
  void reals(const char* name, std::int32_t n) {
    Field& f = add(name, Field::Kind::reals);
    if (!r_.reals(static_cast<std::uint64_t>(n), f.reals)) fail(name);
  }
  void text(const char* name) {
    Field& f = add(name, Field::Kind::text);
    if (!r_.text(f.text)) fail(name);
  }
  void specifications() {
    real("first specification value");
    real("second specification value");
    text("first specification name");
    text("second specification name");
  }
  // The value type just read, if any.
  std::int32_t last_int() const { return ok() ? out_.fields[out_.count - 1].integer : -1; }

  bool ok() const { return failed_ == nullptr; }
  const char* failed() const { return failed_; }
  std::size_t position() const { return r_.position(); }

 private:
  Field& add(const char* name, Field::Kind kind) {
    Field& f = out_.fields[out_.count++];
    f.name = name;
    f.kind = kind;
    return f;
  }
  void fail(const char* name) {
    if (!failed_) failed_ = name;
    --out_.count;  // a field that could not be read is not part of the request
  }
  Reader r_;
  Request& out_;
  const char* failed_ = nullptr;
};

Json value_json(const Field& f) {
  switch (f.kind) {
    case Field::Kind::integer: return f.integer;
    case Field::Kind::real: return f.real;
    case Field::Kind::reals: {
      Json list = Json::array();
      for (std::size_t i = 0; i < f.reals.count; ++i) list.push_back(f.reals.at(i));
      return list;
    }
    case Field::Kind::text: return std::string(f.text);
  }
  return nullptr;
}

Json lines_json(const Request& request) { return request.report_lines ? Json(*request.report_lines) : Json(nullptr); }

constexpr std::string_view kReportLines = "report lines";

}  // namespace

bool decode_request(Mailbox mb, std::int32_t n, Request& out, std::string& error) {
  out.code = 0;
  out.length = 0;
  out.count = 0;
  out.has_report_lines = false;
  out.report_lines.reset();
  Reader code(mb.base, mb.size, 0);
  if (!code.i32(out.code)) {
    error = "the mailbox is too small to hold a request code";
    return false;
  }
  Fields f(mb, out);
  switch (out.code) {
    case kFeedProperty:
      f.i32("feed number");
      f.text("property name");
      break;
    case kSetProduct:
      f.i32("product number");
      f.real("argument 2");
      f.reals("composition", n);
      f.specifications();
      break;
    case kReport: f.text("report text"); break;
    case kGetParameter: f.text("parameter name"); break;
    case kSetParameter:
      f.text("parameter name");
      f.i32("value type");
      switch (f.last_int()) {
        case kReal: f.real("value"); break;
        case kInteger:
        case kBoolean: f.i32("value"); break;
        case kText: f.text("value"); break;
        default: break;  // the type alone travels
      }
      break;
    case kCompoundConstant: f.text("constant name"); break;
    case kTDependentProperty:
      f.real("temperature");
      f.text("property name");
      break;
    case kPDependentProperty:
      f.real("pressure");
      f.text("property name");
      break;
    case kSinglePhaseProperty:
      f.real("argument 3");
      f.real("argument 4");
      f.reals("composition", n);
      f.text("property name");
      f.text("phase label");
      break;
    case kTwoPhaseProperty:
      f.real("argument 4");
      f.real("argument 5");
      f.reals("first composition", n);
      f.reals("second composition", n);
      f.text("property name");
      f.text("first phase label");
      f.text("second phase label");
      break;
    case kUnitOfMeasure: f.text("property name"); break;
    case kUnitOperationName:
    case kNumberOfFeeds:
    case kNumberOfProducts: break;
    case kFeedEquilibrium: f.i32("feed number"); break;
    case kEquilibrium:
      f.reals("composition", n);
      f.specifications();
      break;
    case kEquilibriumProperty:
      f.reals("composition", n);
      f.specifications();
      f.text("property name");
      break;
    case kLogMessage: f.text("message"); break;
    default:
      error = "unknown request code " + std::to_string(out.code);
      return false;
  }
  if (!f.ok()) {
    error = std::string("request ") + std::to_string(out.code) + " (" + request_name(out.code) + "): field '" +
            f.failed() + "' runs past the end of the mailbox (" + std::to_string(mb.size) + " bytes)";
    return false;
  }
  out.length = f.position();
  return true;
}

const Field* Request::find(std::string_view name) const {
  for (std::size_t i = 0; i < count; ++i)
    if (name == fields[i].name) return &fields[i];
  return nullptr;
}

Json fields_json(const Request& request) {
  Json out = Json::object();
  for (std::size_t i = 0; i < request.count; ++i) out[request.fields[i].name] = value_json(request.fields[i]);
  if (request.has_report_lines) out[std::string(kReportLines)] = lines_json(request);
  return out;
}

bool field_equals(const Request& request, const std::string& name, const Json& value) {
  if (request.has_report_lines && name == kReportLines) return value == lines_json(request);
  const Field* f = request.find(name);
  if (!f) return false;
  // Numbers compare as the record's JSON compares them (an integer equals the same real); making a
  // number-valued JSON allocates nothing.
  switch (f->kind) {
    case Field::Kind::integer: return value == Json(f->integer);
    case Field::Kind::real: return value == Json(f->real);
    case Field::Kind::text: return value.is_string() && value.get_ref<const std::string&>() == f->text;
    case Field::Kind::reals:
      if (!value.is_array() || value.size() != f->reals.count) return false;
      for (std::size_t i = 0; i < f->reals.count; ++i)
        if (value[i] != Json(f->reals.at(i))) return false;
      return true;
  }
  return false;
}

const char* function_name(std::int32_t code) {
  static const char* const kNames[] = {"?",
                                       "getFeedProp",
                                       "setProduct",
                                       "setReport",
                                       "getParameter",
                                       "setParameter",
                                       "getCompoundConstant",
                                       "getTDependentProperty",
                                       "getPDependentProperty",
                                       "getSinglePhaseProperty",
                                       "getTwoPhaseProperty",
                                       "getPropertyUnitOfMeasure",
                                       "getUnitOperationName",
                                       "getNumberOfFeeds",
                                       "getNumberOfProducts",
                                       "getFeedEquilibrium",
                                       "getEquilibrium",
                                       "getEquilibriumProperty",
                                       "logMessage"};
  return code >= 1 && code <= 18 ? kNames[code] : kNames[0];
}

std::string hex(const unsigned char* bytes, std::size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text(2 * count, '0');
  for (std::size_t i = 0; i < count; ++i) {
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
  }
  return text;
}

}  // namespace qm::host
