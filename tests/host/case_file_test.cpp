// Case-file parsing: the documented example, good documents with what they mean, and bad
// documents with the message a process engineer gets.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "channel/catalogue.h"
#include "host/case_file.h"
#include "record/reply.h"
#include "hostile_cases.h"

namespace {

using qm::host::Case;
using qm::host::CaseError;
using qm::host::Json;
using qm::host::parse_case;

// An answer as the case holds it, in mailbox form, read back as the record reads a reply.
Json read_back(const qm::host::Prepared& answer, std::int32_t code, std::int32_t n) {
  // The read-back mailbox is a 4-byte status of 0 followed by the prepared payload, and is decoded
  // as a reply to request code with n compounds. The vector lives only for this call, which is
  // enough because decode_reply returns a Json.
  std::vector<unsigned char> box(4, 0);  // status 0
  box.insert(box.end(), answer.payload.begin(), answer.payload.end());
  return qm::record::decode_reply(qm::Mailbox{box.data(), box.size()}, code, n);
}

std::string documented_example() {
  // QM_SOURCE_DIR joins the literal at compile time, so the documentation is read from the source
  // tree wherever the test runs.
  std::ifstream in(QM_SOURCE_DIR "/docs/case-file.md");
  std::stringstream text;
  text << in.rdbuf();
  std::string doc = text.str();
  std::size_t section = doc.find("## Full example");
  // Takes the first json fence after the "## Full example" heading. start + 8 skips the 8
  // characters of the opening fence and its newline.
  std::size_t start = doc.find("```json\n", section);
  std::size_t end = doc.find("```\n", start + 8);
  // Any missing piece gives an empty string, which the test refuses before parsing. Parsing an
  // empty document would report a JSON error instead of pointing at the documentation.
  if (section == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
  return doc.substr(start + 8, end - start - 8);
}

TEST(CaseFile, TheDocumentedExampleParses) {
  std::string example = documented_example();
  // An empty example means the heading or the fences were not found in docs/case-file.md.
  ASSERT_FALSE(example.empty());
  Case c = parse_case(example, "case.json");
  EXPECT_EQ(c.n, 2);
  EXPECT_EQ(*c.name, "Flash drum V-100");
  EXPECT_EQ(*c.feed_count, 1);
  EXPECT_EQ(*c.product_count, 2);
  // A matrix given by rows is kept column-major, as it is sent.
  Json bip = read_back(c.feeds.at(1).at("binary interaction"), qm::kFeedProperty, c.n);
  EXPECT_EQ(bip["shape"], 2);
  EXPECT_EQ(bip["values"].get<std::vector<double>>(), (std::vector<double>{0.0, -0.08, -0.08, 0.0}));
  EXPECT_EQ(read_back(c.constant_replies.at("casRegistryNumber"), qm::kCompoundConstant, c.n)["value kind"], 1);
  // "Liquid" is the second label
  EXPECT_EQ(read_back(c.feed_equilibrium.at(1), qm::kFeedEquilibrium, c.n)["phases"][1], 2);
  EXPECT_EQ(c.parameters.at("stages").type, qm::kInteger);
  EXPECT_EQ(c.inject.at(0).status, 7);
  EXPECT_FALSE(c.strict.has_value());
}

TEST(CaseFile, GoodDocumentsMeanWhatTheySay) {
  Case c = parse_case(R"({
    "compounds": 2, "phases": ["V", "L"],
    "feeds": {"-1": {"t": 300, "z": [0.5, 0.5], "raw": {"shape": -1, "values": [1, 2]}}},
    "two phase": {"K": {"V": {"L": {"first": [1, 2], "second": [3, 4]},
                              "V": [[1, 2], [3, 4]]}}},
    "temperature dependent": {"psat": {"at": [300, 400], "values": [[1, 2], [3, 4]]}},
    "feed equilibrium": {"1": {"phases": [{"phase": 7, "value": 1, "composition": [1, 0]}], "state": [1, 2]}},
    "parameters": {"r": 1.5, "i": {"type": "integer", "value": 3}, "b": false, "t": "x", "raw": {"type": 9}},
    "inject": [{"request": "log message", "delay": 0.5, "times": 2}],
    "mailbox": 8192
  })", "c.json");
  // When compounds is given as a count, the list of compound names stays empty.
  EXPECT_EQ(c.compounds.size(), 0u);
  // There is no unit.feeds here, so the feed count comes from the one entry under "feeds".
  EXPECT_EQ(c.feed_count, std::optional<std::int32_t>(1)) << "without unit.feeds, the feeds given count";
  // A bare number is shape 0, a list is shape 1, and the raw form keeps the shape it gives, -1
  // here.
  EXPECT_EQ(read_back(c.feeds.at(-1).at("t"), qm::kFeedProperty, 2)["shape"], 0);
  EXPECT_EQ(read_back(c.feeds.at(-1).at("z"), qm::kFeedProperty, 2)["shape"], 1);
  EXPECT_EQ(read_back(c.feeds.at(-1).at("raw"), qm::kFeedProperty, 2)["shape"], -1);
  // A pair of lists under first and second reads back as order 3, and a bare list of lists as
  // order 2.
  EXPECT_EQ(read_back(c.two_phase.at("K").at("V").at("L"), qm::kTwoPhaseProperty, 2)["order"], 3);
  EXPECT_EQ(read_back(c.two_phase.at("K").at("V").at("V"), qm::kTwoPhaseProperty, 2)["order"], 2);
  EXPECT_EQ(c.t_dependent.at("psat").at, (std::vector<double>{300, 400}));
  // A phase given as a number (7) is kept as it is, while a label would be looked up in the case's
  // phases.
  EXPECT_EQ(read_back(c.feed_equilibrium.at(1), qm::kFeedEquilibrium, 2)["phases"][0], 7);
  EXPECT_EQ(c.parameters.at("b").type, qm::kBoolean);
  EXPECT_EQ(c.parameters.at("t").text, "x");
  EXPECT_EQ(c.parameters.at("raw").type, 9);
  // The request name "log message" resolves to code 18.
  EXPECT_EQ(c.inject.at(0).match.code, 18);
  EXPECT_EQ(c.inject.at(0).times, 2);
  EXPECT_EQ(c.mailbox, 8192u);
}

// Every form of answer is in mailbox form once the case is loaded: it reads back as its reply's
// record form, and is the very bytes that the record form gives.
TEST(CaseFile, AnswersAreLoadedInMailboxForm) {
  // The case covers every answer form once, so each row below checks a different way of writing an
  // answer.
  Case c = parse_case(R"({
    "compounds": 2, "phases": ["V", "L"],
    "feeds": {"1": {"t": 300, "z": [0.25, 0.75], "k": [[1, 2], [3, 4]], "raw": {"shape": 1, "values": [5, 6]}}},
    "constants": {"mw": [18, 46], "cas": ["7732-18-5", "64-17-5"]},
    "single phase": {"cp": {"V": [1.5, 2.5]}},
    "two phase": {"K": {"V": {"L": {"first": [1, 2], "second": [3, 4]},
                              "V": {"first": [[1, 2], [3, 4]], "second": [[5, 6], [7, 8]]},
                              "x": {"order": 1, "values": [9, 10]}, "y": 0.5}}},
    "feed equilibrium": {"1": {"phases": [{"phase": "V", "value": 0.4, "composition": [0.1, 0.9]},
                                          {"phase": 2, "value": 0.6, "composition": [0.2, 0.8]}],
                               "state": [350, 1e5]}},
    "equilibrium": [{"specifications": ["T", "P"], "phases": [], "state": [1, 2]}]
  })", "a.json");
  const auto& two = c.two_phase.at("K").at("V");
  // Each row holds a reference into c, which outlives the table.
  struct Row {
    const char* what;
    const qm::host::Prepared& answer;
    std::int32_t code;
    Json form;
  } table[] = {
      {"a number", c.feeds.at(1).at("t"), qm::kFeedProperty, {{"shape", 0}, {"values", {300}}}},
      {"a list", c.feeds.at(1).at("z"), qm::kFeedProperty, {{"shape", 1}, {"values", {0.25, 0.75}}}},
      {"a matrix by rows", c.feeds.at(1).at("k"), qm::kFeedProperty, {{"shape", 2}, {"values", {1, 3, 2, 4}}}},
      {"a shape code", c.feeds.at(1).at("raw"), qm::kFeedProperty, {{"shape", 1}, {"values", {5, 6}}}},
      {"constant numbers", c.constant_replies.at("mw"), qm::kCompoundConstant,
       {{"value kind", 0}, {"values", {18, 46}}}},
      {"constant texts", c.constant_replies.at("cas"), qm::kCompoundConstant,
       {{"value kind", 1}, {"texts", {"7732-18-5", "64-17-5"}}}},
      {"single phase", c.single_phase.at("cp").at("V"), qm::kSinglePhaseProperty,
       {{"shape", 1}, {"values", {1.5, 2.5}}}},
      {"two lists", two.at("L"), qm::kTwoPhaseProperty, {{"order", 3}, {"first", {1, 2}}, {"second", {3, 4}}}},
      {"two matrices", two.at("V"), qm::kTwoPhaseProperty,
       {{"order", 4}, {"first", {1, 3, 2, 4}}, {"second", {5, 7, 6, 8}}}},
      {"an order code", two.at("x"), qm::kTwoPhaseProperty, {{"order", 1}, {"first", {9, 10}}}},
      {"one block", two.at("y"), qm::kTwoPhaseProperty, {{"order", 0}, {"first", {0.5}}}},
      {"feed equilibrium", c.feed_equilibrium.at(1), qm::kFeedEquilibrium,
       {{"phases", {1, 2}},
        {"values", {0.4, 0.6}},
        {"compositions", {{0.1, 0.9}, {0.2, 0.8}}},
        {"state", {350, 1e5}}}},
      {"equilibrium without phases", *c.equilibrium.at(0).answer, qm::kEquilibrium,
       {{"phases", Json::array()}, {"values", Json::array()}, {"compositions", Json::array()}, {"state", {1, 2}}}},
  };
  // Each row is checked three ways: there is no load error, the payload decodes to the record
  // form, and the payload is byte for byte what prepare_reply makes from that record form. The
  // last check ties the loader and the record to one encoding.
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(row.answer.error.empty());
    EXPECT_EQ(read_back(row.answer, row.code, c.n), row.form);
    EXPECT_EQ(row.answer.payload, qm::host::prepare_reply(row.code, row.form).payload);
  }
}

