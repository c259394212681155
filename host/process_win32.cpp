// Windows side of the process layer: Scilab runs in a job object that kills everything in it when
// its last handle closes, so the tree ends with the run however qmhost ends; the console's control
// events play the part of the stop signals. Paths and texts are UTF-8 here and UTF-16 at each
// system call (channel/os_utf16.h).
#include "host/process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "channel/os.h"
#include "channel/os_utf16.h"

namespace qm::host {

namespace fs = std::filesystem;
using os::to_utf16;
using os::to_utf8;

namespace {

constexpr DWORD kStoppedExitCode = 1;

std::atomic<int> caught{0};

BOOL WINAPI on_console_event(DWORD event) {
  int signal = event == CTRL_C_EVENT ? SIGINT : event == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM;
  int none = 0;
  caught.compare_exchange_strong(none, signal);
  // Closing the console, logging off or shutting down ends this process when the handler returns:
  // give the main thread the time Windows allows to stop Scilab and clean up, and end there.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(4000);
  return TRUE;
}

// Why the system call that has just failed failed, as a message says it.
std::string system_error() { return os::last_error().reason(); }

// One argument as the C run-time of the started program splits its command line: quoted when it
// holds a blank or a quote, with the backslashes before a quote doubled.
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

bool runnable(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The numbers of a Scilab folder name ("scilab-6.1.1", "scilab-2024.1.0"), for ordering releases.
std::vector<long> release_numbers(const std::string& folder) {
  std::vector<long> numbers;
  const char* at = folder.c_str() + 7;
  while (*at) {
    char* end = nullptr;
    long n = std::strtol(at, &end, 10);
    if (end == at) break;
    numbers.push_back(n);
    at = *end == '.' ? end + 1 : end;
    if (*end != '.') break;
  }
  return numbers;
}

// This process's environment block with TMP and TEMP naming temp (GetTempPath, and so Scilab's
// SCI_TMP folder, follows them), sorted by name as CreateProcess wants it.
std::wstring environment_with_temp(const std::string& temp) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1)
      if (_wcsnicmp(entry, L"TMP=", 4) != 0 && _wcsnicmp(entry, L"TEMP=", 5) != 0) entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
  }
  entries.push_back(L"TMP=" + to_utf16(temp));
  entries.push_back(L"TEMP=" + to_utf16(temp));
  auto name = [](const std::wstring& entry) { return entry.substr(0, entry.find(L'=', 1)); };
  std::stable_sort(entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(name(a).c_str(), name(b).c_str()) < 0;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  return block + L'\0';
}

// The value of an environment variable as the system holds it (the C run-time's copy may have
// passed through the ANSI code page), empty when it is not set.
std::wstring environment_value(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length < value.size()) return value.substr(0, length);
    value.resize(length);
  }
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& cwd, const std::string& temp,
                 const std::string& output) {
  // Inheritable, so that it can stand for the child's standard output and error; this process's
  // own handle closes when the constructor ends.
  struct Output {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Output() {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
  } out;
  if (!output.empty()) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    out.handle = CreateFileW(to_utf16(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out.handle == INVALID_HANDLE_VALUE) {
      std::string why = system_error();
      throw std::runtime_error("cannot write " + output + ": " + why);
    }
  }
  auto fail = [&](const std::string& why) {
    if (job_) CloseHandle(job_);
    job_ = nullptr;
    ended_ = true;
    throw std::runtime_error("cannot start " + argv[0] + ": " + why);
  };
  std::string command;
  for (const std::string& arg : argv) command += (command.empty() ? "" : " ") + quoted(arg);
  std::wstring program = to_utf16(argv[0]), command_line = to_utf16(command), directory = to_utf16(cwd);
  std::wstring environment = environment_with_temp(temp);

  job_ = CreateJobObjectW(nullptr, nullptr);
  if (!job_) fail(system_error());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits))
    fail(system_error());
  // The child writes and reads where qmhost does, redirected or not, unless it writes to `output`.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output.empty() ? GetStdHandle(STD_OUTPUT_HANDLE) : out.handle;
  startup.hStdError = output.empty() ? GetStdHandle(STD_ERROR_HANDLE) : out.handle;
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that nothing it starts escapes.
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, environment.data(), directory.c_str(), &startup,
                      &started))
    fail(system_error());
  if (!AssignProcessToJobObject(job_, started.hProcess)) {
    std::string error = system_error();
    TerminateProcess(started.hProcess, kStoppedExitCode);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    fail(error);
  }
  process_ = started.hProcess;
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
}

