#include "host/request.h"

#include "channel/catalogue.h"

namespace qm::host {

namespace {

// Reads named fields into a JSON object; the first field that would leave the mailbox is kept so
// that the error can name it.
class Fields {
 public:
  Fields(Mailbox mb, Json& out) : r_(mb.base, mb.size, 4), out_(out) {}

  void i32(const char* name) {
    std::int32_t value;
    if (r_.i32(value)) out_[name] = value; else fail(name);
  }
  void real(const char* name) {
    double value;
    if (r_.real(value)) out_[name] = value; else fail(name);
  }
  void reals(const char* name, std::int32_t n) {
    Reals values;
    if (!r_.reals(static_cast<std::uint64_t>(n), values)) return fail(name);
    Json list = Json::array();
    for (std::size_t i = 0; i < values.count; ++i) list.push_back(values.at(i));
    out_[name] = std::move(list);
  }
  void text(const char* name) {
    std::string_view value;
    if (r_.text(value)) out_[name] = std::string(value); else fail(name);
  }
  void specifications() {
    real("first specification value");
    real("second specification value");
    text("first specification name");
    text("second specification name");
  }
  // The value type just read, if any.
  std::int32_t last_int(const char* name) const {
    return out_.contains(name) ? out_[name].get<std::int32_t>() : -1;
  }

  bool ok() const { return failed_ == nullptr; }
  const char* failed() const { return failed_; }
  std::size_t position() const { return r_.position(); }

 private:
  void fail(const char* name) {
    if (!failed_) failed_ = name;
  }
  Reader r_;
  Json& out_;
  const char* failed_ = nullptr;
};

}  // namespace

bool decode_request(Mailbox mb, std::int32_t n, Request& out, std::string& error) {
  out = Request{};
  Reader code(mb.base, mb.size, 0);
  if (!code.i32(out.code)) {
    error = "the mailbox is too small to hold a request code";
    return false;
  }
  Fields f(mb, out.fields);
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
      switch (f.last_int("value type")) {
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
