// How qmhost starts Scilab on a script: the library folder's loader tells the gateway's generation
// (loader.sce: Scilab 6; loader5.sce: a Scilab 5 build), and the generation the command line and
// the code that Scilab runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>


namespace qm::host {

enum class Generation { scilab6, scilab5 };

struct Gateway {
  Generation generation;
  std::filesystem::path loader;  // absolute
};

// The gateway of the library folder; std::runtime_error when it holds neither loader, or both.
Gateway find_gateway(const std::string& library);

// The path of the Scilab program that --scilab names (find_program); std::runtime_error when there
// is none.
std::string find_scilab(const std::string& scilab);

// The command that runs the gateway's loader, then the script, and ends Scilab after them, also on
// an error. Scilab 6 does that with -quit. Scilab 5 knows no -quit (it prints its usage and runs
// nothing) and stays at its prompt after an error under -e, and Scilab 5.1's exit takes no status:
// there the code catches the script's error itself, notes it in a file of the run's folder and exits.
class ScilabCommand {
 public:
  // folder: the run's own folder, which goes with the run.
  ScilabCommand(const Gateway& gateway, const std::string& scilab, const std::string& script,
                const std::string& folder);
  const std::vector<std::string>& argv() const { return argv_; }
  // The script's status from Scilab's exit status: an error noted by the Scilab 5 code makes 0 a 1.
  int status(int exit_status) const;

 private:
  std::vector<std::string> argv_;
  std::optional<std::filesystem::path> note_;  // Scilab 5: the file in which the code notes an error
};

// A Scilab string literal: both quote characters are doubled inside double quotes.
std::string scilab_string(const std::string& text);

}  // namespace qm::host
