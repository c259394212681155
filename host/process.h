// What the qmhost command needs from the operating system beyond the channel: starting Scilab in
// its working directory, noticing its end, stopping it with all it started (also when qmhost itself
// is killed), a fresh temporary directory, and the stop signals (SIGINT, SIGTERM, SIGHUP, SIGPIPE)
// that must not leave anything behind.
#pragma once

#include <string>
#include <vector>

namespace qm::host {

class Process {
 public:
  // Starts argv[0] (a path) in cwd under a keeper process that ends it, and all it started, when
  // this process dies or stops it. It stays in this process's group, so that on a terminal it runs
  // as the foreground job as if started by hand (it can read the terminal: the gateway's time-out
  // prompt). The exit status and signal are those of argv[0]. Throws std::runtime_error when it
  // cannot be started.
  Process(const std::vector<std::string>& argv, const std::string& cwd);
  // Stops the process if it still runs.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // True once the process has ended; then exit_status() and signal() describe the end.
  bool ended();
  // Ends the process and everything it started: a polite signal, then after a grace period a kill.
  void stop();

  int exit_status() const { return exit_status_; }  // valid when signal() is 0
  int signal() const { return signal_; }             // the signal that ended it, or 0

 private:
  int pid_ = -1;
  bool ended_ = false;
  int exit_status_ = 0;
  int signal_ = 0;
};

// The path of a program: name itself when it holds a '/', else the first match on PATH; empty
// when there is no executable file.
std::string find_program(const std::string& name);

// A fresh private directory under the system's temporary directory; removed with everything in
// it by the destructor. Throws std::runtime_error when it cannot be made.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Catches SIGINT, SIGTERM, SIGHUP and SIGPIPE from now on; stop_signal() then gives the first one
// caught.
void catch_stop_signals();
int stop_signal();
std::string signal_name(int signal);

}  // namespace qm::host
