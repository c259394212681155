// The sweep of the TempDirs that ended processes left behind (a qmhost killed outright cannot
// remove its own), by their names: "qmhost-<process id>-...".
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "channel/os.h"
#include "host/process.h"

namespace qm::host {

namespace {

namespace fs = std::filesystem;

// The process id in a TempDir's name, or 0 for any other name.
unsigned long temp_dir_owner(const std::string& name) {
  const std::string start = kTempDirStart;
  if (name.compare(0, start.size(), start) != 0) return 0;
  std::size_t digits = start.size(), end = digits;
  while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
  if (end == digits || end - digits > 9 || end + 1 >= name.size() || name[end] != '-') return 0;
  return std::stoul(name.substr(digits, end - digits));
}

}  // namespace

std::vector<std::string> remove_ended_temp_dirs() {
  std::vector<std::string> removed;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) return removed;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    unsigned long owner = temp_dir_owner(entry.path().filename().u8string());
    std::error_code entry_ec;
    // A link that only looks like a folder is not one of ours.
    if (!owner || !entry.is_directory(entry_ec) || entry.is_symlink(entry_ec) || !os::process_ended(owner)) continue;
    if (fs::remove_all(entry.path(), entry_ec) != static_cast<std::uintmax_t>(-1) && !entry_ec)
      removed.push_back(entry.path().u8string());
  }
  return removed;
}

}  // namespace qm::host
