#include "scan.h"

namespace modscan {

std::u16string target_name(std::u16string_view command_line) {
  // The program's name ends at the first blank or control character outside double quotes.
  std::size_t i = 0;
  for (bool quoted = false; i < command_line.size(); ++i) {
    const char16_t c = command_line[i];
    if (c == u'"')
      quoted = !quoted;
    else if (c <= u' ' && !quoted)
      break;
  }
  while (i < command_line.size() && command_line[i] >= 1 && command_line[i] <= u' ') ++i;
  return std::u16string(command_line.substr(i));
}

bool is_module_search(const std::u16string& target, Compare compare) {
  return target.size() >= 4 && compare(target.c_str() + target.size() - 4, u".DLL") == 0;
}

std::u16string file_name_part(std::u16string_view name) {
  for (std::size_t i = name.size(); i-- > 1;)
    if (name[i] == u'\\') return std::u16string(name.substr(i + 1));
  return std::u16string(name);
}

namespace {

// Lists the modules of one process, trying again while the platform reports a transient failure.
bool modules_of(std::uint32_t id, const ListModules& list_modules, std::vector<std::u16string>& names) {
  for (int attempt = 0; attempt < kModuleListAttempts; ++attempt) {
    names.clear();
    switch (list_modules(id, names)) {
      case Listing::listed: return true;
      case Listing::failed: return false;
      case Listing::transient: break;
    }
  }
  return false;
}

}  // namespace

std::optional<std::u16string> scan(const std::u16string& target, bool module_search,
                                   const std::vector<Process>& processes,
                                   const ListModules& list_modules, Compare compare) {
  std::vector<std::u16string> modules;
  for (const Process& process : processes) {
    const std::u16string exe_name = file_name_part(process.exe_file);
    if (!module_search) {
      if (compare(exe_name.c_str(), target.c_str()) == 0)
        return target + u" is currently running. Please close this application before proceeding";
      continue;
    }
    // A process whose modules cannot be listed (access denied, already ended) is passed over.
    if (!modules_of(process.id, list_modules, modules)) continue;
    for (const std::u16string& module : modules)
      if (compare(file_name_part(module).c_str(), target.c_str()) == 0)
        return target + u" is currently loaded by " + exe_name +
               u". Please close this application before proceeding";
  }
  return std::nullopt;
}

int run(std::u16string_view command_line, const Platform& platform) {
  const std::u16string target = target_name(command_line);
  const bool module_search = is_module_search(target, platform.compare);
  std::vector<Process> processes;
  for (;;) {
    processes.clear();
    if (!platform.list_processes(processes)) return kGoOn;
    const auto message = scan(target, module_search, processes, platform.list_modules, platform.compare);
    if (!message) return kGoOn;
    // Cancel, a box that failed and a box nobody could see all stop: rescanning cannot help.
    if (platform.ask(*message) != Answer::retry) return kStop;
  }
}

}  // namespace modscan