// The script is found from the case file's folder, wherever qmhost is started.
TEST(CaseFile, TheScriptIsRelativeToTheCaseFile) {
  // The script path is joined to the case file's folder unless it is absolute. "../" is kept as
  // written, not resolved.
  struct Row {
    const char* file;
    const char* script;
    const char* path;
  } table[] = {
      {"case.json", "unit.sce", "unit.sce"},
      {"cases/heater/case.json", "heater.sce", "cases/heater/heater.sce"},
      {"cases/heater/case.json", "../shared/unit.sce", "cases/heater/../shared/unit.sce"},
      {"/work/cases/case.json", "scripts/unit.sce", "/work/cases/scripts/unit.sce"},
      {"cases/case.json", "/opt/unit.sce", "/opt/unit.sce"},
  };
  for (const Row& row : table) {
    // Each case file is built with compounds set to 1 and only the script varying, so any
    // difference comes from the path rule.
    Case c = parse_case(std::string(R"({"compounds": 1, "script": ")") + row.script + "\"}", row.file);
    EXPECT_EQ(c.script, std::optional<std::string>(row.path)) << row.file << " " << row.script;
  }
  // Without a script key, there is no script path at all, not an empty one.
  EXPECT_EQ(parse_case(R"({"compounds": 1})", "case.json").script, std::nullopt);
}

