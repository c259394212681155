// Whole runs of the qmhost command through real Scilab (scilab-cli): start, working directory,
// exit status, the messages of its own errors, and that nothing is left behind after a normal
// run, a script error, a killed Scilab, a time-out or a stop signal.
#include "hostile_cases.h"
#include "run_fixture.h"

#include <chrono>
#include <thread>

namespace {

using namespace qmtest;

// The script prefix most tests run. It prints the channel name read from the ID file in Scilab's
// working directory, the working directory itself, Scilab's TMPDIR and Scilab's pid. Each line is
// read back with Result::value, and "pid=" is what wait_for_script waits for.
const char kShow[] =
    "mprintf(\"channel=%s\\n\", mgetl(\"ID\"));\n"
    "mprintf(\"workdir=%s\\n\", pwd());\n"
    "mprintf(\"tmpdir=%s\\n\", TMPDIR);\n"
    "mprintf(\"pid=%d\\n\", getpid());\n";

// A --timeout that Scilab's start and kShow fit in, however busy the machine.
const std::string kTimeOut = "30";

TEST_F(Runs, AScriptRunsInAFreshWorkingDirectoryAfterTheLoader) {
  // run_script uses the fixture's lib, whose loader only prints "loader ran".
  Result r = run_script(kShow);
  EXPECT_EQ(r.status, 0) << r.err;
  // The loader's output must come before anything the script printed.
  EXPECT_LT(r.out.find("loader ran"), r.out.find("channel="));
  // The fresh working directory is made under the test's tmp folder, because start sets TMPDIR
  // there. It is gone after the run.
  EXPECT_EQ(fs::path(r.value("workdir")).parent_path(), fs::path(path("tmp")));
  // Scilab's temporary files are the run's too.
  EXPECT_EQ(fs::path(r.value("tmpdir")).parent_path(), fs::path(r.value("workdir")));
  // rfind(x, 0) == 0 tests whether the text starts with x.
  EXPECT_EQ(r.value("channel").rfind("qm_", 0), 0u);
  EXPECT_NE(r.out.find("== qmhost summary: Test unit"), std::string::npos);
  // The script makes no gateway calls, so the summary counts no requests.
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
    // Scilab's own exit status is passed on. A Scilab killed by a signal gives 128 + its number,
    // as a shell reports it: SIGKILL, 9, gives 137.
    EXPECT_EQ(r.status, row.status);
    EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
    expect_clean(r.value("channel"));
  }
}

TEST_F(Runs, TheTimeOutStopsScilab) {
  // Scilab's sleep takes milliseconds, so the script would wait 120 s, well past the 30 s
  // time-out.
  Result r = run_script(std::string(kShow) + "sleep(120000);\n", {"--timeout", kTimeOut});
  // A time-out ends qmhost with status 2.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("qmhost: Scilab did not end within " + kTimeOut + " s (--timeout); stopped it"), std::string::npos)
      << r.err;
  // Scilab's pid from kShow must be gone. running counts a zombie as ended.
  EXPECT_FALSE(running(std::stoi(r.value("pid"))));
  expect_clean(r.value("channel"));
}

