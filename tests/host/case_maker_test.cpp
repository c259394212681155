// `qmhost case` on hand-made traffic records: what a record that cannot be read is told, and that
// the case made from a readable one gives back every recorded answer when the record's requests are
// put to qmhost's responder in order, with its data, injections and expectations as documented.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "channel/catalogue.h"
#include "host/case_file.h"
#include "host/case_maker.h"
#include "host/record_reader.h"

namespace qm::host {
namespace {

// A record line: the request code, its fields and its reply (status 0) or its status and error.
struct L {
  // Request code from the channel catalogue; line() also passes it to request_name() to fill the
  // line's "request" name.
  int code;
  const char* fields;
  // Parsed as JSON and written only when status is 0; the default gives an empty-object reply.
  const char* reply = "{}";
  // Any nonzero status makes the line an error line: it carries "error" instead of "reply".
  int status = 0;
  // Written as the "error" text only for a nonzero status, so success lines never carry an "error"
  // key.
  const char* error = "";
};

// Builds one newline-ended JSON line of a traffic record with sequence number seq. For error lines
// the reply is never parsed, which is why error rows can pass "" as their reply: parsing "" would
// throw.
std::string line(std::int64_t seq, const L& l) {
  Json out = Json::object();
  out["seq"] = seq;
  out["code"] = l.code;
  out["request"] = request_name(l.code);
  out["fields"] = Json::parse(l.fields);
  // Every line carries the same "bytes" value; no test here varies it.
  out["bytes"] = "00";
  out["status"] = l.status;
  // The branch keeps reply and error exclusive, e.g. {kUnitOperationName, "{}", "", 2, "not
  // ready"} gives "status": 2, "error": "not ready" and no "reply".
  if (l.status == 0) out["reply"] = Json::parse(l.reply);
  else out["error"] = l.error;
  return out.dump() + "\n";
}

std::string record(const std::vector<L>& lines) {
  std::string text;
  // Sequence numbers start at 1, not at the index: the reader wants requests numbered upward from
  // 1.
  for (std::size_t i = 0; i < lines.size(); ++i) text += line(static_cast<std::int64_t>(i + 1), lines[i]);
  return text;
}

// Reads text as a record named "rec.jsonl", which is why every expected message starts with
// "rec.jsonl:". n plays the role of --compounds; left empty, the count must come from the record's
// own values.
Record read(const std::string& text, std::optional<std::int32_t> n = std::nullopt) {
  std::istringstream in(text);
  return read_record(in, "rec.jsonl", n);
}

// Requests that show the compound count 2, and common answers.
const char* kProduct =
    R"({"product number": 1, "amount": 2.0, "composition": [0.5, 0.5], "first specification value": 1e5,
        "second specification value": 310.0, "first specification name": "pressure",
        "second specification name": "temperature"})";
// Feed 1's temperature: a scalar request whose reply never shows the compound count.
const char* kFeedT = R"({"feed number": 1, "property name": "T"})";
// kZ1 and kZ2 ask at the same state (350 K, 1e5 Pa) and differ only in composition, so the case
// must keep two equilibria at one state apart.
const char* kZ1 = R"({"composition": [0.4, 0.6], "first specification value": 350.0, "second specification value": 1e5,
                     "first specification name": "temperature", "second specification name": "pressure"})";
const char* kZ2 = R"({"composition": [0.3, 0.7], "first specification value": 350.0, "second specification value": 1e5,
                     "first specification name": "temperature", "second specification name": "pressure"})";
// kZ1 plus a property name: an equilibrium property asked at kZ1's composition and state.
const char* kZ1H = R"({"composition": [0.4, 0.6], "first specification value": 350.0, "second specification value": 1e5,
                      "first specification name": "temperature", "second specification name": "pressure",
                      "property name": "enthalpy"})";