TEST(CaseFile, StrictEntriesAreCheckedAgainstTheReplyLayouts) {
  // Three strict entries: one with a reply, one with a request name and nothing else, and one with
  // fields, status and text.
  Case c = parse_case(R"({"compounds": 1, "strict": [
      {"request": 12, "reply": {"name": "U"}},
      {"request": "log message"},
      {"request": 4, "fields": {"parameter name": "x"}, "status": 3, "text": "no"}]})", "s.json");
  ASSERT_TRUE(c.strict.has_value());
  ASSERT_EQ(c.strict->size(), 3u);
  // An entry that gives no reply gets an empty JSON object.
  EXPECT_EQ(c.strict->at(1).reply, qm::host::Json::object());
  EXPECT_EQ(c.strict->at(2).status, 3);
}

// A bare value is expected exactly; with a tolerance it is an object. The report's expectation takes
// its text, its lines or both.
TEST(CaseFile, ExpectationsTakeBareValuesExactly) {
  // Expected values are given both bare and with tolerances. The parameters are declared with
  // real, integer, boolean and text values, so each expectation is checked against its parameter's
  // type.
  Case c = parse_case(R"({"compounds": 2, "unit": {"products": 2},
    "parameters": {"dp": 0.0, "stages": {"type": "integer", "value": 1}, "on": false, "method": "PR"},
    "expect": {
      "products": {"1": {"amount": 16, "composition": [0.25, 0.75],
                         "specifications": {"pressure": 1.8e6, "temperature": {"value": 350, "abs": 0.5}}}},
      "parameters": {"dp": 5000, "stages": 12, "on": true, "method": "SRK"},
      "report": {"lines": ["a", "b"]}}})", "e.json");
  const qm::host::ExpectedProduct& p = c.expect.products.at(1);
  struct Row {
    const char* what;
    const qm::host::ExpectedNumbers& e;
    std::vector<double> values;
    double abs, rel;
  } table[] = {
      {"amount", *p.amount, {16}, 0, 0},
      {"composition", *p.composition, {0.25, 0.75}, 0, 0},
      {"pressure", p.specifications.at("pressure"), {1.8e6}, 0, 0},
      {"temperature", p.specifications.at("temperature"), {350}, 0.5, 0},
  };
  // A bare value gives abs and rel of 0, while the temperature object gives abs 0.5 and leaves rel
  // at 0.
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.e.values, row.values);
    EXPECT_EQ(row.e.abs, row.abs);
    EXPECT_EQ(row.e.rel, row.rel);
  }
  EXPECT_EQ(c.expect.parameters.at("dp").value.real, 5000);
  EXPECT_EQ(c.expect.parameters.at("dp").abs, 0);
  EXPECT_EQ(c.expect.parameters.at("stages").value.integer, 12);
  // The expected boolean true is held as the integer 1.
  EXPECT_EQ(c.expect.parameters.at("on").value.integer, 1);
  EXPECT_EQ(c.expect.parameters.at("method").value.text, "SRK");
  ASSERT_TRUE(c.expect.report.has_value());
  // Giving only lines leaves the report text unset, not empty.
  EXPECT_FALSE(c.expect.report->text.has_value());
  EXPECT_EQ(c.expect.report->lines, (std::vector<std::string>{"a", "b"}));
}