TEST_F(Runs, AStopSignalStopsScilabAndCleansUp) {
  write("script.sce", std::string(kShow) + "sleep(120000);\n");
  // Each signal goes to qmhost itself once the script has printed its pid, and qmhost ends with
  // 128 + the signal's number.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(qm::host::signal_name(signal));
    pid_t pid = start({"run", path("case.json"), path("script.sce"), "--library", path("lib")});
    // Gives up after 600 × 100 ms = 60 s. The signal is then sent anyway, and the checks after it
    // fail the test.
    wait_for_script();
    kill(pid, signal);
    Result r = finish(pid);
    EXPECT_EQ(r.status, 128 + signal);
    EXPECT_NE(r.err.find("qmhost: interrupted by " + qm::host::signal_name(signal) + "; stopped Scilab"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(running(std::stoi(r.value("pid"))));
    expect_clean(r.value("channel"));
  }
}

// Output to a pipe whose reader has gone (`qmhost run ... | head -1`): Scilab's writes and the
// summary meet the closed pipe; the run still ends cleanly and says so.
TEST_F(Runs, AClosedOutputEndsTheRunCleanly) {
  // Enough output that Scilab keeps writing after its reader is gone.
  write("script.sce", std::string(kShow) + "for i = 1:100000, mprintf(\"line %d\\n\", i); end\n");
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // The read end is closed before the fork, so nobody ever reads the pipe.
  close(pipe_ends[0]);
  // start makes the write end the child's stdout through dup2.
  pid_t pid = start({"run", path("case.json"), path("script.sce"), "--library", path("lib"), "--verbose"}, "", pipe_ends[1]);
  // The parent closes its copy of the write end, leaving qmhost's as the only one.
  close(pipe_ends[1]);
  Result r = finish(pid);
  // A closed pipe ends qmhost as if killed by SIGPIPE: 128 + 13 = 141.
  EXPECT_EQ(r.status, 128 + SIGPIPE) << r.err;
  EXPECT_NE(r.err.find("SIGPIPE"), std::string::npos) << r.err;
  // The channel's name is in the verbose trace: "qmhost: channel NAME in DIR".
  std::size_t at = r.err.find("qmhost: channel ");
  ASSERT_NE(at, std::string::npos) << r.err;
  // 16 skips "qmhost: channel "; the name runs to the next space.
  expect_clean(r.err.substr(at + 16, r.err.find(' ', at + 16) - at - 16));
}

// A closed standard output is no place for anything else: qmhost's own files (the record) must
// not take its descriptor and receive Scilab's output.
TEST_F(Runs, AClosedStandardOutputReceivesNothing) {
  write("script.sce", std::string(kShow) + "mprintf(\"printed\\n\");\n");
  // kClosed makes the child close descriptor 1 before exec. open returns the lowest free
  // descriptor, so a file qmhost opens could land on stdout.
  pid_t pid = start({"run", path("case.json"), path("script.sce"), "--library", path("lib"), "--record", path("record"),
                     "--verbose"},
                    "", kClosed);
  Result r = finish(pid);
  EXPECT_EQ(r.status, 0) << r.err;
  // The script makes no requests, so the record must stay empty; Scilab's "printed" line must not
  // land in it.
  EXPECT_EQ(read(path("record")), "");
  std::size_t at = r.err.find("qmhost: channel ");
  ASSERT_NE(at, std::string::npos) << r.err;
  expect_clean(r.err.substr(at + 16, r.err.find(' ', at + 16) - at - 16));
}

// However the run ends, what the script started in the background ends with it.
TEST_F(Runs, WhatScilabLeftRunningEndsWithTheRun) {
  // The first sleep outlives every run. The trailing "&" lets Scilab's host call return while the
  // shell keeps running.
  write("linger.sh", "sleep 300\nsleep 1\n");
  std::string linger = std::string(kShow) + "host(\"/bin/sh " + path("linger.sh") + " &\");\n";
  struct Row {
    std::string script;
    std::vector<std::string> options;
    int status;
  } table[] = {
      {"", {}, 0},
      {"error(\"boom\");\n", {}, 1},
      {"sleep(120000);\n", {"--timeout", kTimeOut}, 2},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.script);
    Result r = run_script(linger + row.script, row.options);
    EXPECT_EQ(r.status, row.status) << r.err;
    // The lingering shell's command line names this test's directory, so expect_clean's process
    // check catches it if it survives the run.
    expect_clean(r.value("channel"));
  }
}

