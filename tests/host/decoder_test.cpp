// The host's request decoder against the catalogue's writers: every code round-trips with its
// exact length, and any mailbox too small for the request is refused without reading outside.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "channel/catalogue.h"
#include "host/request.h"

namespace {

using qm::host::Json;

constexpr std::int32_t kN = 3;
const double kX[kN] = {0.25, 0.5, 0.25};
const double kY[kN] = {0.1, 0.2, 0.7};
const qm::RealSpan kComposition{kX, kN};
const qm::RealSpan kSecond{kY, kN};

struct Case {
  const char* what;
  std::int32_t code;
  std::function<bool(qm::Mailbox)> write;
  Json fields;
};

std::vector<Case> cases() {
  Json x = Json::array({0.25, 0.5, 0.25}), y = Json::array({0.1, 0.2, 0.7});
  qm::Specification t{"temperature", 350.5}, p{"pressure", 101325};
  Json specs = {{"first specification value", 350.5}, {"second specification value", 101325.0},
                {"first specification name", "temperature"}, {"second specification name", "pressure"}};
  Json with_composition = Json{{"composition", x}};
  with_composition.update(specs);
  Json product{{"product number", 1}, {"argument 2", 16.5}, {"composition", x}};
  product.update(specs);
  Json with_property = with_composition;
  with_property["property name"] = "enthalpy";
  return {
      {"feed property", 1, [](qm::Mailbox mb) { return qm::request::feed_property(mb, 2, "flow"); },
       {{"feed number", 2}, {"property name", "flow"}}},
      {"set product", 2,
       [=](qm::Mailbox mb) { return qm::request::set_product(mb, 1, 16.5, kComposition, t, p); }, product},
      {"report", 3, [](qm::Mailbox mb) { return qm::request::report(mb, "Mixer results"); },
       {{"report text", "Mixer results"}}},
      {"get parameter", 4, [](qm::Mailbox mb) { return qm::request::get_parameter(mb, "stages"); },
       {{"parameter name", "stages"}}},
      {"set parameter, real", 5,
       [](qm::Mailbox mb) { return qm::request::set_parameter(mb, "dp", qm::ParameterValue{qm::kReal, 2.5, 0, {}}); },
       {{"parameter name", "dp"}, {"value type", 0}, {"value", 2.5}}},
      {"set parameter, integer", 5,
       [](qm::Mailbox mb) { return qm::request::set_parameter(mb, "ab", qm::ParameterValue{qm::kInteger, 0, 5, {}}); },
       {{"parameter name", "ab"}, {"value type", 1}, {"value", 5}}},
      {"set parameter, boolean", 5,
       [](qm::Mailbox mb) { return qm::request::set_parameter(mb, "on", qm::ParameterValue{qm::kBoolean, 0, 1, {}}); },
       {{"parameter name", "on"}, {"value type", 2}, {"value", 1}}},
      {"set parameter, text", 5,
       [](qm::Mailbox mb) { return qm::request::set_parameter(mb, "m", qm::ParameterValue{qm::kText, 0, 0, "PR"}); },
       {{"parameter name", "m"}, {"value type", 3}, {"value", "PR"}}},
      {"set parameter, unknown type", 5,
       [](qm::Mailbox mb) { return qm::request::set_parameter(mb, "q", qm::ParameterValue{9, 0, 0, {}}); },
       {{"parameter name", "q"}, {"value type", 9}}},
      {"compound constant", 6, [](qm::Mailbox mb) { return qm::request::compound_constant(mb, "molecular weight"); },
       {{"constant name", "molecular weight"}}},
      {"T-dependent", 7, [](qm::Mailbox mb) { return qm::request::t_dependent_property(mb, "abc", 300); },
       {{"temperature", 300.0}, {"property name", "abc"}}},
      {"P-dependent", 8, [](qm::Mailbox mb) { return qm::request::p_dependent_property(mb, "bp", 1e5); },
       {{"pressure", 1e5}, {"property name", "bp"}}},
      {"single phase", 9,
       [](qm::Mailbox mb) { return qm::request::single_phase_property(mb, "density", "Liquid", 300, 1e5, kComposition); },
       {{"argument 3", 300.0}, {"argument 4", 1e5}, {"composition", x}, {"property name", "density"},
        {"phase label", "Liquid"}}},
      {"two phase", 10,
       [](qm::Mailbox mb) {
         return qm::request::two_phase_property(mb, "K", "Vapour", "Liquid", 300, 1e5, kComposition, kSecond);
       },
       {{"argument 4", 300.0}, {"argument 5", 1e5}, {"first composition", x}, {"second composition", y},
        {"property name", "K"}, {"first phase label", "Vapour"}, {"second phase label", "Liquid"}}},
      {"unit of measure", 11, [](qm::Mailbox mb) { return qm::request::unit_of_measure(mb, "flow"); },
       {{"property name", "flow"}}},
      {"unit name", 12, [](qm::Mailbox mb) { return qm::request::unit_operation_name(mb); }, Json::object()},
      {"feeds", 13, [](qm::Mailbox mb) { return qm::request::number_of_feeds(mb); }, Json::object()},
      {"products", 14, [](qm::Mailbox mb) { return qm::request::number_of_products(mb); }, Json::object()},
      {"feed equilibrium", 15, [](qm::Mailbox mb) { return qm::request::feed_equilibrium(mb, -1); },
       {{"feed number", -1}}},
      {"equilibrium", 16, [=](qm::Mailbox mb) { return qm::request::equilibrium(mb, kComposition, t, p); },
       with_composition},
      {"equilibrium property", 17,
       [=](qm::Mailbox mb) { return qm::request::equilibrium_property(mb, "enthalpy", kComposition, t, p); },
       with_property},
      {"log message", 18,
       [](qm::Mailbox mb) { return qm::request::log_message(mb, "hello", qm::LogBound::scilab6); },
       {{"message", "hello"}}},
      {"log message cut", 18,
       [](qm::Mailbox mb) { return qm::request::log_message(mb, std::string(5000, 'a'), qm::LogBound::scilab6); },
       {{"message", std::string(2030, 'a') + "..."}}},
  };
}

// The smallest mailbox that the catalogue writes the request into is the request's length.
std::size_t length_of(const std::function<bool(qm::Mailbox)>& write, std::vector<unsigned char>& bytes) {
  for (std::size_t size = 1; size <= 8192; ++size) {
    bytes.assign(size, 0xEE);
    if (write(qm::Mailbox{bytes.data(), size})) return size;
  }
  return 0;
}

TEST(RequestDecoder, EveryCodeRoundTripsWithItsExactLength) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes;
    std::size_t length = length_of(c.write, bytes);
    ASSERT_GT(length, 0u);
    qm::host::Request request;
    std::string error;
    ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{bytes.data(), length}, kN, request, error)) << error;
    EXPECT_EQ(request.code, c.code);
    EXPECT_EQ(request.length, length);
    Json fields = qm::host::fields_json(request);
    EXPECT_EQ(fields, c.fields);
    // Field order is mailbox order.
    std::vector<std::string> keys, expected;
    for (auto it = fields.begin(); it != fields.end(); ++it) keys.push_back(it.key());
    for (auto it = c.fields.begin(); it != c.fields.end(); ++it) expected.push_back(it.key());
    EXPECT_EQ(keys, expected);

    // Every shorter mailbox holds a truncated request: refused, naming a field.
    for (std::size_t size = 0; size < length; ++size) {
      std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + size);
      qm::host::Request partial;
      EXPECT_FALSE(qm::host::decode_request(qm::Mailbox{cut.data(), size}, kN, partial, error)) << size;
      EXPECT_FALSE(error.empty());
    }
  }
}

