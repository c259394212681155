// The examples and the host's answers end to end: real Scilab, the real Scilab 6 gateway loaded by
// qmhost, the summary and the traffic record.
#include "run_fixture.h"

#include <algorithm>

namespace {

using namespace qmtest;

// The channel name that --verbose reports.
std::string channel_of(const Result& r) {
  // Looks for the verbose trace "qmhost: channel NAME in DIR" on stderr. Without --verbose it
  // returns an empty name, and expect_clean's ASSERT_FALSE on an empty channel then fails the
  // test.
  std::size_t at = r.err.find("qmhost: channel ");
  if (at == std::string::npos) return {};
  // 16 is the length of "qmhost: channel ", so at now points at the name's first character. The
  // name runs up to the next space.
  at += 16;
  return r.err.substr(at, r.err.find(' ', at) - at);
}

// Parses a JSON-lines traffic record into one Json per line. A file that cannot be opened gives an
// empty list, because getline fails at once on the unopened stream.
std::vector<qm::host::Json> record(const std::string& path) {
  std::vector<qm::host::Json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(qm::host::Json::parse(line));
  return lines;
}

// A script line that runs statement and, should it fail, prints "caught=<the error>" and goes on.
std::string catching(const std::string& statement) {
  // Wraps the statement in Scilab's try/catch. The error text is printed as "caught=..." so that
  // Result::value("caught") can read it back, and the script goes on after the catch.
  return "try\n  " + statement + ";\ncatch\n  mprintf(\"caught=%s\\n\", lasterror());\nend\n";
}

TEST_F(Runs, TheMixerExampleMixesTwoFeedsAndReports) {
  // --record writes the traffic record that is read back below. --verbose puts the channel name on
  // stderr for expect_clean.
  Result r = run({"run", QM_SOURCE_DIR "/examples/mixer/case.json", QM_SOURCE_DIR "/examples/mixer/mixer.sce",
                  "--record", path("mixer.jsonl"), "--verbose"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Each piece is searched for as a substring of stdout, so neither the order of the pieces nor
  // the text around them is checked. A piece that ends in "\n" also pins the end of its line.
  for (const char* line : {"== qmhost summary: Mixer M-101",
                           "  product 1: amount 16, composition [0.65, 0.1375, 0.2125], pressure = 1.8e+06, "
                           "enthalpy = -81375\n",
                           "  Mixer M-101: mixed 2 feeds into 16.000 mol/s\n", "  text: Mixer M-101 results\n",
                           "    | Product pressure:    1800000 Pa\n",
                           "    | Composition (mole fractions): 0.6500 0.1375 0.2125\n", "Requests: 17\n",
                           "  feed property: 8\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  auto lines = record(path("mixer.jsonl"));
  // One record line per request, so the count matches the "Requests: 17" line of the summary.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0]["request"], "unit-operation name");
  // The record keeps each request's raw bytes as hex text. This pins the first request's bytes
  // exactly.
  EXPECT_EQ(lines[0]["bytes"], "0c000000");
  // The first line with request code 2. Its fields hold the specification names and values that
  // the summary printed as pressure and enthalpy for product 1.
  auto product = *std::find_if(lines.begin(), lines.end(), [](const qm::host::Json& l) { return l["code"] == 2; });
  EXPECT_EQ(product["fields"]["first specification name"], "pressure");
  EXPECT_EQ(product["fields"]["second specification value"], -81375.0);
  // The seventeenth and last request carries the report, four lines in all; two of them were
  // matched in stdout above.
  EXPECT_EQ(lines[16]["fields"]["report lines"].size(), 4u);
  expect_clean(channel_of(r));
}

TEST_F(Runs, TheFlashExampleSplitsTheFeedByItsEquilibrium) {
  // --verbose here only gives expect_clean the channel name; no record is written.
  Result r = run({"run", QM_SOURCE_DIR "/examples/flash/case.json", QM_SOURCE_DIR "/examples/flash/flash.sce",
                  "--verbose"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The product amounts 3.5 and 6.5 split the feed of 10 by the vapour fraction printed below:
  // 0.35 × 10 = 3.5.
  for (const char* line : {"  product 1: amount 3.5, composition [0.62, 0.38], temperature = 355, pressure = 96325\n",
                           "  product 2: amount 6.5, composition [0.2815, 0.7185], temperature = 355, pressure = 96325\n",
                           "  vapour fraction: 0.0 -> 0.35\n",
                           "vapour fraction 0.350 at 355.0 K; Raoult K values 2.061 0.539\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  expect_clean(channel_of(r));
}

TEST_F(Runs, TheHeaterExampleOfTheReferenceSetsItsProduct) {
  // Without --verbose no channel name reaches stderr, so this run is not followed by expect_clean.
  Result r = run({"run", QM_SOURCE_DIR "/examples/heater/case.json", QM_SOURCE_DIR "/examples/heater/heater.sce"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* line : {"  product 1: amount 10, composition [0.4, 0.6], temperature = 340, pressure = 101325\n",
                           "  Heater E-100: 10.000 mol/s heated to 340.0 K\n", "Expectations: 5 of 5 hold\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// The dist gives Windows users the loader and the example with Windows line ends: Scilab reads
// them as it reads Unix ones, the loader's continued lines ("..") too.
TEST_F(Runs, TheLoaderAndTheExampleRunTheSameWithWindowsLineEnds) {
  // Turns every "\n" into "\r\n". A "\r\n" already in the source would become "\r\r\n".
  auto crlf = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  // The converted loader, the built library and the converted example are gathered in one folder,
  // so that --library points at the copies. The shared library is binary and is copied unchanged.
  write("crlf/loader.sce", crlf(read(QM_GATEWAY6_DIR "/loader.sce")));
  fs::copy_file(QM_GATEWAY6_DIR "/functions.so", path("crlf/functions.so"));
  write("crlf/case.json", crlf(read(QM_SOURCE_DIR "/examples/heater/case.json")));
  write("crlf/heater.sce", crlf(read(QM_SOURCE_DIR "/examples/heater/heater.sce")));
  // Guards what the test is for: without a ".." continuation in the converted loader, the run
  // would not exercise one.
  ASSERT_NE(read(path("crlf/loader.sce")).find("..\r\n"), std::string::npos) << "the loader has no continued line";
  Result r = run({"run", path("crlf/case.json"), path("crlf/heater.sce"), "--library", path("crlf")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The loader's own line shows that the converted loader ran. The heater lines show that the
  // converted script ran with the same results as in the earlier heater test.
  for (const char* line : {"Quillmere gateway: 19 functions loaded from ",
                           "  product 1: amount 10, composition [0.4, 0.6], temperature = 340, pressure = 101325\n",
                           "  Heater E-100: 10.000 mol/s heated to 340.0 K\n", "Expectations: 5 of 5 hold\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(Runs, AnswersTheCaseCannotGiveBecomeTheScriptsErrors) {
  // The injection answers the "log message" request with status 5 and that text instead of a
  // normal reply. Feed 1 has only a flow, so the later enthalpy request has no value in the case.
  write("case.json", R"({"compounds": 2, "feeds": {"1": {"flow": 1}},
                         "inject": [{"request": "log message", "status": 5, "text": "log is full"}]})");
  write("script.sce",
        "qmInit(2, [\"V\"; \"L\"]);\n" + catching("logMessage(\"x\")") + "getFeedProp(1, \"enthalpy\");\n");
  Result r = run({"run", path("case.json"), path("script.sce"), "--verbose"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.value("caught"), "log is full");
  // The message names the feed, the property and the case file that lacks the value.
  EXPECT_NE(r.err.find("no value for feed 1 property 'enthalpy' in " + path("case.json")), std::string::npos) << r.err;
  expect_clean(channel_of(r));
}

TEST_F(Runs, AStrictRunThatDiffersFailsEvenWhenTheScriptCarriesOn) {
  // "strict" lists the expected requests in order, each with its reply. The first one (code 12)
  // matches, but the second expects temperature 300 while the script asks at 310.
  write("case.json", R"({"compounds": 1, "strict": [
      {"request": 12, "reply": {"name": "U"}},
      {"request": 7, "fields": {"temperature": 300.0, "property name": "psat"}, "reply": {"values": [1.5]}}]})");
  write("script.sce",
        "qmInit(1, \"L\");\nmprintf(\"name=%s\\n\", getUnitOperationName());\n" +
            catching("getTDependentProperty(\"psat\", 310)"));
  Result r = run({"run", path("case.json"), path("script.sce"), "--verbose"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.value("name"), "U");
  // The message gives the request's position (#2), its name and code, and its fields as sent. It
  // ends with the first field that differs from the expected entry.
  const std::string diff = "strict mode: request #2, temperature-dependent property (7) "
                           "{\"temperature\":310.0,\"property name\":\"psat\"}, differs from expected request 2: "
                           "'temperature' is 310.0, expected 300.0";
  // The same text reaches the script as its error, and stderr with the "qmhost: " prefix.
  EXPECT_EQ(r.value("caught"), diff);
  EXPECT_NE(r.err.find("qmhost: " + diff + "\n"), std::string::npos) << r.err;
  // The entry that differed still counts as never met. That makes the run exit 1 even though the
  // script caught the error and ended normally.
  EXPECT_NE(r.err.find("qmhost: strict mode: 1 expected request(s) never came"), std::string::npos) << r.err;
  expect_clean(channel_of(r));
}

}  // namespace