// A pid that no process has: a child that has ended and been reaped.
pid_t ended_pid() {
  // The child is reaped, so its pid names no process until the system hands it out again.
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(Runs, ASecondRunInTheSameFolderIsRefusedAndTheFirstGoesOn) {
  // first.sce waits up to 600 × 100 ms for a "go" file, which keeps the working directory in use.
  // Then it reads the ID again to show that the second run did not change it.
  write("first.sce", std::string(kShow) +
                         "for i = 1:600, if isfile(\"go\") then break; end; sleep(100); end\n"
                         "mprintf(\"later=%s\\n\", mgetl(\"ID\"));\n");
  write("second.sce", kShow);
  pid_t first = start({"run", path("case.json"), path("first.sce"), "--library", path("lib"), "--workdir", path("work")},
                      "first-");
  wait_for_script("first-");
  // The ID file holds the channel name followed by "\r\n".
  std::string channel = read(path("work/ID"));
  ASSERT_EQ(channel.rfind("qm_", 0), 0u) << channel;

  pid_t second_pid = start({"run", path("case.json"), path("second.sce"), "--library", path("lib"), "--workdir",
                            path("work")},
                           "second-");
  Result second = finish(second_pid, "second-");
  // The second run is refused with status 2 before Scilab starts.
  EXPECT_EQ(second.status, 2);
  // substr(0, size − 2) drops the "\r\n" that ends the ID file.
  EXPECT_EQ(second.err, "qmhost: the working directory " + path("work") +
                            " is in use: its ID file names the channel \"" + channel.substr(0, channel.size() - 2) +
                            "\" of another run (give another --workdir, or remove " + path("work/ID") +
                            " if no run uses it)\n");
  EXPECT_EQ(second.out, "");
  // Channel names start with "qm_<pid>_", so no object with the second qmhost's pid shows that it
  // made none.
  EXPECT_EQ(shm_objects("qm_" + std::to_string(second_pid) + "_"), std::vector<std::string>{});
  EXPECT_EQ(read(path("work/ID")), channel);

  // Lets first.sce leave its loop and finish.
  write("work/go", "");
  Result r = finish(first, "first-");
  EXPECT_EQ(r.status, 0) << r.err;
  // Adding "\r\n" back gives the ID file's content, so the first run's channel stayed the same
  // throughout.
  EXPECT_EQ(r.value("later") + "\r\n", channel);
  // The run removes its ID file at the end but keeps the given folder.
  EXPECT_FALSE(fs::exists(path("work/ID")));
  expect_clean(r.value("channel"));
}

// An ID file already in the folder: one left by a host that has ended is replaced with a note;
// any other is left alone and the run refused.
TEST_F(Runs, AnIdFileInTheFolderIsReplacedOnlyWhenItsHostHasEnded) {
  // Each row is an ID file's content, and whether the run may replace it.
  struct Row {
    std::string id;
    bool replaced;
  } table[] = {
      {"qm_" + std::to_string(ended_pid()) + "_1a2b_0\r\n", true},
      {"qm_" + std::to_string(getpid()) + "_1a2b_0\r\n", false},  // a running process
      {"qm_1_1a2b_0\r\n", false},                                 // init: running, not ours to judge
      {"my own notes\n", false},
      {"", false},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.id);
    write("work/ID", row.id);
    Result r = run_script(kShow, {"--workdir", path("work")});
    // Only an ID whose pid has ended is replaced. The run then goes ahead with a one-line note
    // and, at its end, removes the new ID as usual.
    if (row.replaced) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "qmhost: replacing " + path("work/ID") + " left by an ended run (channel " +
                           row.id.substr(0, row.id.size() - 2) + ")\n");
      EXPECT_FALSE(fs::exists(path("work/ID")));
      expect_clean(r.value("channel"));
    } else {
      // The ID names a live process (this test's own pid, or pid 1) or is not a channel name at
      // all, so the run is refused with status 2.
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("qmhost: the working directory " + path("work") + " is in use"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      // A refused run leaves the file exactly as it was.
      EXPECT_EQ(read(path("work/ID")), row.id);
    }
  }
}