// Two phases, each with a 2-value composition; the equilibrium test expects this reply only as an
// injection, not in the case's equilibrium table.
const char* kEq1 = R"({"phases": [1, 2], "values": [0.4, 0.6], "compositions": [[0.7, 0.3], [0.2, 0.8]], "state": [350.0, 1e5]})";
// One phase whose composition equals kZ2's; also the feed-equilibrium reply, so one answer appears
// in both the equilibrium and feed-equilibrium sections.
const char* kEq2 = R"({"phases": [2], "values": [1.0], "compositions": [[0.3, 0.7]], "state": [350.0, 1e5]})";

// Each row's text must make read() throw a RecordError whose message starts with the row's
// expected text; the line number named is the first bad line.
TEST(CaseMaker, RecordsThatCannotBeReadNameTheirLine) {
  const std::string good = record({{kFeedProperty, kFeedT, R"({"shape": 0, "values": [300.0]})"},
                                   {kSetProduct, kProduct}});
  // Row of the table: name labels failures, text is the record, n an optional given compound
  // count, error the expected start of the message.
  struct Row {
    const char* name;
    std::string text;
    // When set, the given count overrides the record's own; the "another count than the one given"
    // row gives 3 against a 2-value composition.
    std::optional<std::int32_t> n;
    // A prefix: rows like "a damaged line" list only the reader's own wording, not the JSON
    // parser's detail that follows it.
    std::string error;
  } table[] = {
      {"a truncated last line", good + R"({"seq":3,"code":1,"request":"feed property","fields":{"feed nu)", {},
       "rec.jsonl:3: the line is cut short: the record ends in the middle of it (the run ended while writing it?); "
       "remove it to make a case of the lines before"},
      {"a damaged line", good + "garbage\n" + line(4, {kUnitOperationName, "{}", R"({"name": "M"})"}), {},
       "rec.jsonl:3: not a line of a traffic record: "},
      {"a line that is not an object", good + "[1, 2]\n", {}, "rec.jsonl:3: expected a JSON object, got a list"},
      {"another compound count", good + line(3, {kTDependentProperty, R"({"temperature": 300.0, "property name": "p"})",
                                                 R"({"values": [1.0, 2.0, 3.0]})"}),
       {},
       "rec.jsonl:3: request #3 (getTDependentProperty): the reply's \"values\" holds 3 values, but the record's "
       "compound count is 2 (from line 2): a record of another compound count; a case has one"},
      {"another count than the one given", good, 3,
       "rec.jsonl:2: request #2 (setProduct): 'composition' holds 2 values, but the record's compound count is 3 "
       "(given with --compounds): a record of another compound count; a case has one"},
      {"a matrix of another count", good + line(3, {kSinglePhaseProperty,
                                                    R"({"argument 3": 1.0, "argument 4": 2.0, "composition": [0.5, 0.5],
                                                        "property name": "k", "phase label": "L"})",
                                                    R"({"shape": 2, "values": [1, 2, 3]})"}),
       {},
       "rec.jsonl:3: request #3 (getSinglePhaseProperty): the reply's \"values\" holds 3 values, but the record's "
       "compound count is 2 (from line 2), which gives 4: a record of another compound count; a case has one"},
      {"a scalar of more values", record({{kFeedProperty, kFeedT, R"({"shape": 0, "values": []})"}}), {},
       "rec.jsonl:1: request #1 (getFeedProp): the reply's \"values\" holds 0 values, not one"},
      {"two runs in one file", good + line(1, {kUnitOperationName, "{}", R"({"name": "M"})"}), {},
       "rec.jsonl:3: request #1 comes after request #2: requests are numbered upward from 1 in each run, so the "
       "record holds more than one run; make a case from the lines of one run"},
      {"a field that the request does not have", record({{kFeedProperty, R"({"feed number": 1, "property": "T"})"}}), {},
       "rec.jsonl:1: request #1 (getFeedProp): \"fields\": unknown field \"property\""},
      {"a field of the wrong kind", record({{kFeedProperty, R"({"feed number": 1.5, "property name": "T"})"}}), {},
       "rec.jsonl:1: request #1 (getFeedProp): \"fields\": 'feed number' must be an integer, got 1.5"},
      {"a reply that does not suit its request", record({{kTDependentProperty, R"({"temperature": 1, "property name": "p"})",
                                                          R"({"value": 3})"}}),
       {},
       "rec.jsonl:1: request #1 (getTDependentProperty): \"reply\": not a reply to request 7 "
       "(temperature-dependent property): missing \"values\""},
      {"a name that is not its code's", R"({"seq":1,"code":7,"request":"feed property","fields":{}})" "\n", {},
       "rec.jsonl:1: request #1 (getTDependentProperty): \"request\" is \"feed property\", but code 7 is "
       "\"temperature-dependent property\""},
      {"an unknown code", R"({"seq":1,"code":19,"request":"x","fields":{}})" "\n", {},
       "rec.jsonl:1: request #1: \"code\": expected a request code from 1 to 18, got 19"},
      {"an error without its text", R"({"seq":1,"code":12,"request":"unit-operation name","fields":{},"status":3})" "\n",
       {}, "rec.jsonl:1: request #1 (getUnitOperationName): missing \"error\""},
  };
  // Any exception other than RecordError escapes the loop and fails the whole test, not just one
  // row.
  for (const Row& row : table) {
    try {
      read(row.text, row.n);
      // Reached only when read() accepts a record the row expects it to refuse.
      ADD_FAILURE() << row.name << ": read";
    } catch (const RecordError& e) {
      // rfind with position 0 can only match at the very start, so this is a starts-with test; a
      // match gives 0.
      EXPECT_EQ(std::string(e.what()).rfind(row.error, 0), 0u) << row.name << ": " << e.what();
    }
  }
}

