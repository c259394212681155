// Every request the tests send, written once: how the catalogue's writer is called, the mailbox
// bytes it must produce (spelled out field by field, independently of the writer) and the fields
// qmhost's decoder reads from those bytes, as the traffic record shows them. The catalogue test
// checks writer -> bytes, the decoder test bytes -> fields, and the serve test sends every row.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "channel/catalogue.h"

namespace qmtest {

// Every composition holds this many reals; the decoder reads the rows with it.
constexpr std::int32_t kGoldenCompounds = 2;

struct GoldenRequest {
  const char* what;  // unique: tests pick rows by it
  std::int32_t code;
  // Calls the catalogue writer on the given mailbox and returns whether the request fit.
  std::function<bool(qm::Mailbox)> write;
  // The exact mailbox content expected from offset 0, starting with the four-byte code.
  Bytes bytes;
  std::string fields;  // a JSON object, fields in mailbox order
};

// Rows by request code, at least one for each code from 1 to qm::kLastCode.
inline const std::vector<GoldenRequest>& golden_requests() {
  using namespace qm::request;
  // These arrays and spans are static because the write lambdas refer to them after
  // golden_requests returns; local arrays would leave the spans dangling.
  static const double x[] = {0.4, 0.6}, y[] = {0.3, 0.7};
  static const qm::RealSpan first{x, 2}, second{y, 2};
  // A specification holds a name and a value. In the mailbox both values come before both names.
  static const qm::Specification t{"temperature", 350}, p{"pressure", 101325};
  // The layout shared by the equilibrium requests: x, then t and p.
  static const Bytes state = Build().reals({0.4, 0.6}).real(350).real(101325).text("temperature").text("pressure");
  // The JSON for the shared state lists the fields in the same order as the bytes.
  static const std::string state_fields =
      R"("composition": [0.4, 0.6], "first specification value": 350.0, "second specification value": 101325.0,
         "first specification name": "temperature", "second specification name": "pressure")";
  // Five thousand characters is over the scilab6 bound, so the host must see only the first 2030
  // characters followed by "...".
  static const std::string long_message(5000, 'a'), cut_message = std::string(2030, 'a') + "...";

  // Every row starts with its code as an i32. Reals take 8 little-endian bytes and texts end in a
  // zero byte, with fixed-size fields placed before texts. Some rows are spelled in hex instead of
  // fields, so the hex path of Build is checked against the field path. Set-parameter rows pass
  // values in every field, but only the field the type names is expected. Rows without arguments
  // pass the writer function itself.
  static const std::vector<GoldenRequest> rows = {
      {"feed property temperature", qm::kFeedProperty, [](qm::Mailbox mb) { return feed_property(mb, 1, "temperature"); },
       Build().i32(1).i32(1).text("temperature"), R"({"feed number": 1, "property name": "temperature"})"},
      {"feed property composition", qm::kFeedProperty, [](qm::Mailbox mb) { return feed_property(mb, 1, "composition"); },
       Build().i32(1).i32(1).text("composition"), R"({"feed number": 1, "property name": "composition"})"},
      {"feed property bip", qm::kFeedProperty, [](qm::Mailbox mb) { return feed_property(mb, 1, "bip"); },
       Build().i32(1).i32(1).text("bip"), R"({"feed number": 1, "property name": "bip"})"},

      {"set product", qm::kSetProduct,
       [](qm::Mailbox mb) { return set_product(mb, 2, 6.5, first, t, {"pressure", 96325}); },
       Build().i32(2).i32(2).real(6.5).reals({0.4, 0.6}).real(350).real(96325).text("temperature").text("pressure"),
       R"({"product number": 2, "amount": 6.5, "composition": [0.4, 0.6], "first specification value": 350.0,
           "second specification value": 96325.0, "first specification name": "temperature",
           "second specification name": "pressure"})"},