// A qmhost killed outright takes Scilab's whole tree with it; its objects and its folder (with
// Scilab's temporary files in it) stay until the next run, which removes those of every ended
// host and nothing else.
TEST_F(Runs, AKilledQmhostEndsScilabAndTheNextRunRemovesWhatItLeft) {
  // Scilab starts a process of its own, which must go too.
  write("linger.sh", "sleep 300\nsleep 1\n");
  // After starting the lingering shell, Scilab sleeps so that it is still running when qmhost is
  // killed.
  write("script.sce", std::string(kShow) + "host(\"/bin/sh " + path("linger.sh") + " &\");\nsleep(120000);\n");
  pid_t pid = start({"run", path("case.json"), path("script.sce"), "--library", path("lib"), "--workdir", path("work")});
  wait_for_script();
  // The channel name, cut at the ID file's "\r\n".
  std::string killed = read(path("work/ID"));
  killed = killed.substr(0, killed.find('\r'));
  // The channel name starts with "qm_<qmhost's pid>_".
  ASSERT_EQ(killed.rfind("qm_" + std::to_string(pid) + "_", 0), 0u) << killed;
  // SIGKILL cannot be caught, so qmhost itself removes nothing. finish reports it as 1000 + 9.
  kill(pid, SIGKILL);
  Result r = finish(pid);
  EXPECT_EQ(r.status, 1000 + SIGKILL);
  // Scilab's tree, the lingering shell included, can end after qmhost does, so this polls for up
  // to 60 s.
  for (int i = 0; i < 600 && !processes().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(processes(), std::vector<std::string>{});
  EXPECT_FALSE(running(std::stoi(r.value("pid"))));
  // Left behind: its folder, the only thing in the temporary directory (Scilab's temporary files
  // are inside it), and its objects, unless a qmhost that another test started has already removed
  // those.
  fs::path folder = fs::path(r.value("tmpdir")).parent_path();
  // The killed run's folder, "qmhost-<pid>-...", holds Scilab's TMPDIR.
  EXPECT_EQ(folder.filename().string().rfind("qmhost-" + std::to_string(pid) + "-", 0), 0u) << folder;
  EXPECT_EQ(entries(path("tmp")), std::vector<std::string>{folder.filename().string()});
  // Only the channel's own object and its two semaphores may remain. Semaphore names in /dev/shm
  // carry the "sem." prefix.
  for (const std::string& object : shm_objects(killed))
    EXPECT_TRUE(fs::path(object).filename() == killed || fs::path(object).filename() == "sem." + killed + "_in" ||
                fs::path(object).filename() == "sem." + killed + "_out")
        << object;

  // Names that only look like a dead host's, and a running process's objects and folders, stay.
  std::string dead = std::to_string(ended_pid()), alive = std::to_string(getpid());
  // Only "qm_<ended pid>_<hex>_<n>" and its two semaphore names, "sem." + name + "_in" and "_out",
  // count as an ended host's. Each other row differs in one part.
  struct Row {
    std::string file;
    bool removed;
  } table[] = {
      {"qm_" + dead + "_ab12_3", true},
      {"sem.qm_" + dead + "_ab12_3_in", true},
      {"sem.qm_" + dead + "_ab12_3_out", true},
      {"qm_" + alive + "_ab12_3", false},
      {"sem.qm_" + alive + "_ab12_3_in", false},
      {"sem.qm_" + dead + "_ab12_3_inn", false},
      {"sem.qm_" + dead + "_ab12_3", false},
      {"qm_" + dead + "_xy_3", false},
      {"qm_" + dead + "_ab12", false},
      {"qm_" + dead + "_ab12_3_in", false},
      {"qmx_" + dead + "_ab12_3", false},
      {"qm_-" + dead + "_ab12_3", false},
  };
  // Empty files made directly in /dev/shm stand in for shared-memory objects.
  for (const Row& row : table) std::ofstream("/dev/shm/" + row.file) << "";
  // The same for folders in the temporary directory: only a folder, only with a dead process's id.
  enum Kind { folder_kind, file_kind, link_kind };
  // Only a real folder named "qmhost-<ended pid>-<something>" counts. Files, links, pid 0, a
  // missing or empty suffix, and other prefixes stay.
  struct Entry {
    std::string name;
    Kind kind;
    bool removed;
  } made[] = {
      {"qmhost-" + dead + "-a1B2c3", folder_kind, true},
      {"qmhost-" + dead + "-17-0", folder_kind, true},
      {"qmhost-" + alive + "-a1B2c3", folder_kind, false},
      {"qmhost-" + dead + "-", folder_kind, false},
      {"qmhost-" + dead, folder_kind, false},
      {"qmhost-a1B2c3", folder_kind, false},
      {"qmhost-0-a1B2c3", folder_kind, false},
      {"qmhostx-" + dead + "-a1B2c3", folder_kind, false},
      {"SCI_TMP_" + dead + "_a1B2c3", folder_kind, false},
      {"qmhost-" + dead + "-file", file_kind, false},
      {"qmhost-" + dead + "-link", link_kind, false},
  };
  // A folder outside tmp for the link to point at. Removing the link's target would show the sweep
  // followed the link.
  fs::create_directories(path("target"));
  for (const Entry& entry : made) {
    std::string at = path("tmp/" + entry.name);
    if (entry.kind == link_kind) fs::create_directory_symlink(path("target"), at);
    else if (entry.kind == file_kind) write("tmp/" + entry.name, "");
    else write("tmp/" + entry.name + "/inside/file", "");
  }

  // This run meets the killed run's ID file in "work" and its leftovers in tmp and /dev/shm.
  Result next = run_script(kShow, {"--workdir", path("work")});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("qmhost: replacing " + path("work/ID") + " left by an ended run (channel " + killed + ")"),
            std::string::npos)
      << next.err;
  // The killed channel's objects and folder are gone.
  EXPECT_EQ(shm_objects(killed), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(folder));
  for (const Row& row : table) {
    EXPECT_EQ(fs::exists("/dev/shm/" + row.file), !row.removed) << row.file;
    std::error_code ec;
    fs::remove("/dev/shm/" + row.file, ec);
  }
  for (const Entry& entry : made) {
    std::string at = path("tmp/" + entry.name);
    // symlink_status checks the entry itself, so a link is judged without following it.
    EXPECT_EQ(fs::exists(fs::symlink_status(at)), !entry.removed) << entry.name;
    fs::remove_all(at);
  }
  // The target is untouched, so the link was not followed.
  EXPECT_TRUE(fs::is_directory(path("target")));
  EXPECT_FALSE(fs::exists(path("work/ID")));
  expect_clean(next.value("channel"));
}