// A record whose values never show the compound count needs it given.
TEST(CaseMaker, TheCompoundCountComesFromTheRecordOrTheOption) {
  // The only request asks for the unit-operation name, whose fields and reply hold no per-compound
  // values, so the count cannot be inferred.
  const std::string text = record({{kUnitOperationName, "{}", R"({"name": "M"})"}});
  // Reading succeeds here; the missing count is only reported by make_case.
  EXPECT_THROW(make_case(read(text), {}), RecordError);
  try {
    make_case(read(text), {});
  } catch (const RecordError& e) {
    // Unlike the reader's messages, this one names the file without a line number, since no single
    // line is at fault.
    EXPECT_STREQ(e.what(), "rec.jsonl: no value of the record shows the compound count: give it with --compounds N");
  }
  // Given the count, the same record makes a case with "compounds" set to it.
  EXPECT_EQ(make_case(read(text, 4), {}).doc["compounds"], 4);
  try {
    // A blank line with the count given, so the only failure left is that the record holds no
    // request.
    make_case(read("\n", 2), {});
    ADD_FAILURE() << "an empty record made a case";
  } catch (const RecordError& e) {
    EXPECT_STREQ(e.what(), "rec.jsonl: the record holds no request: nothing to make a case of");
  }
  // The count 2 is read from setProduct's 2-value composition, with no option given.
  EXPECT_EQ(make_case(read(record({{kSetProduct, kProduct}})), {}).doc["compounds"], 2);
}

// JSON whose objects compare whatever the order of their keys.
nlohmann::json unordered(const Json& value) { return nlohmann::json::parse(value.dump()); }

// Row of the round-trip table: the record's lines, the case members to check, the expected number
// of notes and the making options.
struct Made {
  // Passed to SCOPED_TRACE, so failures name the row.
  const char* name;
  // Built into a record with record(), so numbered from 1 and read with no count given; each row
  // needs a value showing the count of 2.
  std::vector<L> lines;
  // Members of the case (JSON pointers) and their values; null: the member is absent.
  std::vector<std::pair<const char*, const char*>> members;
  // Expected number of notes from make_case; the "numbers that are not finite" row expects 2, one
  // each for its null amount and its null value.
  std::size_t notes = 0;
  // Making options; the "tolerances" row passes {std::nullopt, 1e-12, 1e-9} and expects each
  // checked number wrapped with "abs": 1e-12 and "rel": 1e-9.
  CaseMaking how = {};
};

