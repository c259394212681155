// Whole runs of the qmhost command through real Scilab (scilab-cli): start, working directory,
// exit status, the messages of its own errors, and that nothing is left behind after a normal
// run, a script error, a killed Scilab, a time-out or a stop signal.
#include "run_fixture.h"

#include <chrono>
#include <thread>

namespace {

using namespace qmtest;

const char kShow[] =
    "mprintf(\"channel=%s\\n\", mgetl(\"ID\"));\n"
    "mprintf(\"workdir=%s\\n\", pwd());\n"
    "mprintf(\"pid=%d\\n\", getpid());\n";

TEST_F(Runs, AScriptRunsInAFreshWorkingDirectoryAfterTheLoader) {
  Result r = run_script(kShow);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(r.out.find("loader ran"), r.out.find("channel="));
  EXPECT_EQ(fs::path(r.value("workdir")).parent_path(), fs::path(path("tmp")));
  EXPECT_EQ(r.value("channel").rfind("qm_", 0), 0u);
  EXPECT_NE(r.out.find("== qmhost summary: Test unit"), std::string::npos);
  EXPECT_NE(r.out.find("Requests: 0"), std::string::npos);
  EXPECT_FALSE(fs::exists(r.value("workdir")));
  expect_clean(r.value("channel"));
}

TEST_F(Runs, TheExitStatusIsScilabs) {
  struct Row {
    const char* script;
    int status;
    const char* err;
  } table[] = {
      {"error(\"boom in the script\");\n", 1, "boom in the script"},
      {"exit(3);\n", 3, "qmhost: Scilab ended with exit status 3"},
      {"host(\"kill -9 \" + string(getpid()));\nsleep(10000);\n", 128 + SIGKILL, "qmhost: Scilab was killed by SIGKILL"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.script);
    Result r = run_script(std::string(kShow) + row.script);
    EXPECT_EQ(r.status, row.status);
    EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
    expect_clean(r.value("channel"));
  }
}

TEST_F(Runs, TheTimeOutStopsScilab) {
  Result r = run_script(std::string(kShow) + "sleep(120000);\n", {"--timeout", "2"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("qmhost: Scilab did not end within 2 s (--timeout); stopped it"), std::string::npos) << r.err;
  EXPECT_FALSE(running(std::stoi(r.value("pid"))));
  expect_clean(r.value("channel"));
}

TEST_F(Runs, AStopSignalStopsScilabAndCleansUp) {
  write("script.sce", std::string(kShow) + "sleep(120000);\n");
  pid_t pid = start({"run", path("case.json"), path("script.sce"), "--library", path("lib")});
  // Wait until the script runs (bounded by the run's own default time-out otherwise).
  for (int i = 0; i < 600 && read(path("out.txt")).find("pid=") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(pid, SIGTERM);
  Result r = finish(pid);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_NE(r.err.find("qmhost: interrupted by SIGTERM; stopped Scilab"), std::string::npos) << r.err;
  EXPECT_FALSE(running(std::stoi(r.value("pid"))));
  expect_clean(r.value("channel"));
}

// Scilab runs as the terminal's foreground job, so that what it reads from the terminal (the
// gateway's time-out prompt among others) reaches the person at the keyboard. Driven through a
// terminal of tmux's own.
TEST_F(Runs, ScilabCanReadTheTerminal) {
  std::string tmux = qm::host::find_program("tmux");
  ASSERT_FALSE(tmux.empty()) << "tmux is installed by scripts/setup.sh";
  write("script.sce", std::string(kShow) +
                          "r = unix_g(\"bash -c ''read -p question: x < /dev/tty > /dev/tty 2>&1; echo got=$x''\");\n"
                          "mprintf(\"%s\\n\", r);\n");
  fs::create_directories(path("tmp"));
  std::string socket = "-L qmhost-test-" + std::to_string(getpid());
  std::string command = std::string(QM_QMHOST) + " run " + path("case.json") + " " + path("script.sce") +
                        " --library " + path("lib") + " > " + path("out.txt") + " 2> " + path("err.txt") +
                        "; echo $? > " + path("rc.txt");
  auto screen = [&] {
    std::string file = path("screen.txt");
    std::system((tmux + " " + socket + " capture-pane -p > " + file + " 2>/dev/null").c_str());
    return read(file);
  };
  ASSERT_EQ(std::system((tmux + " " + socket + " new-session -d -x 100 -y 10 'TMPDIR=" + path("tmp") + " " +
                         command + "'").c_str()),
            0);
  for (int i = 0; i < 600 && screen().find("question:") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::system((tmux + " " + socket + " send-keys hello Enter").c_str());
  for (int i = 0; i < 600 && !fs::exists(path("rc.txt")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::system((tmux + " " + socket + " kill-server 2>/dev/null").c_str());
  Result r{std::stoi("0" + read(path("rc.txt"))), read(path("out.txt")), read(path("err.txt"))};
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("got=hello"), std::string::npos) << r.out;
  expect_clean(r.value("channel"));
}

TEST_F(Runs, AGivenWorkingDirectoryIsUsedAndKept) {
  Result r = run_script(kShow, {"--workdir", path("work")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.value("workdir"), path("work"));
  EXPECT_TRUE(fs::is_directory(path("work")));
  EXPECT_FALSE(fs::exists(path("work/ID")));
  expect_clean(r.value("channel"));
}

TEST_F(Runs, ItsOwnErrorsAreExplainedBeforeAnythingStarts) {
  write("script.sce", kShow);
  write("bad.json", R"({"compounds": "two"})");
  write("empty/readme", "no loader here");
  std::string c = path("case.json"), s = path("script.sce"), lib = path("lib");
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } table[] = {
      {{"run", c, path("missing.sce"), "--library", lib}, "qmhost: script not found: " + path("missing.sce")},
      {{"run", path("bad.json"), s, "--library", lib},
       "qmhost: " + path("bad.json") + ": compounds: expected a list of compound names or a compound count, got a text"},
      {{"run", path("none.json"), s, "--library", lib}, "qmhost: " + path("none.json") + ": cannot read the case file"},
      {{"run", c, s, "--library", path("empty")},
       "qmhost: the Scilab 6 gateway is missing: no loader.sce in " + path("empty") +
           " (build the gateway, or give --library DIR)"},
      {{"run", c, s, "--library", lib, "--scilab", path("no-scilab")},
       "qmhost: Scilab not found: " + path("no-scilab") + " (install scilab-cli, or give --scilab PATH)"},
      {{"run", c, s, "--library", lib, "--timeout", "soon"}, "qmhost: --timeout needs a number of seconds above 0"},
      {{"run", c, s, "--colour"}, "qmhost: unknown option --colour"},
      {{"run", c}, "qmhost: expected CASE.json and SCRIPT.sce"},
      {{"serve", c, s}, "qmhost: expected the command \"run\""},
  };
  for (const Row& row : table) {
    Result r = run(row.args);
    EXPECT_EQ(r.status, 2) << row.err;
    EXPECT_EQ(r.err.rfind(row.err + "\n", 0), 0u) << r.err;
    EXPECT_TRUE(fs::is_empty(path("tmp")));
  }
}

}  // namespace