Process::~Process() {
  if (!ended_) stop();
  if (process_) CloseHandle(process_);
  // Kills whatever is still in the job: what Scilab left running in the background.
  if (job_) CloseHandle(job_);
}

bool Process::ended() {
  if (ended_) return true;
  if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  exit_status_ = static_cast<int>(code);
  ended_ = true;
  return true;
}

void Process::stop() {
  if (ended()) return;
  // A console program has no polite request to end that would not reach qmhost too: the job ends.
  TerminateJobObject(job_, kStoppedExitCode);
  WaitForSingleObject(process_, INFINITE);
  ended();
}

std::string own_program() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    if (got < path.size()) return to_utf8(path.substr(0, got));
    path.resize(path.size() * 2);
  }
}

std::string find_program(const std::string& name) {
  auto with_exe = [](const fs::path& path) {
    if (runnable(path)) return path.u8string();
    if (!path.has_extension() && runnable(fs::path(path) += ".exe")) return (fs::path(path) += ".exe").u8string();
    return std::string();
  };
  if (name.find_first_of("/\\:") != std::string::npos) return with_exe(fs::u8path(name));
  std::string dirs = to_utf8(environment_value(L"PATH"));
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = std::min(dirs.find(';', start), dirs.size());
    std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    std::string found = with_exe(fs::u8path(dir) / fs::u8path(name));
    if (!found.empty()) return found;
  }
  return {};
}

// The console Scilab of the newest release installed where its installer puts it
// (<Program Files>\scilab-<release>\bin\WScilex-cli.exe), else the same name on PATH.
std::string default_scilab() {
  const char kConsole[] = "WScilex-cli.exe";
  std::string best;
  std::vector<long> best_release;
  for (const wchar_t* variable : {L"ProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)"}) {
    std::wstring root = environment_value(variable);
    std::error_code ec;
    if (root.empty()) continue;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
      std::string folder = entry.path().filename().u8string();
      if (folder.size() <= 7 || _strnicmp(folder.c_str(), "scilab-", 7) != 0) continue;
      fs::path console = entry.path() / "bin" / kConsole;
      std::vector<long> release = release_numbers(folder);
      if (runnable(console) && (best.empty() || release > best_release)) best = console.u8string(), best_release = release;
    }
  }
  return best.empty() ? kConsole : best;
}

const char kInstallScilab[] = "install Scilab";

// The C run-time keeps descriptors 0 to 2 for the standard streams even when the handles behind
// them are missing, so no file opened later can take their place.
bool fill_closed_standard_streams() { return true; }

std::string temp_dir_prefix() { return kTempDirStart + std::to_string(GetCurrentProcessId()) + "-"; }

TempDir::TempDir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  for (unsigned attempt = 0; !ec && attempt < 100; ++attempt) {
    fs::path candidate = base / (temp_dir_prefix() + std::to_string(GetTickCount64()) + "-" + std::to_string(attempt));
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate.u8string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory in " + base.u8string() +
                           (ec ? ": " + os::error_from(ec).reason() : std::string()));
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(fs::u8path(path_), ignored);
}

void catch_stop_signals() { SetConsoleCtrlHandler(on_console_event, TRUE); }

int stop_signal() { return caught; }

std::string signal_name(int signal) {
  switch (signal) {
    case SIGINT: return "Ctrl+C";
    case SIGBREAK: return "Ctrl+Break";
    case SIGTERM: return "closing the console";
    default: return "signal " + std::to_string(signal);
  }
}

}  // namespace qm::host