// For each row the case must replay to the recorded answers, and the listed members must hold the
// stated values or be absent.
TEST(CaseMaker, TheCaseGivesBackEveryRecordedAnswer) {
  // Repeated requests with changing answers set the pattern: for 300, 310, 310 the case keeps 310
  // as the feed's value and injects the one-off 300 with "times": 1; for 1, 2, 1, 1 it keeps 1 and
  // injects 1 then 2 once each. In the log row, 18 messages yield a log of 16: m0 to m7 and m9 to
  // m16, the repeated m1 once and m8 absent, with one note.
  const Made table[] = {
      {"a request asked again with another answer",
       {{kFeedProperty, kFeedT, R"({"shape": 0, "values": [300.0]})"},
        {kFeedProperty, kFeedT, R"({"shape": 0, "values": [310.0]})"},
        {kFeedProperty, kFeedT, R"({"shape": 0, "values": [310.0]})"},
        {kSetProduct, kProduct}},
       {{"/feeds/1/T", "310.0"},
        {"/inject", R"([{"request": "feed property", "fields": {"feed number": 1, "property name": "T"},
                        "reply": {"shape": 0, "values": [300.0]}, "times": 1}])"},
        {"/unit/products", "1"},
        {"/expect/products/1", R"({"amount": 2.0, "composition": [0.5, 0.5],
                                   "specifications": {"pressure": 1e5, "temperature": 310.0}})"},
        {"/expect/no failed requests", "true"}}},
      {"answers that alternate",
       {{kFeedProperty, kFeedT, R"({"shape": 0, "values": [1.0]})"},
        {kFeedProperty, kFeedT, R"({"shape": 0, "values": [2.0]})"},
        {kFeedProperty, kFeedT, R"({"shape": 0, "values": [1.0]})"},
        {kFeedProperty, kFeedT, R"({"shape": 0, "values": [1.0]})"},
        {kSetProduct, kProduct}},
       {{"/feeds/1/T", "1.0"},
        {"/inject/0", R"({"request": "feed property", "fields": {"feed number": 1, "property name": "T"},
                          "reply": {"shape": 0, "values": [1.0]}, "times": 1})"},
        {"/inject/1/reply/values", "[2.0]"},
        {"/inject/1/times", "1"},
        {"/inject/2", "null"}}},
      {"errors the simulator returned",
       {{kFeedProperty, R"({"feed number": 1, "property name": "H"})", "", 7, "enthalpy is not available"},
        {kFeedProperty, R"({"feed number": 1, "property name": "H"})", "", 7, "enthalpy is not available"},
        {kUnitOperationName, "{}", "", 2, "not ready"},
        {kUnitOperationName, "{}", R"({"name": "Mixer"})"},
        {kSetProduct, kProduct},
        {kSetProduct, R"({"product number": 2, "amount": 1.0, "composition": [1.0, 0.0], "first specification value": 1e5,
                          "second specification value": 300.0, "first specification name": "pressure",
                          "second specification name": "temperature"})",
         "", 3, "product 2 is not connected"},
        {kNumberOfProducts, "{}", R"({"count": 2})"},
        {kLogMessage, R"({"message": "done"})"}},
       {{"/feeds", "null"},
        {"/unit", R"({"name": "Mixer", "products": 2})"},
        {"/inject/0", R"({"request": "feed property", "fields": {"feed number": 1, "property name": "H"},
                          "status": 7, "text": "enthalpy is not available"})"},
        {"/inject/1", R"({"request": "unit-operation name", "status": 2, "text": "not ready", "times": 1})"},
        {"/inject/2/status", "3"},
        {"/inject/2/text", "\"product 2 is not connected\""},
        {"/inject/3", "null"},
        {"/expect/products/2", "null"},
        {"/expect/log", R"(["done"])"},
        {"/expect/no failed requests", "null"}}},
      // A table's points give their own rows exactly (interpolating to 400 would give 0.7000000000007276).
      {"a property asked at two temperatures",
       {{kTDependentProperty, R"({"temperature": 300.0, "property name": "psat"})", R"({"values": [1e4, 2e4]})"},
        {kTDependentProperty, R"({"temperature": 400.0, "property name": "psat"})", R"({"values": [0.7, 0.1]})"},
        {kPDependentProperty, R"({"pressure": 1e5, "property name": "tb"})", R"({"values": [337.7, 373.15]})"}},
       {{"/temperature dependent/psat", R"({"at": [300.0, 400.0], "values": [[1e4, 2e4], [0.7, 0.1]]})"},
        {"/pressure dependent/tb", R"({"at": [1e5], "values": [[337.7, 373.15]]})"},
        {"/inject", "null"}}},
      {"parameters read and written",
       {{kGetParameter, R"({"parameter name": "stages"})", R"({"value type": 1, "value": 12})"},
        {kSetParameter, R"({"parameter name": "stages", "value type": 1, "value": 14})"},
        {kGetParameter, R"({"parameter name": "stages"})", R"({"value type": 1, "value": 14})"},
        {kGetParameter, R"({"parameter name": "method"})", R"({"value type": 3, "value": "PR"})"},
        {kGetParameter, R"({"parameter name": "odd"})", R"({"value type": 9})"},
        {kSetParameter, R"({"parameter name": "dp", "value type": 0, "value": 0.5})"},
        {kSetParameter, R"({"parameter name": "on", "value type": 2, "value": 1})"},
        {kSetProduct, kProduct}},
       {{"/parameters", R"({"stages": {"type": "integer", "value": 12}, "method": "PR", "odd": {"type": 9},
                           "dp": 0.5, "on": true})"},
        {"/expect/parameters", R"({"dp": 0.5, "on": true, "stages": 14})"},
        {"/inject", "null"}}},
      {"a parameter that the simulator changed",
       {{kGetParameter, R"({"parameter name": "x"})", R"({"value type": 0, "value": 1.0})"},
        {kSetParameter, R"({"parameter name": "x", "value type": 0, "value": 2.0})"},
        {kGetParameter, R"({"parameter name": "x"})", R"({"value type": 0, "value": 3.0})"},
        {kSetProduct, kProduct}},
       {{"/parameters/x", "1.0"},
        {"/inject/0", R"({"request": "get parameter", "fields": {"parameter name": "x"},
                          "reply": {"value type": 0, "value": 1.0}, "times": 1})"},
        {"/inject/1", R"({"request": "get parameter", "fields": {"parameter name": "x"},
                          "reply": {"value type": 0, "value": 3.0}})"},
        {"/expect/parameters/x", "2.0"}}},
      {"equilibria of two compositions at one state",
       {{kEquilibrium, kZ1, kEq1}, {kEquilibriumProperty, kZ1H, R"({"value": -2.4e4})"}, {kEquilibrium, kZ2, kEq2},
        {kFeedEquilibrium, R"({"feed number": 1})", kEq2}},
       {{"/equilibrium", R"([{"specifications": ["temperature", "pressure"], "values": [350.0, 1e5],
                              "phases": [{"phase": 2, "value": 1.0, "composition": [0.3, 0.7]}],
                              "state": [350.0, 1e5], "properties": {"enthalpy": -2.4e4}}])"},
        {"/inject/0/fields/composition", "[0.4, 0.6]"},
        {"/inject/0/reply", kEq1},
        {"/inject/1", "null"},
        {"/feed equilibrium/1", R"({"phases": [{"phase": 2, "value": 1.0, "composition": [0.3, 0.7]}],
                                    "state": [350.0, 1e5]})"}}},
      {"every other kind of answer",
       {{kCompoundConstant, R"({"constant name": "cas"})", R"({"value kind": 1, "texts": ["67-56-1", "7732-18-5"]})"},
        {kCompoundConstant, R"({"constant name": "mw"})", R"({"value kind": 0, "values": [32.04, 18.015]})"},
        {kCompoundConstant, R"({"constant name": "odd"})", R"({"value kind": 2, "texts": ["a", "b"]})"},
        {kSinglePhaseProperty,
         R"({"argument 3": 300.0, "argument 4": 1e5, "composition": [0.5, 0.5], "property name": "phi", "phase label": "L"})",
         R"({"shape": 2, "values": [1.0, 2.0, 3.0, 4.0]})"},
        {kSinglePhaseProperty,
         R"({"argument 3": 300.0, "argument 4": 1e5, "composition": [0.5, 0.5], "property name": "rho", "phase label": "L"})",
         R"({"shape": -1, "values": [1.0, 2.0]})"},
        {kTwoPhaseProperty,
         R"({"argument 4": 300.0, "argument 5": 1e5, "first composition": [0.5, 0.5], "second composition": [0.4, 0.6],
             "property name": "K", "first phase label": "V", "second phase label": "L"})",
         R"({"order": 3, "first": [2.4, 0.7], "second": [1.0, 1.1]})"},
        {kTwoPhaseProperty,
         R"({"argument 4": 300.0, "argument 5": 1e5, "first composition": [0.5, 0.5], "second composition": [0.4, 0.6],
             "property name": "Q", "first phase label": "V", "second phase label": "L"})",
         R"({"order": 9})"},
        {kUnitOfMeasure, R"({"property name": "T"})", R"({"unit": "K"})"},
        {kNumberOfFeeds, "{}", R"({"count": 1})"},
        {kReport, R"({"report text": "R", "report lines": ["a", "b"]})"},
        {kReport, R"({"report text": "Final", "report lines": null})"}},
       {{"/constants", R"({"cas": ["67-56-1", "7732-18-5"], "mw": [32.04, 18.015]})"},
        {"/inject/0", R"({"request": "compound constant", "fields": {"constant name": "odd"},
                          "reply": {"value kind": 2, "texts": ["a", "b"]}})"},
        {"/single phase/phi/L", "[[1.0, 3.0], [2.0, 4.0]]"},
        {"/single phase/rho/L", R"({"shape": -1, "values": [1.0, 2.0]})"},
        {"/two phase/K/V/L", R"({"first": [2.4, 0.7], "second": [1.0, 1.1]})"},
        {"/two phase/Q/V/L", R"({"order": 9, "values": []})"},
        {"/units/T", "\"K\""},
        {"/unit/feeds", "1"},
        {"/expect/report", R"({"text": "Final"})"}}},
      {"tolerances",
       {{kSetProduct, kProduct}, {kSetParameter, R"({"parameter name": "dp", "value type": 0, "value": 0.5})"}},
       {{"/expect/products/1/amount", R"({"value": 2.0, "abs": 1e-12, "rel": 1e-9})"},
        {"/expect/products/1/composition", R"({"value": [0.5, 0.5], "abs": 1e-12, "rel": 1e-9})"},
        {"/expect/parameters/dp", R"({"value": 0.5, "abs": 1e-12, "rel": 1e-9})"}},
       0,
       {std::nullopt, 1e-12, 1e-9}},
      {"numbers that are not finite",
       {{kSetProduct, R"({"product number": 1, "amount": null, "composition": [0.5, 0.5], "first specification value": 1e5,
                          "second specification value": 300.0, "first specification name": "pressure",
                          "second specification name": "pressure"})"},
        {kTDependentProperty, R"({"temperature": 300.0, "property name": "p"})", R"({"values": [null, 1.0]})"}},
       {{"/expect/products/1", R"({"composition": [0.5, 0.5], "specifications": {"pressure": 1e5}})"},
        {"/temperature dependent", "null"}},
       2},
      {"many log messages",
       {{kLogMessage, R"({"message": "m0"})"},  {kLogMessage, R"({"message": "m1"})"},
        {kLogMessage, R"({"message": "m1"})"},  {kLogMessage, R"({"message": "m2"})"},
        {kLogMessage, R"({"message": "m3"})"},  {kLogMessage, R"({"message": "m4"})"},
        {kLogMessage, R"({"message": "m5"})"},  {kLogMessage, R"({"message": "m6"})"},
        {kLogMessage, R"({"message": "m7"})"},  {kLogMessage, R"({"message": "m8"})"},
        {kLogMessage, R"({"message": "m9"})"},  {kLogMessage, R"({"message": "m10"})"},
        {kLogMessage, R"({"message": "m11"})"}, {kLogMessage, R"({"message": "m12"})"},
        {kLogMessage, R"({"message": "m13"})"}, {kLogMessage, R"({"message": "m14"})"},
        {kLogMessage, R"({"message": "m15"})"}, {kLogMessage, R"({"message": "m16"})"},
        {kSetProduct, kProduct}},
       {{"/expect/log/0", "\"m0\""}, {"/expect/log/7", "\"m7\""}, {"/expect/log/8", "\"m9\""},
        {"/expect/log/15", "\"m16\""}, {"/expect/log/16", "null"}},
       1},
  };
  // Each row goes record, case, notes check, text round trip, replay, then member checks; any step
  // failing reports the row via the trace.
  for (const Made& row : table) {
    SCOPED_TRACE(row.name);
    // No count is passed, so the row's own values must show it; most rows add kSetProduct for
    // this.
    Record r = read(record(row.lines));
    MadeCase made = make_case(r, row.how);
    // Prints the notes themselves on a mismatch, not just their count.
    EXPECT_EQ(made.notes.size(), row.notes) << ::testing::PrintToString(made.notes);
    // The case is checked as it would be loaded from a file, so anything lost in dump() and
    // parse_case() would show in the replay.
    Case c = parse_case(made.doc.dump(), "case.json");
    // Lists the 0-based positions of the record's requests whose replayed answers differ from the
    // recorded ones.
    std::vector<std::size_t> differences = replay_differences(c, r);
    // On failure prints the differing positions and the whole case as case_text writes it.
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences) << "\n" << case_text(made.doc);
    for (const auto& [pointer, value] : row.members) {
      // Each member path is a JSON pointer such as "/inject/1/times"; array indices count from 0.
      Json::json_pointer p(pointer);
      Json expected = Json::parse(value);
      // contains() is checked first and && short-circuits, so made.doc[p] never runs on a missing
      // path, where the non-const operator[] of nlohmann json would insert a null; comparing
      // through unordered() lets rows list object keys in any order.
      if (expected.is_null()) EXPECT_FALSE(made.doc.contains(p)) << pointer << "\n" << case_text(made.doc);
      else EXPECT_TRUE(made.doc.contains(p) && unordered(made.doc[p]) == unordered(expected))
          << pointer << "\n" << case_text(made.doc);
    }
  }
}