// The keeper between qmhost and Scilab killed: qmhost ends what it held (Scilab and all it
// started) and says that the keeper was killed, not Scilab.
TEST_F(Runs, AKilledKeeperEndsScilabAndIsReported) {
  write("linger.sh", "sleep 300\nsleep 1\n");
  write("script.sce", std::string(kShow) + "host(\"/bin/sh " + path("linger.sh") + " &\");\nsleep(120000);\n");
  // Two signals, one that cannot be caught and one ordinary one. Each must be reported by name,
  // and qmhost ends with 128 + its number.
  for (int signal : {SIGKILL, SIGUSR1}) {
    SCOPED_TRACE(qm::host::signal_name(signal));
    pid_t pid = start({"run", path("case.json"), path("script.sce"), "--library", path("lib")});
    wait_for_script();
    // children lists qmhost's direct children through /proc. There must be exactly one, the
    // keeper.
    std::vector<pid_t> keeper = children(pid);
    ASSERT_EQ(keeper.size(), 1u);
    kill(keeper[0], signal);
    Result r = finish(pid);
    EXPECT_EQ(r.status, 128 + signal);
    EXPECT_NE(r.err.find("qmhost: Scilab's keeper process was killed by " + qm::host::signal_name(signal) +
                         " before Scilab's end; stopped Scilab\n"),
              std::string::npos)
        << r.err;
    // A keeper's death must not be reported as Scilab's.
    EXPECT_EQ(r.err.find("Scilab was killed"), std::string::npos) << r.err;
    // Ended before qmhost's own end, not left to init.
    EXPECT_FALSE(running(std::stoi(r.value("pid"))));
    // The lingering shell must be gone too.
    expect_clean(r.value("channel"));
  }
}

