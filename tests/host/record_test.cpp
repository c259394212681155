// The gateway's own traffic record in real Scilab: with QUILLMERE_RECORD set, the Scilab 6 gateway
// writes the same record as qmhost's --record of the same run, whether the variable comes from the
// environment or from the script's setenv; a file that cannot be opened is said once on the
// console and the script runs on.
#include "run_fixture.h"

namespace {

using namespace qmtest;

TEST_F(Runs, EachExampleRecordedByTheGatewayEqualsQmhostsRecord) {
  for (const char* example : {"mixer", "flash", "heater"}) {
    SCOPED_TRACE(example);
    const std::string gateway = path(std::string(example) + "-gateway.jsonl");
    const std::string host = path(std::string(example) + "-host.jsonl");
    env_ = {{"QUILLMERE_RECORD", gateway}};
    Result r = run({"run", QM_SOURCE_DIR "/examples/" + std::string(example) + "/case.json", "--record", host});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string recorded = read(gateway);
    EXPECT_NE(recorded, "");
    EXPECT_EQ(recorded, read(host));
  }
}

// The library is loaded before the script starts; the script's setenv still comes before its
// first call. Its second run appends to the same file.
TEST_F(Runs, AScriptThatSetsQuillmereRecordIsRecordedFromItsFirstCall) {
  write("script.sce", "setenv(\"QUILLMERE_RECORD\", \"" + path("calls.jsonl") + "\");\n"
                      "mprintf(\"name=%s\\n\", getUnitOperationName());\n"
                      "try\n  getFeedProp(1, \"flow\");\ncatch\n  mprintf(\"caught=%s\\n\", lasterror());\nend\n"
                      "logMessage(\"done\");\n");
  std::string host;
  for (int run_number = 1; run_number <= 2; ++run_number) {
    Result r = run({"run", path("case.json"), path("script.sce"), "--record", path("host.jsonl")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.value("name"), "Test unit");
    EXPECT_NE(r.value("caught"), "");
    host += read(path("host.jsonl"));
  }
  EXPECT_EQ(std::count(host.begin(), host.end(), '\n'), 6);
  EXPECT_EQ(read(path("calls.jsonl")), host);
}

TEST_F(Runs, ARecordFileThatCannotBeOpenedIsSaidOnceAndTheScriptRunsOn) {
  env_ = {{"QUILLMERE_RECORD", path("tmp")}};  // a folder
  write("script.sce", "mprintf(\"name=%s\\n\", getUnitOperationName());\n"
                      "mprintf(\"again=%s\\n\", getUnitOperationName());\n");
  Result r = run({"run", path("case.json"), path("script.sce")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.value("again"), "Test unit");
  const std::string said = "Quillmere gateway: QUILLMERE_RECORD names \"" + path("tmp") + "\", which cannot be opened (";
  const std::size_t at = r.out.find(said);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(said, at + 1), std::string::npos) << r.out;
  EXPECT_LT(at, r.out.find("name=Test unit")) << "said at the first call, before its result";
}

}  // namespace
