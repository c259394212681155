// Stands in for the console Scilab under Wine: qmhost starts it as it starts WScilex-cli.exe, with
// -nwni -quit -e "exec(loader, -1); exec(script, -1);". It loads the real functions.dll beside the
// loader over the stand-in Scilab DLLs in standins\ beside this program, and runs the script, one
// statement a line:
//   show                     prints pid=, program= (its own path), channel= (the ID file's first
//                            line), workdir= and temp= (its temporary directory)
//   getUnitOperationName     (and getNumberOfFeeds, getNumberOfProducts) calls the gateway function
//                            and prints "name = result"; an error is printed and ends the run
//                            with status 1, as an uncaught error ends Scilab
//   spawn                    starts a copy of this program that hangs, and prints child=<pid>
//   hang                     sleeps until it is ended
//   ctrlc                    sends Ctrl+C to every program of its console (qmhost among them),
//                            ignoring it itself, then hangs; status 77 when there is no console
//   exit N                   ends with status N
// Also helpers for the test: `scilab.exe alive PID` exits 0 while that process runs, else 1;
// `scilab.exe kill PID` ends that process as Task Manager does (TerminateProcess);
// `scilab.exe console PROGRAM ARGS...` runs PROGRAM in a console of its own (with this program's
// standard handles, ignoring the Ctrl+C sent there) and exits with its status;
// `scilab.exe with-temp DIR PROGRAM ARGS...` runs PROGRAM with TMP and TEMP set to DIR.
// Like Scilab 6 it takes its command line in UTF-16 and keeps text in UTF-8; what it prints is
// UTF-8.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "channel/os_utf16.h"
#include "tests/wine/channel/gateway_call.h"
#include "tests/wine/channel/standin6/standin6.h"

namespace {

using Entry = int (*)(wchar_t*);
using Registered = decltype(&standin_registered);
using LastError = decltype(&standin_last_error);
using qm::os::to_utf16;
using qm::os::to_utf8;

std::wstring own_path() {
  wchar_t path[MAX_PATH];
  return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

std::wstring own_folder() {
  std::wstring path = own_path();
  return path.substr(0, path.find_last_of(L'\\'));
}

// The paths of the two exec("...", -1) statements of qmhost's -e code, with doubled quotes undone.
bool exec_paths(const std::string& code, std::string& loader, std::string& script) {
  std::string found[2];
  std::size_t at = 0;
  for (std::string& path : found) {
    at = code.find("exec(\"", at);
    if (at == std::string::npos) return false;
    for (at += 6; at < code.size(); ++at) {
      if (code[at] == '"' || code[at] == '\'') {
        if (at + 1 < code.size() && code[at + 1] == code[at]) ++at;
        else break;
      }
      path += code[at];
    }
  }
  loader = found[0];
  script = found[1];
  return true;
}

int alive(const char* pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, std::strtoul(pid, nullptr, 10));
  if (!process) return 1;
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running ? 0 : 1;
}

int kill(const char* pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, std::strtoul(pid, nullptr, 10));
  bool killed = process && TerminateProcess(process, 1) && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  if (process) CloseHandle(process);
  return killed ? 0 : 1;
}

int spawn() {
  std::wstring path = own_path();
  std::wstring command = L"\"" + path + L"\" hang";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    return 0;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<int>(started.dwProcessId);
}

// Runs argv[first] with the arguments after it and with the given standard handles; its status.
int run(const std::vector<std::string>& argv, std::size_t first, HANDLE (&handles)[3]) {
  std::string command;
  for (std::size_t i = first; i < argv.size(); ++i) command += std::string(i > first ? " " : "") + "\"" + argv[i] + "\"";
  std::wstring wide_command = to_utf16(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[0];
  startup.hStdOutput = handles[1];
  startup.hStdError = handles[2];
  for (HANDLE h : handles) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(to_utf16(argv[first]).c_str(), wide_command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    std::fprintf(stderr, "%s: cannot start %s (%lu)\n", argv[1].c_str(), argv[first].c_str(), GetLastError());
    return 98;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  return static_cast<int>(status);
}

int console(const std::vector<std::string>& argv) {
  HANDLE handles[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE)};
  FreeConsole();
  if (!AllocConsole()) return 77;
  // A handler rather than ignoring Ctrl+C, which the program would inherit.
  SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
  return run(argv, 2, handles);
}

// Wine gives its programs its own TMP and TEMP, not those of the Unix environment.
int with_temp(const std::vector<std::string>& argv) {
  HANDLE handles[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE)};
  std::wstring temp = to_utf16(argv[2]);
  if (!SetEnvironmentVariableW(L"TMP", temp.c_str()) || !SetEnvironmentVariableW(L"TEMP", temp.c_str())) return 98;
  return run(argv, 3, handles);
}

}  // namespace

