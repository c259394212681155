// What the qmhost command needs from the operating system beyond the channel: starting Scilab in
// its working directory, noticing its end, stopping it with all it started (also when qmhost itself
// is killed), finding Scilab, a fresh temporary directory, and the stop signals (SIGINT, SIGTERM,
// SIGHUP, SIGPIPE; Ctrl+C, Ctrl+Break and closing the console on Windows) that must not leave
// anything behind. process_posix.cpp and process_win32.cpp; the build picks one.
#pragma once

#include <string>
#include <vector>

namespace qm::host {

class Process {
 public:
  // Starts argv[0] (a path) in cwd so that it, and all it starts, ends when this process dies or
  // stops it (POSIX: under a keeper process; Windows: in a job object that kills on close), with
  // `temp` for its temporary directory (POSIX: TMPDIR; Windows: TMP and TEMP). It shares this
  // process's terminal or console as if started by hand (it can answer the gateway's time-out
  // prompt there). Its standard output and error go where this process's go, or, when `output` is
  // given, both into that file (made, or emptied). The exit status and signal are those of argv[0].
  // Throws std::runtime_error when it cannot be started.
  Process(const std::vector<std::string>& argv, const std::string& cwd, const std::string& temp,
          const std::string& output = {});
  // Stops the process if it still runs.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // True once the process has ended, and all it started with it; then exit_status() and signal()
  // describe the end.
  bool ended();
  // Ends the process and everything it started: POSIX, a polite signal, then after a grace period a
  // kill; Windows, the job is terminated.
  void stop();

  int exit_status() const { return exit_status_; }  // valid when signal() is 0
  int signal() const { return signal_; }             // the signal that ended it, or 0
  // POSIX: the keeper ended without telling how argv[0] ended (it was killed); then exit_status()
  // and signal() describe the keeper's end, and what it held has been ended all the same.
  bool keeper_lost() const { return keeper_lost_; }

 private:
  void keeper_ended(int status);  // POSIX

  int pid_ = -1;          // POSIX: the keeper
  int told_ = -1;         // POSIX: where the keeper tells how argv[0] ended
  void* process_ = nullptr;  // Windows: the process and its job
  void* job_ = nullptr;
  bool ended_ = false;
  bool keeper_lost_ = false;
  int exit_status_ = 0;
  int signal_ = 0;
};

// The path of this program's own executable (qmhost's, which `test` runs once per case).
std::string own_program();

// The path of a program: name itself when it holds a directory, else the first match on PATH
// (Windows: also with ".exe" added); empty when there is no executable file.
std::string find_program(const std::string& name);

// The Scilab that runs when --scilab is not given (the console Scilab), for find_program, and
// what to tell a user who has none.
std::string default_scilab();
extern const char kInstallScilab[];

// Makes standard streams that were closed at start read and write the null device, so that the
// next file opened (the record file) cannot take their place. False when that fails.
bool fill_closed_standard_streams();

// A fresh private directory under the system's temporary directory, named after this process
// ("qmhost-<process id>-..."); removed with everything in it by the destructor. Throws
// std::runtime_error when it cannot be made.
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

// How TempDirs' names start: then the id of the process that made it, '-' and more.
constexpr char kTempDirStart[] = "qmhost-";
// The start of the names of this process's TempDirs.
std::string temp_dir_prefix();

// Removes the TempDirs (under the system's temporary directory) of processes that have ended
// without removing them, killed say, and returns their paths. Only folders with TempDir's names
// whose process id no running process has: never a running process's.
std::vector<std::string> remove_ended_temp_dirs();

// Catches SIGINT, SIGTERM, SIGHUP and SIGPIPE from now on; stop_signal() then gives the first one
// caught.
void catch_stop_signals();
int stop_signal();
std::string signal_name(int signal);

}  // namespace qm::host
