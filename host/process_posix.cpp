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

#include "channel/os.h"

namespace qm::host {

namespace {

volatile sig_atomic_t caught = 0;

void on_stop_signal(int signal) {
  if (!caught) caught = signal;
}

constexpr auto kGrace = std::chrono::seconds(3);

// Every process below root. Orphans are among them because root is their subreaper.
std::vector<pid_t> descendants(pid_t root) {
  std::vector<pid_t> found, todo{root};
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

void signal_descendants(pid_t root, int signal) {
  for (pid_t pid : descendants(root)) kill(pid, signal);
}

// Reaps every child that has ended; true when `child` was among them, with its wait status.
bool reap(pid_t child, int& status) {
  bool found = false;
  int got_status;
  for (pid_t got; (got = waitpid(-1, &got_status, WNOHANG)) > 0;)
    if (got == child) found = true, status = got_status;
  return found;
}

// Tells the host through the pipe why Scilab did not start, and ends the child.
[[noreturn]] void report_and_exit(int report, int error) {
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// What Scilab is started with.
struct Start {
  char* const* args;
  char* const* env;
  const std::string& cwd;
  int output;  // for standard output and error, or -1: this process's own
};

// Starts Scilab in cwd with qmhost's own signal mask; a failed fork, chdir or exec is reported
// through the pipe, which a successful exec closes.
pid_t start_scilab(const Start& start, int report, const sigset_t& original) {
  pid_t scilab = fork();
  if (scilab == 0) {
    sigprocmask(SIG_SETMASK, &original, nullptr);
    if (start.output >= 0 && (dup2(start.output, 1) < 0 || dup2(start.output, 2) < 0)) report_and_exit(report, errno);
    if (chdir(start.cwd.c_str()) == 0) execve(start.args[0], start.args, start.env);
    report_and_exit(report, errno);
  }
  if (scilab < 0) report_and_exit(report, errno);
  close(report);
  return scilab;
}

// Waits until Scilab has ended or qmhost asks for the end (SIGTERM); true when Scilab was reaped,
// with its wait status.
bool wait_for_end(pid_t scilab, const sigset_t& waited, int& status) {
  bool ended = false;
  for (bool stop = false; !ended && !stop;) {
    int signal = sigwaitinfo(&waited, nullptr);
    stop = signal == SIGTERM;
    ended = reap(scilab, status);
  }
  return ended;
}

// Ends everything below this process, politely and after the grace period by force, and reaps it;
// true when `scilab` was among the reaped, with its wait status.
bool end_all(pid_t scilab, int& status) {
  bool ended = false;
  signal_descendants(getpid(), SIGTERM);
  for (auto end = std::chrono::steady_clock::now() + kGrace;
       !descendants(getpid()).empty() && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ended = reap(scilab, status) || ended;
  }
  signal_descendants(getpid(), SIGKILL);
  int got_status;
  for (pid_t got; (got = wait(&got_status)) > 0 || errno == EINTR;)
    if (got == scilab) ended = true, status = got_status;
  return ended;
}

// The keeper: the process between qmhost and Scilab. scilab-cli is a shell script that runs the
// interpreter as its child, and a script can start more; as their subreaper the keeper holds the
// whole tree, so it can end all of it when qmhost asks (SIGTERM), when qmhost dies however it dies
// (the parent-death signal, also SIGTERM), and what is left running once Scilab has ended. Then
// it tells qmhost how Scilab's shell ended (its wait status, through the pipe `tell`): a keeper
// that ends without telling was killed, and qmhost then ends what it held. It lives in qmhost's
// process group, so Scilab stays the terminal's foreground job; the signals it waits for are
// blocked from before the fork, and Scilab gets qmhost's own mask back.
[[noreturn]] void keep(pid_t host, const Start& start, int report, int tell, const sigset_t& waited,
                       const sigset_t& original) {
  // The death signal fires when the thread that forked ends: qmhost forks from its only thread.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != host) _exit(127);  // qmhost died before the line above
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  pid_t scilab = start_scilab(start, report, original);
  int status = 0;
  bool ended = wait_for_end(scilab, waited, status);
  ended = end_all(scilab, status) || ended;
  if (!ended) _exit(127);
  // One write of a few bytes into an empty pipe: whole or not at all.
  _exit(write(tell, &status, sizeof status) == sizeof status ? 0 : 127);
}

// The signals the keeper waits for, blocked from before the fork.
sigset_t keeper_signals() {
  sigset_t waited;
  sigemptyset(&waited);
  for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&waited, signal);
  return waited;
}

// This environment with TMPDIR naming temp: Scilab makes its SCI_TMP_<pid>_... folder there.
std::vector<std::string> environment_with_tmpdir(const std::string& temp) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "TMPDIR=", 7) != 0) env.emplace_back(*entry);
  env.push_back("TMPDIR=" + temp);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// The wait status that the keeper told, read once it has ended; false when it told nothing.
bool told(int pipe, int& status) {
  ssize_t got;
  do got = read(pipe, &status, sizeof status);
  while (got < 0 && errno == EINTR);
  return got == sizeof status;
}

// Reads the pipe until the child's exec closes it; true when the child reported an error instead.
bool start_failed(int report, int& error) {
  ssize_t got;
  do got = read(report, &error, sizeof error);
  while (got < 0 && errno == EINTR);
  close(report);
  return got == sizeof error;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& cwd, const std::string& temp,
                 const std::string& output) {
  auto fail = [&](int error) {
    return std::runtime_error("cannot start " + argv[0] + ": " + os::errno_error(error).reason());
  };
  std::vector<std::string> arg_texts = argv, env_texts = environment_with_tmpdir(temp);
  std::vector<char*> args = pointers(arg_texts), env = pointers(env_texts);
  // Only the child's copies (made by dup2) outlive the exec.
  int output_fd = -1;
  if (!output.empty() && (output_fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) < 0)
    throw std::runtime_error("cannot write " + output + ": " + os::last_error().reason());
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) close(fd);
    }
  } output_closer{output_fd};
  // Should the keeper die, what it held is handed to us, so that ended() can still end and reap it.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // The child reports a failed chdir or exec through `report`; a successful exec closes it. The
  // keeper tells how Scilab ended through `tell`, read without waiting once the keeper has ended.
  int report[2], tell[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw fail(errno);
  if (pipe2(tell, O_CLOEXEC) != 0 || fcntl(tell[0], F_SETFL, O_NONBLOCK) != 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    throw fail(error);
  }
  sigset_t waited = keeper_signals(), original;
  sigprocmask(SIG_BLOCK, &waited, &original);
  pid_t host = getpid();
  pid_t pid = fork();
  if (pid == 0) keep(host, Start{args.data(), env.data(), cwd, output_fd}, report[1], tell[1], waited, original);
  int fork_error = errno;
  sigprocmask(SIG_SETMASK, &original, nullptr);
  close(report[1]);
  close(tell[1]);
  told_ = tell[0];
  if (pid < 0) {
    close(report[0]);
    close(told_);
    throw fail(fork_error);
  }
  pid_ = pid;
  int error = 0;
  if (start_failed(report[0], error)) {
    int status;
    waitpid(pid_, &status, 0);
    ended_ = true;
    close(told_);
    throw fail(error);
  }
}