// Injections and strict entries name the fields as the record does, a request's every field alike.
TEST(CaseFile, FieldsAreThoseOfTheRecord) {
  // Both injections and the strict entry use field names from the record's own layout for their
  // request.
  Case c = parse_case(R"({"compounds": 1,
    "inject": [{"request": "set product", "fields": {"amount": 0, "second specification name": "P"}, "status": 1},
               {"request": 3, "fields": {"report text": "r", "report lines": ["x"]}, "status": 1}],
    "strict": [{"request": 17, "fields": {"composition": [1], "first specification value": 300, "property name": "h"},
                "reply": {"value": 1}}]})",
                      "f.json");
  EXPECT_EQ(c.inject.at(0).match.fields["amount"], 0);
  // Field values are kept as JSON, so a list such as ["x"] is indexed directly.
  EXPECT_EQ(c.inject.at(1).match.fields["report lines"][0], "x");
  EXPECT_EQ(c.strict->at(0).match.fields["property name"], "h");
}

// Each bad document must be refused with exactly its message. Each message names the file, then
// the path to the faulty value, then what was expected and what was found.
TEST(CaseFile, BadDocumentsSayWhereAndWhat) {
  // Each row pairs a document with the message parse_case must throw for it.
  struct Bad {
    const char* doc;
    const char* error;
  } table[] = {
      {"{", "case.json: not a JSON document: "},
      {"[]", "case.json: top level: expected an object {...}, got a list"},
      {"{}", "case.json: top level: missing \"compounds\""},
      {R"({"compounds": 2, "feed": {}})",
       "case.json: top level: unknown key \"feed\" (expected one of \"script\", \"unit\", \"compounds\", \"phases\", \"feeds\", "
       "\"constants\", \"temperature dependent\", \"pressure dependent\", \"single phase\", \"two phase\", \"units\", "
       "\"feed equilibrium\", \"equilibrium\", \"parameters\", \"inject\", \"strict\", \"expect\", \"mailbox\")"},
      {R"({"compounds": 1, "script": 5})", "case.json: script: expected a text, got a number"},
      {R"({"compounds": 1, "script": ""})", "case.json: script: expected the path of the script, got an empty text"},
      {R"({"compounds": -1})", "case.json: compounds: expected a list of compound names or a compound count, got a number"},
      {R"({"compounds": ["a", 2]})", "case.json: compounds[1]: expected a text, got a number"},
      {R"({"compounds": 3, "feeds": {"1": {"composition": [0.5, 0.5]}}})",
       "case.json: feeds[\"1\"].composition: expected a number, a list of 3 numbers, a list of 3 lists of 3 numbers, "
       "or {\"shape\", \"values\"}; got a list of 2"},
      {R"({"compounds": 2, "feeds": {"one": {}}})",
       "case.json: feeds: \"one\" is not a feed number (expected an integer such as \"1\")"},
      {R"({"compounds": 2, "feeds": {"1": {"x": {"shape": 2, "values": [1, 2]}}}})",
       "case.json: feeds[\"1\"].x.values: expected a list of 4 numbers (the reals of this shape code), got a list of 2"},
      {R"({"compounds": 2, "unit": {"name": 5}})", "case.json: unit.name: expected a text, got a number"},
      {R"({"compounds": 2, "unit": {"feeds": 1.5}})", "case.json: unit.feeds: expected an integer, got a number"},
      {R"({"compounds": 2, "unit": {"products": -1}})",
       "case.json: unit.products: expected a number of products from 0 to 10000"},
      {R"({"compounds": 2, "unit": {"products": 2147483647}})",
       "case.json: unit.products: expected a number of products from 0 to 10000"},
      {R"({"compounds": 2, "constants": {"mw": [1, "a"]}})",
       "case.json: constants.mw: expected a list of 2 numbers or 2 texts (one per compound), got a list of 2"},
      {R"({"compounds": 2, "temperature dependent": {"p": {"at": [300, 300], "values": [[1, 2], [3, 4]]}}})",
       "case.json: [\"temperature dependent\"].p.at[1]: the points must increase"},
      {R"({"compounds": 2, "pressure dependent": {"p": {"at": [1], "values": []}}})",
       "case.json: [\"pressure dependent\"].p.values: expected one list of values per point (1), got a list of 0"},
      // The second of a matrix pair is read as long as the first: one of another size is a fault.
      {R"({"compounds": 2, "two phase": {"K": {"V": {"L": {"first": [[1, 2], [3, 4]], "second": [[1, 2]]}}}}})",
       "case.json: [\"two phase\"].K.V.L.second: expected a list of 2 lists of 2 numbers, got a list of 1"},
      {R"({"compounds": 2, "two phase": {"K": {"V": {"L": {"first": [[1, 2], [3, 4]], "second": [[1, 2], [3, 4], [5, 6]]}}}}})",
       "case.json: [\"two phase\"].K.V.L.second: expected a list of 2 lists of 2 numbers, got a list of 3"},
      {R"({"compounds": 2, "two phase": {"K": {"V": {"L": {"first": [[1, 2], [3, 4]], "second": 5}}}}})",
       "case.json: [\"two phase\"].K.V.L.second: expected a list of 2 lists of 2 numbers, got a number"},
      {R"({"compounds": 1, "phases": ["V"], "feed equilibrium": {"1": {"phases": [{"phase": "L", "value": 1, "composition": [1]}], "state": [1, 2]}}})",
       "case.json: [\"feed equilibrium\"][\"1\"].phases[0].phase: \"L\" is not one of the case's \"phases\""},
      {R"({"compounds": 1, "equilibrium": [{"specifications": ["T"]}]})",
       "case.json: equilibrium[0].specifications: expected the two specification names"},
      {R"({"compounds": 1, "parameters": {"n": {"type": "int", "value": 1}}})",
       "case.json: parameters.n.type: expected \"real\", \"integer\", \"boolean\" or \"text\", got \"int\""},
      {R"({"compounds": 1, "parameters": {"n": {"type": "integer", "value": 1.5}}})",
       "case.json: parameters.n.value: expected an integer, got a number"},
      {R"({"compounds": 1, "parameters": {"n": null}})",
       "case.json: parameters.n: expected a number, true/false, a text or {\"type\", \"value\"}, got null"},
      {R"({"compounds": 1, "inject": [{"request": 19, "status": 1}]})",
       "case.json: inject[0].request: expected a request code from 1 to 18 or a request name such as \"feed property\""},
      {R"({"compounds": 1, "inject": [{"request": 1, "status": 0}]})",
       "case.json: inject[0].status: an injected status must be non-zero"},
      {R"({"compounds": 1, "inject": [{"request": 1}]})",
       "case.json: inject[0]: an injection needs \"status\", \"text\", \"reply\" or \"delay\""},
      {R"({"compounds": 1, "inject": [{"request": 12, "reply": {"name": "x"}, "status": 2}]})",
       "case.json: inject[0]: give either \"reply\" or \"status\" and \"text\", not both"},
      {R"({"compounds": 1, "inject": [{"request": 7, "reply": {"values": "x"}}]})",
       "case.json: inject[0].reply: not a reply to request 7 (temperature-dependent property): \"values\" must be a "
       "list of numbers"},

      {R"({"compounds": 1, "strict": [{"request": 7, "reply": {"values": "x"}}]})",
       "case.json: strict[0].reply: not a reply to request 7 (temperature-dependent property): \"values\" must be a "
       "list of numbers"},
      {R"({"compounds": 1, "strict": [{"request": 12}]})",
       "case.json: strict[0]: not a reply to request 12 (unit-operation name): missing \"name\""},
      {R"({"compounds": 1, "expect": {"product": {}}})",
       "case.json: expect: unknown key \"product\" (expected one of \"products\", \"parameters\", \"report\", "
       "\"log\", \"no failed requests\")"},
      {R"({"compounds": 1, "unit": {"products": 2}, "expect": {"products": {"3": {}}}})",
       "case.json: expect.products: product 3 does not exist: the unit operation has 2 product(s)"},
      {R"({"compounds": 1, "unit": {"products": 2}, "expect": {"products": {"0": {}}}})",
       "case.json: expect.products: product 0 does not exist: the unit operation has 2 product(s)"},
      {R"({"compounds": 1, "expect": {"products": {"1": {}}}})",
       "case.json: expect.products: no product can be set without the number of products (\"unit\": {\"products\": "
       "...})"},
      {R"({"compounds": 1, "unit": {"products": 1}, "expect": {"products": {"1": {"flow": {}}}}})",
       "case.json: expect.products[\"1\"]: unknown key \"flow\" (expected one of \"amount\", \"composition\", "
       "\"specifications\")"},
      {R"({"compounds": 2, "unit": {"products": 1}, "expect": {"products": {"1": {"amount": {"value": 1}}}}})",
       "case.json: expect.products[\"1\"].amount: give a tolerance: \"abs\", \"rel\" or both (or the bare value, to "
       "expect it exactly)"},
      {R"({"compounds": 2, "unit": {"products": 1}, "expect": {"products": {"1": {"amount": {"value": 1, "rel": -1}}}}})",
       "case.json: expect.products[\"1\"].amount.rel: expected a tolerance of 0 or more"},
      {R"({"compounds": 2, "unit": {"products": 1}, "expect": {"products": {"1": {"composition": {"value": [1], "abs": 0}}}}})",
       "case.json: expect.products[\"1\"].composition.value: expected a list of 2 numbers (one per compound), got a "
       "list of 1"},
      {R"({"compounds": 2, "unit": {"products": 1}, "expect": {"products": {"1": {"composition": [1]}}}})",
       "case.json: expect.products[\"1\"].composition: expected a list of 2 numbers (one per compound), got a list of 1"},
      {R"({"compounds": 2, "unit": {"products": 1}, "expect": {"products": {"1": {"specifications": {"T": {"value": "hot", "abs": 1}}}}}})",
       "case.json: expect.products[\"1\"].specifications.T.value: expected a number, got a text"},
      {R"({"compounds": 2, "unit": {"products": 1}, "expect": {"products": {"1": {"specifications": {"T": "hot"}}}}})",
       "case.json: expect.products[\"1\"].specifications.T: expected a number, got a text"},
      {R"({"compounds": 1, "parameters": {"n": {"type": "integer", "value": 1}}, "expect": {"parameters": {"n": 1.5}}})",
       "case.json: expect.parameters.n: the parameter is an integer, got a number"},
      {R"({"compounds": 1, "expect": {"report": {}}})", "case.json: expect.report: expected \"text\", \"lines\" or both"},
      {R"({"compounds": 1, "expect": {"report": {"text": "r", "lines": "one line"}}})",
       "case.json: expect.report.lines: expected a list [...], got a text"},
      {R"({"compounds": 1, "expect": {"report": {"title": "r"}}})",
       "case.json: expect.report: unknown key \"title\" (expected one of \"text\", \"lines\")"},
      {R"({"compounds": 1, "inject": [{"request": "set product", "fields": {"argument 2": 1}, "status": 1}]})",
       "case.json: inject[0].fields: unknown key \"argument 2\" (expected one of \"product number\", \"amount\", "
       "\"composition\", \"first specification value\", \"second specification value\", \"first specification "
       "name\", \"second specification name\")"},
      {R"({"compounds": 1, "strict": [{"request": 12, "fields": {"name": "U"}}]})",
       "case.json: strict[0].fields: request 12 (unit-operation name) has no fields"},
      {R"({"compounds": 1, "expect": {"parameters": {"x": {"value": 1, "abs": 0}}}})",
       "case.json: expect.parameters.x: \"x\" is not one of the case's \"parameters\""},
      {R"({"compounds": 1, "parameters": {"m": "PR"}, "expect": {"parameters": {"m": {"value": 1}}}})",
       "case.json: expect.parameters.m.value: the parameter is a text, got a number"},
      {R"({"compounds": 1, "expect": {"log": "converged"}})", "case.json: expect.log: expected a list [...], got a text"},
      {R"({"compounds": 1, "expect": {"no failed requests": 1}})",
       "case.json: expect[\"no failed requests\"]: expected true or false, got a number"},
      {R"({"compounds": 1, "mailbox": 100})", "case.json: mailbox: expected a size in bytes of at least 4096"},
  };
  // ADD_FAILURE records a failure without stopping, so one accepted document does not hide the
  // rows after it.
  for (const Bad& bad : table) {
    try {
      parse_case(bad.doc, "case.json");
      ADD_FAILURE() << "accepted: " << bad.doc;
    } catch (const CaseError& e) {
      std::string message = e.what();
      // An expected message that ends in a space is a prefix: the JSON library's own parse error
      // follows it, and only the start is compared. rfind at 0 returns 0 only when the message
      // starts with the prefix.
      if (std::string(bad.error).back() == ' ') EXPECT_EQ(message.rfind(bad.error, 0), 0u) << message;
      else EXPECT_EQ(message, bad.error);
    }
  }
}

