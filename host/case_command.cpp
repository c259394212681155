/*
 * Turns a traffic record into a case file. case_command reads the record named by the first
 * positional argument and passes it, with the tolerances and the optional script path, to
 * make_case. It then writes the resulting case text, under a one-line header, either to --output
 * or to standard output. Notes that make_case returns go to stderr. Every error it catches ends in
 * exit status 2.
 */
#include "host/case_command.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/case_maker.h"
#include "host/junit.h"
#include "host/record_reader.h"

namespace qm::host {

namespace {

namespace fs = std::filesystem;

// The script as the case names it: from the case file's folder, so that the two move together;
// absolute when the case goes to standard output, whose place is not known.
std::string script_key(const std::string& script, const std::optional<std::string>& output) {
  // Without --output the script is given as an absolute path, for example /home/run/s.py; with
  // --output it is given relative to the output's folder, so out/case.json and out/s.py give
  // "s.py".
  fs::path path = fs::absolute(fs::u8path(script));
  if (!output) return path.generic_u8string();
  fs::path folder = fs::absolute(fs::u8path(*output)).parent_path();
  return fs::proximate(path, folder).generic_u8string();
}

}  // namespace

int case_command(const Options& o) {
  const std::string& file = o.positional[0];
  try {
    CaseMaking how;
    how.abs = o.abs;
    how.rel = o.rel;
    if (o.script) {
      std::error_code ec;
      // The error_code overload keeps a missing or unreadable path from throwing a filesystem
      // error; it is reported as a RecordError naming the script as given.
      if (!fs::is_regular_file(fs::u8path(*o.script), ec)) throw RecordError("script not found: " + *o.script);
      how.script = script_key(*o.script, o.output);
    }
    std::ifstream in(fs::u8path(file), std::ios::binary);
    if (!in) throw RecordError(file + ": cannot read the record");
    Record record = read_record(in, file, o.compounds);
    MadeCase made = make_case(record, how);
    for (const std::string& note : made.notes) std::cerr << "qmhost: " << note << "\n";
    // The header counts the record's exchanges, so a record of 12 exchanges reads "12 requests".
    std::string text = "// Made by qmhost case from " + fs::u8path(file).filename().u8string() + ": " +
                       std::to_string(record.exchanges.size()) +
                       " requests; the case answers them as recorded and expects what the script sent.\n" +
                       case_text(made.doc);
    if (o.output) write_file_atomically(*o.output, text);
    else std::cout << text << std::flush;
    return 0;
  } catch (const RecordError& e) {
    std::cerr << "qmhost: " << e.what() << "\n";
  } catch (const CaseError& e) {
    // A CaseError here comes from a case this command made itself, so it is reported as an
    // internal error rather than as a fault of the record.
    std::cerr << "qmhost: internal error: the case made from " << file << " does not read back: " << e.what() << "\n";
  } catch (const std::runtime_error& e) {
    std::cerr << "qmhost: " << e.what() << "\n";
  }
  // Each of the three handlers prints one message line and falls through to this return.
  return 2;
}

}  // namespace qm::host
