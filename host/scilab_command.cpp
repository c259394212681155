/*
 * Builds the command that starts Scilab on a script after the gateway's loader: find_gateway picks
 * the loader and its generation, find_scilab the program, and ScilabCommand the arguments for that
 * generation. For Scilab 5 the built code writes a note file on a script error, and status turns
 * an exit status of 0 into 1 when that file exists.
 */
#include "host/scilab_command.h"

#include <stdexcept>
#include <system_error>

#include "host/process.h"

namespace qm::host {

namespace fs = std::filesystem;

// Every quote of either kind is written twice, so a'b becomes "a''b" with its surrounding double
// quotes.
std::string scilab_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\'') out += c;
    out += c;
  }
  return out + "\"";
}

Gateway find_gateway(const std::string& library) {
  std::error_code ec;
  fs::path six = fs::absolute(fs::u8path(library) / "loader.sce", ec);
  fs::path five = fs::absolute(fs::u8path(library) / "loader5.sce", ec);
  // With the error code, a folder that cannot be read leaves both flags false and counts as
  // holding neither loader.
  bool has6 = fs::is_regular_file(six, ec), has5 = fs::is_regular_file(five, ec);
  if (has6 && has5)
    throw std::runtime_error("the library folder " + library +
                             " holds both loader.sce (Scilab 6) and loader5.sce (Scilab 5): give --library the "
                             "folder of one build");
  if (has6) return {Generation::scilab6, six};
  if (has5) return {Generation::scilab5, five};
  throw std::runtime_error("no gateway in " + library +
                           ": neither loader.sce (Scilab 6) nor loader5.sce (Scilab 5) (build the gateway, or give "
                           "--library DIR)");
}

std::string find_scilab(const std::string& scilab) {
  std::string found = find_program(scilab);
  if (found.empty()) throw std::runtime_error("Scilab not found: " + scilab + " (" + kInstallScilab + ", or give --scilab PATH)");
  return found;
}

ScilabCommand::ScilabCommand(const Gateway& gateway, const std::string& scilab, const std::string& script,
                             const std::string& folder) {
  std::string code = "exec(" + scilab_string(gateway.loader.u8string()) + ", -1); exec(" +
                     scilab_string(fs::absolute(fs::u8path(script)).u8string()) + ", -1);";
  if (gateway.generation == Generation::scilab6) {
    argv_ = {scilab, "-nwni", "-quit", "-e", code};
    return;
  }
  // execstr with "errcatch" and "m" shows the error as Scilab would and goes on; the same in 5.1 to
  // 5.5 (and 6). -nb: no banner; both options exist in every Scilab 5 launcher.
  note_ = fs::u8path(folder) / "scilab5-error";
  // The whole exec code becomes one string literal, so the paths already quoted inside it are
  // quoted a second time; execstr returns 0 only when the code ran without an error.
  code = "if execstr(" + scilab_string(code) + ", \"errcatch\", \"m\") <> 0 then mputl(\"1\", " +
         scilab_string(note_->u8string()) + "); end; exit";
  argv_ = {scilab, "-nwni", "-nb", "-e", code};
}

int ScilabCommand::status(int exit_status) const {
  std::error_code ec;
  // Only the Scilab 5 command has a note; a nonzero status is passed on unchanged.
  if (exit_status == 0 && note_ && fs::exists(*note_, ec)) return 1;
  return exit_status;
}

}  // namespace qm::host