      {"report", qm::kReport, [](qm::Mailbox mb) { return report(mb, "Mixer results"); },
       Build().i32(3).text("Mixer results"), R"({"report text": "Mixer results"})"},

      {"get parameter dp", qm::kGetParameter, [](qm::Mailbox mb) { return get_parameter(mb, "dp"); },
       Build().i32(4).text("dp"), R"({"parameter name": "dp"})"},
      {"get parameter on", qm::kGetParameter, [](qm::Mailbox mb) { return get_parameter(mb, "on"); },
       Build().i32(4).text("on"), R"({"parameter name": "on"})"},
      {"get parameter stages", qm::kGetParameter, [](qm::Mailbox mb) { return get_parameter(mb, "stages"); },
       Build().i32(4).text("stages"), R"({"parameter name": "stages"})"},

      // Only the field that the value type names travels, whatever the others hold.
      {"set parameter, real", qm::kSetParameter,
       [](qm::Mailbox mb) { return set_parameter(mb, "dp", {qm::kReal, 2.5, 9, "x"}); },
       Build().i32(5).text("dp").i32(0).real(2.5), R"({"parameter name": "dp", "value type": 0, "value": 2.5})"},
      {"set parameter, integer", qm::kSetParameter,
       [](qm::Mailbox mb) { return set_parameter(mb, "stages", {qm::kInteger, 0, 5, {}}); },
       Build().hex("05000000 73746167657300 01000000 05000000"),
       R"({"parameter name": "stages", "value type": 1, "value": 5})"},
      {"set parameter, boolean", qm::kSetParameter,
       [](qm::Mailbox mb) { return set_parameter(mb, "on", {qm::kBoolean, 0, 1, {}}); },
       Build().i32(5).text("on").i32(2).i32(1), R"({"parameter name": "on", "value type": 2, "value": 1})"},
      {"set parameter, text", qm::kSetParameter,
       [](qm::Mailbox mb) { return set_parameter(mb, "method", {qm::kText, 1, 1, "PR"}); },
       Build().i32(5).text("method").i32(3).text("PR"), R"({"parameter name": "method", "value type": 3, "value": "PR"})"},
      {"set parameter of type 7 sends the type alone", qm::kSetParameter,
       [](qm::Mailbox mb) { return set_parameter(mb, "method", {7, 1, 1, "x"}); },
       Build().i32(5).text("method").i32(7), R"({"parameter name": "method", "value type": 7})"},

      {"compound constant mw", qm::kCompoundConstant, [](qm::Mailbox mb) { return compound_constant(mb, "mw"); },
       Build().i32(6).text("mw"), R"({"constant name": "mw"})"},
      {"compound constant cas", qm::kCompoundConstant, [](qm::Mailbox mb) { return compound_constant(mb, "cas"); },
       Build().i32(6).text("cas"), R"({"constant name": "cas"})"},

      {"T-dependent abc at 300 is 16 bytes", qm::kTDependentProperty,
       [](qm::Mailbox mb) { return t_dependent_property(mb, "abc", 300); }, Build().hex("07000000 0000000000c07240 61626300"),
       R"({"temperature": 300.0, "property name": "abc"})"},
      {"T-dependent psat at 325", qm::kTDependentProperty,
       [](qm::Mailbox mb) { return t_dependent_property(mb, "psat", 325); }, Build().i32(7).real(325).text("psat"),
       R"({"temperature": 325.0, "property name": "psat"})"},
      {"T-dependent psat at 350", qm::kTDependentProperty,
       [](qm::Mailbox mb) { return t_dependent_property(mb, "psat", 350); }, Build().i32(7).real(350).text("psat"),
       R"({"temperature": 350.0, "property name": "psat"})"},