TEST(CaseFile, HostileDocumentsAreRefusedWithTheirPlace) {
  // Each hostile row gives its document and the message that follows the file name.
  for (const qmtest::Hostile& row : qmtest::hostile_cases()) {
    SCOPED_TRACE(row.what);
    try {
      parse_case(row.doc, "case.json");
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& e) {
      EXPECT_EQ(std::string(e.what()), "case.json: " + row.error);
    }
  }
}

// Each bound admits what it bounds: a real case, however large, is read whole.
TEST(CaseFile, LargeCasesWithinTheBoundsAreRead) {
  std::string strict;
  // Builds 1000 strict entries, joined by commas with none before the first.
  for (int i = 0; i < 1000; ++i) strict += (i ? ", " : "") + std::string(R"({"request": 12, "reply": {"name": "U"}})");
  // 64 levels: the top-level object, inject, its entry, fields, then 60 lists.
  const std::string deepest = qmtest::repeat("[", 60) + qmtest::repeat("]", 60);
  // Each bound is hit at its limit: 10000 compounds, a 268435456-byte mailbox, 10000 products, the
  // upper end of the products range in the bad-document table, 200000 parameters, and the deepest
  // nesting allowed.
  Case c = parse_case(R"({"compounds": [)" + qmtest::names(10000, "c") + R"(], "mailbox": 268435456, "unit": {"products": 10000}, "strict": [)" +
                          strict + R"(], "parameters": {)" + qmtest::names(200000, "p", "1") +
                          R"(}, "inject": [{"request": 1, "delay": 86400, "fields": {"property name": )" + deepest + "}}]}",
                      "big.json");
  EXPECT_EQ(c.n, 10000);
  // qmtest::names numbers from 0, so the last of 10000 names is c9999.
  EXPECT_EQ(c.compounds.back(), "c9999");
  EXPECT_EQ(c.mailbox, 268435456u);
  EXPECT_EQ(c.product_count, 10000);
  EXPECT_EQ(c.strict->size(), 1000u);
  ASSERT_EQ(c.parameters.size(), 200000u);
  EXPECT_EQ(c.parameters.at("p199999").real, 1);
  EXPECT_EQ(c.inject.at(0).delay, 86400);
  // Dumping the fields compactly gives back the input text, so all 60 nested lists survive the
  // parse.
  EXPECT_EQ(c.inject.at(0).match.fields.dump(), "{\"property name\":" + deepest + "}");
}

TEST(CaseFile, AMissingFileIsNamed) {
  // The inner catch checks the message, then rethrows so that EXPECT_THROW still sees a CaseError.
  EXPECT_THROW(
      {
        try {
          qm::host::load_case("/nonexistent/case.json");
        } catch (const CaseError& e) {
          EXPECT_STREQ(e.what(), "/nonexistent/case.json: cannot read the case file");
          throw;
        }
      },
      CaseError);
}

}  // namespace