// The replay tells a case that answers otherwise than recorded.
TEST(CaseMaker, TheReplayNamesTheAnswersThatDiffer) {
  // Three requests: feed temperature at position 0, setProduct at 1 and a log message at 2.
  Record r = read(record({{kFeedProperty, kFeedT, R"({"shape": 0, "values": [300.0]})"}, {kSetProduct, kProduct},
                          {kLogMessage, R"({"message": "done"})"}}));
  // The unchanged case must replay cleanly before any edit, so the differences below come from the
  // edits alone.
  Json doc = make_case(r, {}).doc;
  EXPECT_TRUE(replay_differences(parse_case(doc.dump(), "case.json"), r).empty());
  // Editing the feed's temperature changes the answer to request 0 only, the first and only
  // feed-property request.
  doc["feeds"]["1"]["T"] = 301.0;
  EXPECT_EQ(replay_differences(parse_case(doc.dump(), "case.json"), r), (std::vector<std::size_t>{0}));
  // The new injection makes the log message at position 2 fail with status 1; the feed edit above
  // stays, so both positions are listed.
  doc["inject"] = Json::parse(R"([{"request": "log message", "status": 1, "text": "full"}])");
  EXPECT_EQ(replay_differences(parse_case(doc.dump(), "case.json"), r), (std::vector<std::size_t>{0, 2}));
}

