// Runs the qmhost command as a child process, with TMPDIR inside the test's own directory, and
// checks that a run leaves nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/process.h"
#include "host/request.h"
#include "record/json.h"

namespace qmtest {


namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
  std::string value(const std::string& key) const {  // "key=value" printed by a script
    std::size_t at = out.find(key + "=");
    if (at == std::string::npos) return {};
    return out.substr(at + key.size() + 1, out.find('\n', at) - at - key.size() - 1);
  }
};

// A process that has ended, even one that nobody reaped, is not running.
inline bool running(pid_t pid) {
  std::string stat;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
  std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] != 'Z';
}

inline std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The children of a process (qmhost's: the keeper).
inline std::vector<pid_t> children(pid_t parent) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
    std::ifstream list(task.path() / "children");
    for (pid_t child; list >> child;) found.push_back(child);
  }
  return found;
}

class Runs : public ::testing::Test {
 protected:
  void SetUp() override {
    write("lib/loader.sce", "mprintf(\"loader ran\\n\");\n");
    write("case.json", R"({"compounds": 2, "unit": {"name": "Test unit"}})");
  }
  std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories(fs::path(path(name)).parent_path());
    std::ofstream(path(name), std::ios::binary) << text;
  }
  // Starts qmhost with TMPDIR inside the test's directory, so that its temporary directory can be
  // looked for afterwards. Its output goes to <tag>out.txt and <tag>err.txt, or stdout to `out`
  // (kClosed: none at all).
  static constexpr int kClosed = -2;
  pid_t start(std::vector<std::string> args, const std::string& tag = "", int out = -1) {
    fs::create_directories(path("tmp"));
    fs::remove(path(tag + "out.txt"));  // so that what a previous run printed is not waited for
    args.insert(args.begin(), QM_QMHOST);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("TMPDIR", path("tmp").c_str(), 1);
      for (const auto& [name, value] : env_) setenv(name.c_str(), value.c_str(), 1);
      if (out == -1) out = open(path(tag + "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(path(tag + "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out == kClosed) close(1);
      else dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  Result finish(pid_t pid, const std::string& tag = "") {
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    r.out = read(path(tag + "out.txt"));
    r.err = read(path(tag + "err.txt"));
    return r;
  }
  // Waits until the script has printed its pid (bounded: a broken run fails the checks after it).
  void wait_for_script(const std::string& tag = "") {
    for (int i = 0; i < 600 && read(path(tag + "out.txt")).find("pid=") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Result run(const std::vector<std::string>& args) { return finish(start(args)); }
  Result run_script(const std::string& script, std::vector<std::string> options = {}) {
    write("script.sce", script);
    std::vector<std::string> args{"run", path("case.json"), path("script.sce"), "--library", path("lib")};
    args.insert(args.end(), options.begin(), options.end());
    return run(args);
  }
  // Nothing of the run is left: no POSIX object named after the channel, nothing in the temporary
  // directory (qmhost's folder, Scilab's SCI_TMP_... folder), no process (Scilab, its shell, what
  // it started) whose command line names this test's files.
  void expect_clean(const std::string& channel) {
    ASSERT_FALSE(channel.empty());
    EXPECT_EQ(shm_objects(channel), std::vector<std::string>{});
    EXPECT_EQ(entries(path("tmp")), std::vector<std::string>{});
    EXPECT_EQ(processes(), std::vector<std::string>{});
  }
  static std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }
  static std::vector<std::string> shm_objects(const std::string& part) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/dev/shm"))
      if (entry.path().filename().string().find(part) != std::string::npos) found.push_back(entry.path());
    return found;
  }
  // Running processes whose command line mentions this test's directory.
  std::vector<std::string> processes() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::string cmdline = read(entry.path() / "cmdline");
      std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
      if (cmdline.find(dir_.path()) != std::string::npos && running(std::stoi(name))) found.push_back(name + ": " + cmdline);
    }
    return found;
  }

  qm::host::TempDir dir_;
  std::vector<std::pair<std::string, std::string>> env_;  // set for qmhost and Scilab by start()
};

}  // namespace qmtest
