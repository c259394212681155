#include "host/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace qm::host {

namespace {

volatile sig_atomic_t caught = 0;

void on_stop_signal(int signal) {
  if (!caught) caught = signal;
}

constexpr auto kGrace = std::chrono::seconds(3);

// Every process below this one: Scilab's tree, since qmhost starts nothing else. Orphans are
// among them because this process is their subreaper.
std::vector<pid_t> descendants() {
  std::vector<pid_t> found, todo{getpid()};
  while (!todo.empty()) {
    pid_t parent = todo.back();
    todo.pop_back();
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
      std::ifstream children(task.path() / "children");
      for (pid_t child; children >> child;) {
        found.push_back(child);
        todo.push_back(child);
      }
    }
  }
  return found;
}

void signal_descendants(int signal) {
  for (pid_t pid : descendants()) kill(pid, signal);
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& cwd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Whatever Scilab leaves orphaned (scilab-cli runs the interpreter as its child) is handed to us,
  // so that stop() can end and reap it instead of leaving it to an init that may never do so.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // The child reports a failed chdir or exec through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(errno));
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(errno));
  }
  if (pid == 0) {
    int error = 0;
    if (chdir(cwd.c_str()) != 0) error = errno;
    else execv(args[0], args.data()), error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  pid_ = pid;
  close(report[1]);
  int error = 0;
  ssize_t got;
  do got = read(report[0], &error, sizeof error);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == sizeof error) {
    int status;
    waitpid(pid_, &status, 0);
    ended_ = true;
    throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(error));
  }
}

Process::~Process() {
  if (!ended_) stop();
}

bool Process::ended() {
  if (ended_) return true;
  int status;
  pid_t got = waitpid(pid_, &status, WNOHANG);
  if (got != pid_) return false;
  ended_ = true;
  if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
  else exit_status_ = WEXITSTATUS(status);
  return true;
}

void Process::stop() {
  if (!ended()) {
    signal_descendants(SIGTERM);
    auto end = std::chrono::steady_clock::now() + kGrace;
    while (!ended() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Whatever is left (the interpreter under the scilab-cli script) goes too, and is reaped.
  signal_descendants(SIGKILL);
  int status;
  if (!ended_ && waitpid(pid_, &status, 0) == pid_) {
    ended_ = true;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  }
  while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
  }
}

std::string find_program(const std::string& name) {
  auto runnable = [](const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (runnable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qmhost-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory: " + std::string(std::strerror(errno)));
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in progress ends early and the loop looks at the flag
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

int stop_signal() { return caught; }

std::string signal_name(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

}  // namespace qm::host