// Injections and strict mode pick requests by fields in record form: each field equals its own
// record form (an integer also the same real), and nothing else.
TEST(RequestDecoder, FieldsMatchExactlyTheirRecordForm) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes;
    std::size_t length = length_of(c.write, bytes);
    qm::host::Request request;
    std::string error;
    ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{bytes.data(), length}, kN, request, error)) << error;
    for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
      SCOPED_TRACE(it.key());
      const Json& value = it.value();
      EXPECT_TRUE(qm::host::field_equals(request, it.key(), value));
      Json other;
      if (value.is_number_integer()) {
        EXPECT_TRUE(qm::host::field_equals(request, it.key(), value.get<double>()));
        other = value.get<std::int64_t>() + 1;
      } else if (value.is_number()) {
        other = value.get<double>() * 2 + 1;
      } else if (value.is_string()) {
        EXPECT_FALSE(qm::host::field_equals(request, it.key(), value.get<std::string>().substr(1)));
        other = value.get<std::string>() + "x";
      } else {
        Json shorter = value;
        shorter.erase(shorter.size() - 1);
        EXPECT_FALSE(qm::host::field_equals(request, it.key(), shorter));
        other = value;
        other[1] = -1.0;
      }
      EXPECT_FALSE(qm::host::field_equals(request, it.key(), other));
      EXPECT_FALSE(qm::host::field_equals(request, it.key(), Json(nullptr)));
    }
    EXPECT_FALSE(qm::host::field_equals(request, "no such field", 1));
  }
}

TEST(RequestDecoder, GoldenTemperatureRequestIs16Bytes) {
  std::vector<unsigned char> mb(64, 0);
  ASSERT_TRUE(qm::request::t_dependent_property(qm::Mailbox{mb.data(), mb.size()}, "abc", 300));
  qm::host::Request r;
  std::string error;
  ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{mb.data(), mb.size()}, 3, r, error));
  EXPECT_EQ(r.length, 16u);
  EXPECT_EQ(qm::host::hex(mb.data(), r.length), "070000000000000000c0724061626300");
}

TEST(RequestDecoder, RefusesWhatItCannotRead) {
  struct Bad {
    std::vector<unsigned char> bytes;
    const char* error;
  } table[] = {
      {{99, 0, 0, 0}, "unknown request code 99"},
      {{0, 0, 0, 0}, "unknown request code 0"},
      {{1, 0}, "the mailbox is too small to hold a request code"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 'a', 'b'},
       "request 1 (feed property): field 'property name' runs past the end of the mailbox (10 bytes)"},
      {{2, 0, 0, 0, 1, 0, 0, 0}, "request 2 (set product): field 'argument 2' runs past the end of the mailbox (8 bytes)"},
  };
  for (auto& bad : table) {
    qm::host::Request r;
    std::string error;
    EXPECT_FALSE(qm::host::decode_request(qm::Mailbox{bad.bytes.data(), bad.bytes.size()}, 3, r, error));
    EXPECT_EQ(error, bad.error);
  }
}

}  // namespace