// What the case cannot give back is left out with a note naming its line, and the rest still is.
TEST(CaseMaker, RequestsThatACaseCannotGiveBackAreNamed) {
  // Two readable requests; the three appended lines each stand for a request a case cannot give
  // back.
  std::string text = record({{kSetProduct, kProduct}, {kUnitOperationName, "{}", R"({"name": "M"})"}});
  // Code 0 with no "fields" and an error: a request that could not be decoded when recorded.
  text += R"({"seq":3,"code":0,"request":"?","bytes":"00000000","status":1,"error":"unknown request code 0"})" "\n";
  // A reply holding only "malformed": true, which the reader accepts and make_case leaves out.
  text += R"({"seq":4,"code":15,"request":"feed equilibrium","fields":{"feed number":1},"bytes":"","status":0,"reply":{"malformed":true}})" "\n";
  // A null status with an error text: the request was never answered.
  text += R"({"seq":5,"code":7,"request":"temperature-dependent property","fields":{"temperature":300.0,"property name":"p"},"bytes":"","status":null,"error":"not answered: the run ended during the delay"})" "\n";
  // Unlike the rows of the first test, these lines read without error; they are only left out when
  // making the case.
  Record r = read(text);
  MadeCase made = make_case(r, {});
  // One note per left-out line, in record order, each naming its line and request number as the
  // reader's messages do.
  EXPECT_EQ(made.notes, (std::vector<std::string>{
                            "rec.jsonl:3: request #3 (?): left out: the request could not be decoded when it was "
                            "recorded (unknown request code 0)",
                            "rec.jsonl:4: request #4 (getFeedEquilibrium): left out: its reply could not be read when "
                            "it was recorded",
                            "rec.jsonl:5: request #5 (getTDependentProperty): left out: the request was not answered: "
                            "the run ended during its delay",
                        }));
  // The left-out requests do not make the replay report differences.
  EXPECT_TRUE(replay_differences(parse_case(made.doc.dump(), "case.json"), r).empty());
  EXPECT_EQ(made.doc["unit"]["name"], "M");
  // The request that could not be decoded was answered with an error.
  EXPECT_FALSE(made.doc["expect"].contains("no failed requests"));
}

// The case as a person reads it: sections on their own lines, short values and lists of numbers on one.
TEST(CaseMaker, TheCaseTextReadsBackAsTheCase) {
  // The report lines are longer than a short value, so case_text should not keep them on one line.
  Record r = read(record({{kSetProduct, kProduct},
                          {kReport, R"({"report text": "R", "report lines": ["a long line of the report, longer than one would want", "and a second one that is long as well"]})"}}));
  MadeCase made = make_case(r, {});
  // case_text gives the case as indented JSON text for a person to read.
  std::string text = case_text(made.doc);
  // The layout must not change the content: parsed back, the text equals the case.
  EXPECT_EQ(Json::parse(text), made.doc);
  // A top-level member sits on its own line, indented by two spaces.
  EXPECT_NE(text.find("\n  \"compounds\": 2,\n"), std::string::npos) << text;
  // A short list of numbers stays on one line, with a space after each comma.
  EXPECT_NE(text.find("\"composition\": [0.5, 0.5]"), std::string::npos) << text;
  // Each long report line gets its own line, at eight spaces of indentation.
  EXPECT_NE(text.find("\n        \"a long line of the report, longer than one would want\",\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace qm::host
