// The module-in-use checker, written once over an abstract view of the running processes so that
// the Windows program and the native tests run the same code. Texts are UTF-16 (char16_t); the
// Win32 edge converts from and to WCHAR.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modscan {

// Exit codes for the installer.
inline constexpr int kGoOn = 0;
inline constexpr int kStop = 1;

// Whole-string comparison of two zero-terminated texts, 0 when equal (lstrcmpiW on Windows).
using Compare = int (*)(const char16_t* a, const char16_t* b);

// The target name: the command line after the program's own name and the blanks and control
// characters that follow it, verbatim.
std::u16string target_name(std::u16string_view command_line);

// True when the target ends in ".DLL" in any letter case: search the modules, not the executables.
bool is_module_search(const std::u16string& target, Compare compare);

// The part after the last backslash; the first character is never taken for a separator.
std::u16string file_name_part(std::u16string_view name);

struct Process {
  std::u16string exe_file;
  std::uint32_t id;
};

enum class Listing { listed, failed, transient };

// Lists the module names of one process into `names`; `transient` asks for another attempt.
using ListModules = std::function<Listing(std::uint32_t id, std::vector<std::u16string>& names)>;

// A module listing that keeps failing transiently is given up after this many attempts.
inline constexpr int kModuleListAttempts = 8;

// One pass over the processes in snapshot order: the message for the first match, if any.
std::optional<std::u16string> scan(const std::u16string& target, bool module_search,
                                   const std::vector<Process>& processes,
                                   const ListModules& list_modules, Compare compare);

// What became of a message box: only `retry` leads to another pass.
enum class Answer { retry, cancel, failed };

struct Platform {
  // Fills `processes` from a fresh snapshot; false when the snapshot cannot be taken.
  std::function<bool(std::vector<Process>& processes)> list_processes;
  ListModules list_modules;
  std::function<Answer(const std::u16string& message)> ask;
  Compare compare;
};

// The whole program: passes until nothing matches (kGoOn) or the user does not choose Retry (kStop).
int run(std::u16string_view command_line, const Platform& platform);

}  // namespace modscan