Process::~Process() {
  if (!ended_) stop();
}

bool Process::ended() {
  if (ended_) return true;
  int status;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  keeper_ended(status);
  return true;
}

void Process::keeper_ended(int status) {
  ended_ = true;
  int scilab_status;
  keeper_lost_ = !told(told_, scilab_status);
  close(told_);
  if (!keeper_lost_) status = scilab_status;
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  // What a lost keeper held (Scilab and all it started) is ours now: it ends with the keeper. After
  // a keeper's own end there is nothing, and this returns at once.
  int ignored;
  end_all(-1, ignored);
}

void Process::stop() {
  if (!ended()) {
    signal_descendants(getpid(), SIGTERM);
    auto end = std::chrono::steady_clock::now() + kGrace;
    while (!ended() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended_) return;
  // Whatever is left goes too, and is reaped.
  signal_descendants(getpid(), SIGKILL);
  int status;
  if (waitpid(pid_, &status, 0) == pid_) keeper_ended(status);
}

std::string own_program() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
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

std::string default_scilab() { return "scilab-cli"; }
const char kInstallScilab[] = "install scilab-cli";

bool fill_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return false;
  return true;
}

std::string temp_dir_prefix() { return kTempDirStart + std::to_string(getpid()) + "-"; }

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / (temp_dir_prefix() + "XXXXXX")).string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a temporary directory in " + std::filesystem::path(pattern).parent_path().string() + ": " +
                             os::last_error().reason());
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
  // A closed output (a pipe whose reader has gone) must not end qmhost before it cleans up: the
  // write fails with EPIPE and the run ends as for the other stop signals. A handler rather than
  // SIG_IGN, which Scilab would inherit.
  sigaction(SIGPIPE, &action, nullptr);
}

int stop_signal() { return caught; }

std::string signal_name(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

}  // namespace qm::host
