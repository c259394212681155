// The results of `qmhost test` as JUnit XML, the report format that CI systems read: one
// <testsuite> in <testsuites>, a <testcase> per case, a <failure> with the reasons and the case's
// output for each case that failed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::host {

struct CaseResult {
  std::string name;       // <testcase name>: the case file's name
  std::string classname;  // <testcase classname>: its folder
  std::string file;       // the case file as found
  double seconds = 0;
  bool passed = false;
  std::string status;                // how the run ended ("exit status 1"), for a failure
  std::vector<std::string> reasons;  // the run's own failure lines
  std::string output;                // what the run printed (as kept)
};

// The document; timestamp in ISO 8601 without a zone ("2026-01-31T12:00:00"), as JUnit writes it.
std::string junit_xml(const std::vector<CaseResult>& results, double seconds, const std::string& timestamp);

// Text made safe for XML 1.0 content or (attribute) an attribute value in double quotes: markup
// characters escaped, line ends and tabs in attributes kept as character references, and what
// XML cannot carry (invalid UTF-8, control characters) replaced by U+FFFD.
std::string xml_escaped(std::string_view text, bool attribute);

// Writes text to path through a temporary file in the same folder renamed over it, so that a
// reader never sees half a report; std::runtime_error when it cannot.
void write_file_atomically(const std::string& path, const std::string& text);

}  // namespace qm::host