int wmain(int argc, wchar_t** wide_argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::vector<std::string> argv;
  for (int i = 0; i < argc; ++i) argv.push_back(to_utf8(wide_argv[i]));
  if (argc == 3 && argv[1] == "alive") return alive(argv[2].c_str());
  if (argc == 3 && argv[1] == "kill") return kill(argv[2].c_str());
  if (argc == 2 && argv[1] == "hang") Sleep(INFINITE);
  if (argc > 2 && argv[1] == "console") return console(argv);
  if (argc > 3 && argv[1] == "with-temp") return with_temp(argv);
  std::string loader, script;
  if (argc != 5 || argv[1] != "-nwni" || argv[2] != "-quit" || argv[3] != "-e" ||
      !exec_paths(argv[4], loader, script)) {
    std::fprintf(stderr, "stand-in Scilab: unexpected command line\n");
    return 99;
  }

  std::string dll = loader.substr(0, loader.find_last_of("\\/")) + "\\functions.dll";
  SetDllDirectoryW((own_folder() + L"\\standins").c_str());
  HMODULE library = LoadLibraryW(to_utf16(dll).c_str());
  auto entry = library ? proc<Entry>(library, "QuillmereFunctions") : nullptr;
  auto registered = proc<Registered>(GetModuleHandleA("ast.dll"), "standin_registered");
  auto last_error = proc<LastError>(GetModuleHandleA("output_stream.dll"), "standin_last_error");
  if (!entry || !registered || !last_error) {
    std::fprintf(stderr, "stand-in Scilab: cannot load %s (%lu)\n", dll.c_str(), GetLastError());
    return 98;
  }

  std::ifstream lines(std::filesystem::u8path(script));
  if (!lines) {
    std::fprintf(stderr, "stand-in Scilab: cannot read %s\n", script.c_str());
    return 97;
  }
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string statement;
    words >> statement;
    if (statement.empty()) continue;
    if (statement == "show") {
      std::ifstream id("ID");
      std::string channel;
      std::getline(id, channel);
      if (!channel.empty() && channel.back() == '\r') channel.pop_back();
      wchar_t cwd[MAX_PATH];
      std::string workdir = to_utf8(std::wstring(cwd, GetCurrentDirectoryW(MAX_PATH, cwd)));
      wchar_t temp[MAX_PATH];
      std::string temp_dir = to_utf8(std::wstring(temp, GetTempPathW(MAX_PATH, temp)));
      std::printf("pid=%lu\nprogram=%s\nchannel=%s\nworkdir=%s\ntemp=%s\n", GetCurrentProcessId(),
                  to_utf8(own_path()).c_str(), channel.c_str(), workdir.c_str(), temp_dir.c_str());
    } else if (statement == "spawn") {
      std::printf("child=%d\n", spawn());
    } else if (statement == "ctrlc") {
      SetConsoleCtrlHandler(nullptr, TRUE);
      if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::printf("no console for Ctrl+C (%lu)\n", GetLastError());
        return 77;
      }
      Sleep(INFINITE);
    } else if (statement == "hang") {
      Sleep(INFINITE);
    } else if (statement == "exit") {
      int status = 0;
      words >> status;
      return status;
    } else {
      // A gateway function without arguments, called as Scilab 6 calls it.
      std::wstring name(statement.begin(), statement.end());
      const wchar_t* module = nullptr;
      OLDGW_FUNC function = entry(name.data()) == 1 ? registered(name.c_str(), &module) : nullptr;
      if (!function) {
        std::printf("Undefined variable: %s\n", statement.c_str());
        return 1;
      }
      Standin6Context ctx;
      int status = function(statement.data(), &ctx);
      int code = 0;
      std::string error = last_error(&code);
      if (!error.empty()) {
        std::printf("%s", error.c_str());
        return 1;
      }
      if (status != 0 || ctx.unexpected) {
        std::printf("%s returned %d after %d unexpected API calls\n", statement.c_str(), status, ctx.unexpected);
        return 96;
      }
      if (ctx.strings_created == 1) std::printf("%s = %s\n", statement.c_str(), ctx.text);
      else if (ctx.numbers_created == 1) std::printf("%s = %g\n", statement.c_str(), ctx.number);
    }
  }
  return 0;
}