// Scilab runs as the terminal's foreground job, so that what it reads from the terminal (the
// gateway's time-out prompt among others) reaches the person at the keyboard. Driven through a
// terminal of tmux's own.
TEST_F(Runs, ScilabCanReadTheTerminal) {
  // find_program returns an empty path when tmux is not found.
  std::string tmux = qm::host::find_program("tmux");
  ASSERT_FALSE(tmux.empty()) << "tmux is installed by scripts/setup.sh";
  // bash prompts "question:" on /dev/tty and reads a line from it. A process outside the
  // terminal's foreground group would be stopped on that read, and "got=hello" would never print.
  write("script.sce", std::string(kShow) +
                          "r = unix_g(\"bash -c ''read -p question: x < /dev/tty > /dev/tty 2>&1; echo got=$x''\");\n"
                          "mprintf(\"%s\\n\", r);\n");
  fs::create_directories(path("tmp"));
  // -L gives a tmux server with its own socket named after this test's pid, so the kill-server
  // below ends only that server.
  std::string socket = "-L qmhost-test-" + std::to_string(getpid());
  // The shell writes qmhost's exit status to rc.txt, because the tmux session does not hand it
  // back.
  std::string command = std::string(QM_QMHOST) + " run " + path("case.json") + " " + path("script.sce") +
                        " --library " + path("lib") + " > " + path("out.txt") + " 2> " + path("err.txt") +
                        "; echo $? > " + path("rc.txt");
  auto screen = [&] {
    std::string file = path("screen.txt");
    std::system((tmux + " " + socket + " capture-pane -p > " + file + " 2>/dev/null").c_str());
    return read(file);
  };
  // new-session -d runs the command in a detached 100×10 terminal, with TMPDIR set inside the
  // test's folder.
  ASSERT_EQ(std::system((tmux + " " + socket + " new-session -d -x 100 -y 10 'TMPDIR=" + path("tmp") + " " +
                         command + "'").c_str()),
            0);
  // Polls the screen for up to 60 s until the prompt shows.
  for (int i = 0; i < 600 && screen().find("question:") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::system((tmux + " " + socket + " send-keys hello Enter").c_str());
  // rc.txt appears only after qmhost has ended.
  for (int i = 0; i < 600 && !fs::exists(path("rc.txt")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::system((tmux + " " + socket + " kill-server 2>/dev/null").c_str());
  // The leading "0" keeps stoi from throwing when rc.txt is empty or missing. stoi stops at the
  // trailing newline.
  Result r{std::stoi("0" + read(path("rc.txt"))), read(path("out.txt")), read(path("err.txt"))};
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("got=hello"), std::string::npos) << r.out;
  expect_clean(r.value("channel"));
}

TEST_F(Runs, AGivenWorkingDirectoryIsUsedAndKept) {
  // With --workdir, Scilab runs in the given folder rather than a fresh one.
  Result r = run_script(kShow, {"--workdir", path("work")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.value("workdir"), path("work"));
  EXPECT_TRUE(fs::is_directory(path("work")));
  // The given folder remains and is empty: the ID file was removed, and Scilab's temporary files
  // were not put in it.
  EXPECT_EQ(entries(path("work")), std::vector<std::string>{});
  // Scilab's temporary files stay in the run's own folder, not in the given one.
  fs::path folder = fs::path(r.value("tmpdir")).parent_path();
  EXPECT_EQ(folder.parent_path(), fs::path(path("tmp")));
  EXPECT_EQ(folder.filename().string().rfind("qmhost-", 0), 0u) << folder;
  expect_clean(r.value("channel"));
}

TEST_F(Runs, ItsOwnErrorsAreExplainedBeforeAnythingStarts) {
  write("script.sce", kShow);
  write("bad.json", R"({"compounds": "two"})");
  write("empty/readme", "no loader here");
  write("both/loader.sce", "");
  write("both/loader5.sce", "");
  write("named.json", R"({"compounds": 2, "script": "script.sce"})");
  write("lost.json", R"({"compounds": 2, "script": "lost.sce"})");
  write("record.jsonl", R"({"seq":1,"code":13,"request":"number of feeds","fields":{},"status":0,"reply":{"count":1}})"
                        "\n{\"seq\":2,\n");
  std::string c = path("case.json"), s = path("script.sce"), lib = path("lib"), named = path("named.json");
  // A valid record line with no value that shows the compound count.
  write("good.jsonl", R"({"seq":1,"code":13,"request":"number of feeds","fields":{},"status":0,"reply":{"count":1}})"
                      "\n");
  std::string rec = path("record.jsonl"), good = path("good.jsonl");
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } table[] = {
      {{"run", c, path("missing.sce"), "--library", lib}, "qmhost: script not found: " + path("missing.sce")},
      {{"run", path("bad.json"), s, "--library", lib},
       "qmhost: " + path("bad.json") + ": compounds: expected a list of compound names or a compound count, got a text"},
      {{"run", path("none.json"), s, "--library", lib}, "qmhost: " + path("none.json") + ": cannot read the case file"},
      {{"run", c, s, "--library", path("empty")},
       "qmhost: no gateway in " + path("empty") +
           ": neither loader.sce (Scilab 6) nor loader5.sce (Scilab 5) (build the gateway, or give --library DIR)"},
      {{"run", c, s, "--library", path("both")},
       "qmhost: the library folder " + path("both") +
           " holds both loader.sce (Scilab 6) and loader5.sce (Scilab 5): give --library the folder of one build"},
      {{"run", c, s, "--library", lib, "--scilab", path("no-scilab")},
       "qmhost: Scilab not found: " + path("no-scilab") + " (install scilab-cli, or give --scilab PATH)"},
      {{"run", c, s, "--library", lib, "--timeout", "soon"}, "qmhost: --timeout needs a number of seconds above 0"},
      // The system's reason, after qmhost's own words.
      {{"run", c, s, "--library", lib, "--workdir", s},
       "qmhost: cannot use the working directory " + s + ": not a directory"},
      {{"run", c, s, "--library", lib, "--workdir", s + "/work"},
       "qmhost: cannot use the working directory " + s + "/work: not a directory"},
      {{"run", c, s, "--library", lib, "--record", path("no-folder") + "/record.jsonl"},
       "qmhost: cannot write the record file " + path("no-folder") + "/record.jsonl: no such file or directory"},
      {{"run", c, s, "--colour"}, "qmhost: unknown option --colour"},
      {{"run"}, "qmhost: expected CASE.json, and SCRIPT.sce unless the case names its script"},
      {{"run", c}, "qmhost: " + c + ": no script to run: give SCRIPT.sce after CASE.json, or name it with the case's "
                   "\"script\" key"},
      {{"run", c, s, "--junit", path("report.xml")}, "qmhost: --junit is an option of \"test\""},
      {{"serve", c, s}, "qmhost: expected the command \"run\", \"test\" or \"case\""},
      {{"case"}, "qmhost: expected one RECORD.jsonl"},
      {{"case", rec, "--workdir", path("work")}, "qmhost: --workdir is an option of \"run\" and \"test\""},
      {{"run", c, s, "--script", s}, "qmhost: --script is an option of \"case\""},
      {{"case", rec, "--compounds", "two"}, "qmhost: --compounds needs a compound count from 0 to 10000"},
      {{"case", rec, "--rel", "-1"}, "qmhost: --rel needs a tolerance: a number of 0 or more"},
      {{"case", path("none.jsonl")}, "qmhost: " + path("none.jsonl") + ": cannot read the record"},
      {{"case", rec, "-o", path("out.json")}, "qmhost: " + rec + ":2: not a line of a traffic record: "},
      {{"case", rec, "--script", path("missing.sce")}, "qmhost: script not found: " + path("missing.sce")},
      {{"case", good}, "qmhost: " + good + ": no value of the record shows the compound count: give it with --compounds N"},
      {{"case", good, "--compounds", "2", "-o", path("no/folder/case.json")},
       "qmhost: cannot write " + path("no/folder/case.json") + ": cannot create " + path("no/folder/case.json.partial")},
      {{"test"}, "qmhost: expected CASES: case files, or folders that hold them"},
      {{"test", named, "--record", path("record.jsonl")}, "qmhost: --record is an option of \"run\""},
      {{"test", named, "--quiet"}, "qmhost: --quiet is an option of \"run\""},
      {{"test", path("nothing")}, "qmhost: " + path("nothing") + ": no such case file or folder"},
      {{"test", path("empty")}, "qmhost: " + path("empty") + ": no case files (*.json) in this folder"},
      {{"test", c}, "qmhost: " + c + ": no \"script\" key: qmhost test runs the script that each case names"},
      {{"test", path("lost.json")}, "qmhost: " + path("lost.json") + ": script not found: " + path("lost.sce")},
      {{"test", path("bad.json")},
       "qmhost: " + path("bad.json") + ": compounds: expected a list of compound names or a compound count, got a text"},
      {{"test", named, "--library", path("empty")}, "qmhost: no gateway in " + path("empty") +
                                                        ": neither loader.sce (Scilab 6) nor loader5.sce (Scilab 5) "
                                                        "(build the gateway, or give --library DIR)"},
      {{"test", named, "--library", lib, "--scilab", path("no-scilab")},
       "qmhost: Scilab not found: " + path("no-scilab") + " (install scilab-cli, or give --scilab PATH)"},
      {{"test", named, "--library", lib, "--junit", path("no/folder/report.xml")},
       "qmhost: cannot write the JUnit file " + path("no/folder/report.xml") + ": no folder " + path("no/folder")},
  };
  for (const Row& row : table) {
    Result r = run(row.args);
    EXPECT_EQ(r.status, 2) << row.err;
    // rfind(row.err, 0) == 0 means stderr begins with the expected text. Some expected texts stop
    // mid-line, where the system's reason or the parser's detail follows.
    EXPECT_EQ(r.err.rfind(row.err, 0), 0u) << r.err;
    // The first newline found from the expected text's end is also the first in all of stderr. So
    // no newline falls inside the expected text, and the message is the first line.
    EXPECT_EQ(r.err.find('\n'), r.err.find('\n', row.err.size())) << r.err;  // the message is the first line
    EXPECT_EQ(r.out, "");
    // The empty tmp shows that each refusal came before any run folder was made.
    EXPECT_TRUE(fs::is_empty(path("tmp")));
  }
  // Neither the JUnit report, the case output nor its ".partial" file was created.
  EXPECT_FALSE(fs::exists(path("report.xml")));
  EXPECT_FALSE(fs::exists(path("out.json")));
  EXPECT_FALSE(fs::exists(path("out.json.partial")));
}

// Every fault of every case is told before any case runs.
TEST_F(Runs, TheTestCommandNamesEveryCaseThatCannotRun) {
  // Folder a has a script of the wrong type, b a runnable case, and c no script at all.
  write("cases/a/bad.json", R"({"compounds": 2, "script": 7})");
  write("cases/b/good.json", R"({"compounds": 2, "script": "../../script.sce"})");
  write("cases/c/unnamed.json", R"({"compounds": 2})");
  write("script.sce", kShow);
  Result r = run({"test", path("cases"), "--library", path("lib")});
  EXPECT_EQ(r.status, 2);
  // Both faulty cases are named, in folder order, and nothing runs, not even the good one in b.
  EXPECT_EQ(r.err, "qmhost: " + path("cases/a/bad.json") + ": script: expected a text, got a number\n" +
                       "qmhost: " + path("cases/c/unnamed.json") +
                       ": no \"script\" key: qmhost test runs the script that each case names\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::is_empty(path("tmp")));
}

// The case's "script", found from the case file's folder, unless the command line names one.
TEST_F(Runs, ACaseNamesTheScriptThatRunRunsWithoutOne) {
  write("cases/unit.json", R"({"compounds": 2, "script": "scripts/named.sce"})");
  write("cases/scripts/named.sce", "mprintf(\"ran=named\\n\");\n");
  write("given.sce", "mprintf(\"ran=given\\n\");\n");
  // Without a script argument, the case's "script" is found from the case file's folder:
  // cases/scripts/named.sce.
  Result named = run({"run", path("cases/unit.json"), "--library", path("lib")});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.value("ran"), "named");
  // A script given on the command line takes the place of the case's one.
  Result given = run({"run", path("cases/unit.json"), path("given.sce"), "--library", path("lib")});
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.value("ran"), "given");
}

// Refused before anything starts, with the reader's message and exit status 2: no crash, no
// run, nothing left behind.
TEST_F(Runs, HostileCaseFilesAreRefused) {
  write("script.sce", kShow);
  for (const Hostile& row : hostile_cases()) {
    SCOPED_TRACE(row.what);
    write("hostile.json", row.doc);
    Result r = run({"run", path("hostile.json"), path("script.sce"), "--library", path("lib")});
    EXPECT_EQ(r.status, 2);
    // The exact stderr: the reader's message under the case file's path, one newline, nothing
    // else.
    EXPECT_EQ(r.err, "qmhost: " + path("hostile.json") + ": " + row.error + "\n");
    EXPECT_EQ(r.out, "");
    // Nothing was started, so no run folder appears in tmp.
    EXPECT_TRUE(fs::is_empty(path("tmp")));
  }
}

}  // namespace