      {"P-dependent tb", qm::kPDependentProperty, [](qm::Mailbox mb) { return p_dependent_property(mb, "tb", 1e5); },
       Build().i32(8).real(1e5).text("tb"), R"({"pressure": 100000.0, "property name": "tb"})"},
      {"P-dependent with an empty name", qm::kPDependentProperty,
       [](qm::Mailbox mb) { return p_dependent_property(mb, "", 101325); }, Build().i32(8).real(101325).text(""),
       R"({"pressure": 101325.0, "property name": ""})"},

      {"single phase", qm::kSinglePhaseProperty,
       [](qm::Mailbox mb) { return single_phase_property(mb, "density", "Liquid", 300, 1e5, first); },
       Build().i32(9).real(300).real(1e5).reals({0.4, 0.6}).text("density").text("Liquid"),
       R"({"argument 3": 300.0, "argument 4": 100000.0, "composition": [0.4, 0.6], "property name": "density",
           "phase label": "Liquid"})"},

      {"two phase", qm::kTwoPhaseProperty,
       [](qm::Mailbox mb) { return two_phase_property(mb, "K", "Vapour", "Liquid", 300, 1e5, first, second); },
       Build().i32(10).real(300).real(1e5).reals({0.4, 0.6}).reals({0.3, 0.7}).text("K").text("Vapour").text("Liquid"),
       R"({"argument 4": 300.0, "argument 5": 100000.0, "first composition": [0.4, 0.6],
           "second composition": [0.3, 0.7], "property name": "K", "first phase label": "Vapour",
           "second phase label": "Liquid"})"},

      {"unit of measure", qm::kUnitOfMeasure, [](qm::Mailbox mb) { return unit_of_measure(mb, "temperature"); },
       Build().i32(11).text("temperature"), R"({"property name": "temperature"})"},
      {"unit-operation name", qm::kUnitOperationName, unit_operation_name, Build().i32(12), "{}"},
      {"number of feeds", qm::kNumberOfFeeds, number_of_feeds, Build().i32(13), "{}"},
      {"number of products", qm::kNumberOfProducts, number_of_products, Build().i32(14), "{}"},

      {"feed equilibrium", qm::kFeedEquilibrium, [](qm::Mailbox mb) { return feed_equilibrium(mb, 1); },
       Build().i32(15).i32(1), R"({"feed number": 1})"},
      {"feed equilibrium of feed -1", qm::kFeedEquilibrium, [](qm::Mailbox mb) { return feed_equilibrium(mb, -1); },
       Build().hex("0f000000 ffffffff"), R"({"feed number": -1})"},

      {"equilibrium", qm::kEquilibrium, [](qm::Mailbox mb) { return equilibrium(mb, first, t, p); },
       Build().i32(16).append(state), "{" + state_fields + "}"},
      {"equilibrium property", qm::kEquilibriumProperty,
       [](qm::Mailbox mb) { return equilibrium_property(mb, "enthalpy", first, t, p); },
       Build().i32(17).append(state).text("enthalpy"), "{" + state_fields + R"(, "property name": "enthalpy"})"},

      {"log message", qm::kLogMessage, [](qm::Mailbox mb) { return log_message(mb, "flashed", qm::LogBound::scilab6); },
       Build().i32(18).text("flashed"), R"({"message": "flashed"})"},
      // Too long: its first 2030 characters and "...".
      {"log message cut", qm::kLogMessage,
       [](qm::Mailbox mb) { return log_message(mb, long_message, qm::LogBound::scilab6); },
       Build().i32(18).chars(std::string(2030, 'a')).text("..."), R"({"message": ")" + cut_message + R"("})"},
  };
  // The table is built once, on the first call, and every later call returns the same vector by
  // reference.
  return rows;
}

// The row named what.
inline const GoldenRequest& golden_request(std::string_view what) {
  // A linear search is enough for a table this size.
  for (const GoldenRequest& row : golden_requests())
    if (what == row.what) return row;
  // A misspelled row name throws instead of silently testing nothing.
  throw std::invalid_argument("no golden request '" + std::string(what) + "'");
}

}  // namespace qmtest
