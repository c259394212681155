#include "scan.h"

namespace modscan {

std::u16string targetName(std::u16string_view commandLine) {
  // The program's name ends at the first blank or control character outside double quotes.
  std::size_t i = 0;
  for (bool quoted = false; i < commandLine.size(); ++i) {
    const char16_t c = commandLine[i];
    if (c == u'"')
      quoted = !quoted;
    else if (c <= u' ' && !quoted)
      break;
  }
  while (i < commandLine.size() && commandLine[i] >= 1 && commandLine[i] <= u' ') ++i;
  return std::u16string(commandLine.substr(i));
}

bool isModuleSearch(const std::u16string& target, Compare compare) {
  return target.size() >= 4 && compare(target.c_str() + target.size() - 4, u".DLL") == 0;
}

std::u16string fileNamePart(std::u16string_view name) {
  for (std::size_t i = name.size(); i-- > 1;)
    if (name[i] == u'\\') return std::u16string(name.substr(i + 1));
  return std::u16string(name);
}

namespace {

// Lists the modules of one process, trying again while the platform reports a transient failure.
bool modulesOf(std::uint32_t id, const ListModules& listModules, std::vector<std::u16string>& names) {
  for (int attempt = 0; attempt < kModuleListAttempts; ++attempt) {
    names.clear();
    switch (listModules(id, names)) {
      case Listing::listed: return true;
      case Listing::failed: return false;
      case Listing::transient: break;
    }
  }
  return false;
}

}  // namespace

std::optional<std::u16string> scan(const std::u16string& target, bool moduleSearch,
                                   const std::vector<Process>& processes,
                                   const ListModules& listModules, Compare compare) {
  std::vector<std::u16string> modules;
  for (const Process& process : processes) {
    const std::u16string exeName = fileNamePart(process.exeFile);
    if (!moduleSearch) {
      if (compare(exeName.c_str(), target.c_str()) == 0)
        return target + u" is currently running. Please close this application before proceeding";
      continue;
    }
    // A process whose modules cannot be listed (access denied, already ended) is passed over.
    if (!modulesOf(process.id, listModules, modules)) continue;
    for (const std::u16string& module : modules)
      if (compare(fileNamePart(module).c_str(), target.c_str()) == 0)
        return target + u" is currently loaded by " + exeName +
               u". Please close this application before proceeding";
  }
  return std::nullopt;
}

int run(std::u16string_view commandLine, const Platform& platform) {
  const std::u16string target = targetName(commandLine);
  const bool moduleSearch = isModuleSearch(target, platform.compare);
  std::vector<Process> processes;
  for (;;) {
    processes.clear();
    if (!platform.listProcesses(processes)) return kGoOn;
    const auto message = scan(target, moduleSearch, processes, platform.listModules, platform.compare);
    if (!message) return kGoOn;
    // Cancel, a box that failed and a box nobody could see all stop: rescanning cannot help.
    if (platform.ask(*message) != Answer::retry) return kStop;
  }
}

}  // namespace modscan
