// The parts of `qmhost test` that need no Scilab: which files are cases, what a failed run's
// output gives as its reasons, and text made safe for the JUnit report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/junit.h"
#include "host/process.h"
#include "host/test_command.h"

namespace {

namespace fs = std::filesystem;
using qm::host::find_cases;

// Paths given as files come first, whatever their extension, and are kept as given. A folder adds
// every *.json file beneath it at any depth, sorted by full path in byte order, so "A.json" sorts
// before "a/...". readme.txt, record.jsonl and the folder named c.json are not taken, but the
// inner.json inside that folder is.
TEST(FindCases, AFoldersJsonFilesAtAnyDepthInPathOrderAfterTheFilesGivenBefore) {
  qm::host::TempDir dir;
  const std::string root = dir.path() + "/cases";
  // Each entry gets its parent folders and then a file holding "{}"; the comma operator lets both
  // steps sit under the loop without braces.
  for (const char* file : {"b.json", "a/z.json", "a/deep/x.json", "A.json", "a/readme.txt", "a/record.jsonl",
                           "c.json/inner.json", "one.case"})
    fs::create_directories(fs::path(root + "/" + file).parent_path()), std::ofstream(root + "/" + file) << "{}";
  EXPECT_EQ(find_cases({root + "/one.case", root}),
            (std::vector<std::string>{root + "/one.case", root + "/A.json", root + "/a/deep/x.json",
                                      root + "/a/z.json", root + "/b.json", root + "/c.json/inner.json"}));
}

TEST(FindCases, NamesWhatHoldsNoCase) {
  qm::host::TempDir dir;
  // The folder's only file is a .txt one level down, so the folder still holds no case.
  fs::create_directories(dir.path() + "/empty/sub");
  std::ofstream(dir.path() + "/empty/sub/notes.txt") << "no case";
  struct Row {
    std::string path, error;
  } table[] = {
      {dir.path() + "/missing", dir.path() + "/missing: no such case file or folder"},
      {dir.path() + "/empty", dir.path() + "/empty: no case files (*.json) in this folder"},
  };
  // Each path must throw a runtime_error with exactly this text; if find_cases returns instead,
  // ADD_FAILURE records it and the loop goes on to the next row.
  for (const Row& row : table) {
    try {
      find_cases({row.path});
      ADD_FAILURE() << row.path << " was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), row.error);
    }
  }
}

TEST(FailureReasons, AreTheRunsOwnLinesWithoutTheirStart) {
  const std::string output =
      "loader ran\n"
      "Expectations: 1 of 2 hold\n"
      "  pass: product 1 amount 1 (got 1)\n"
      "  FAIL: log contains \"done\" (no such message)\n"
      "qmhost: expectation failed: log contains \"done\" (no such message)\n"
      "qmhost: Scilab ended with exit status 1\n"
      "startedqmhost: Scilab did not end within 5 s (--timeout); stopped it";
  // A reason is the text after "qmhost: ", even where that prefix does not open the line:
  // "startedqmhost: ..." still yields its reason. The run's own "FAIL:" line and the other lines
  // give none.
  EXPECT_EQ(qm::host::failure_reasons(output),
            (std::vector<std::string>{"expectation failed: log contains \"done\" (no such message)",
                                      "Scilab ended with exit status 1",
                                      "Scilab did not end within 5 s (--timeout); stopped it"}));
  // Output with no "qmhost: " text gives an empty list, not an error.
  EXPECT_EQ(qm::host::failure_reasons("no reason given\n"), std::vector<std::string>{});
}

TEST(KeptOutput, IsBoundedAndEndsLinesWithLineFeeds) {
  qm::host::TempDir dir;
  const std::string file = dir.path() + "/output.txt";
  std::ofstream(file, std::ios::binary) << "summary\r\nlast\r\nbare \r here\r";
  // Only CR LF pairs become LF; a CR on its own, even the one at the end of the file, is kept.
  EXPECT_EQ(qm::host::kept_output(file), "summary\nlast\nbare \r here\r");
  // 200 KiB: the first and the last 64 KiB, and what was left out between them.
  const std::string start(64 * 1024, 's'), end(64 * 1024, 'e');
  std::ofstream(file, std::ios::binary | std::ios::trunc) << start << std::string(72 * 1024, 'm') << end;
  // The file holds 64 + 72 + 64 KiB; the 72 KiB middle is 72 * 1024 = 73728 bytes, and that count
  // appears in the marker line.
  EXPECT_EQ(qm::host::kept_output(file), start + "\n[... 73728 bytes left out ...]\n" + end);
  // A file that does not exist gives empty text rather than an error.
  EXPECT_EQ(qm::host::kept_output(dir.path() + "/none.txt"), "");
}

TEST(XmlEscaped, KeepsWhatXmlCarriesAndReplacesTheRest) {
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  struct Row {
    std::string text, content, attribute;
  } table[] = {
      {"a&b<c>d", "a&amp;b&lt;c&gt;d", "a&amp;b&lt;c&gt;d"},
      {"say \"hi\" 'x'", "say \"hi\" 'x'", "say &quot;hi&quot; 'x'"},
      {"line\nnext\tcol", "line\nnext\tcol", "line&#10;next&#9;col"},
      {"dos\r\n", "dos&#13;\n", "dos&#13;&#10;"},
      {"]]>", "]]&gt;", "]]&gt;"},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {std::string("nul\0end", 7), "nul" + bad + "end", "nul" + bad + "end"},
      {"\x1b[31mred\x01", bad + "[31mred" + bad, bad + "[31mred" + bad},
      {"cut \xC3", "cut " + bad, "cut " + bad},                          // a sequence cut short
      {"\xC0\xAF", bad + bad, bad + bad},                                // overlong '/'
      {"\xED\xA0\x80", bad + bad + bad, bad + bad + bad},                // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad, bad + bad + bad + bad},  // beyond U+10FFFF
      {"\xEF\xBF\xBE!", bad + "!", bad + "!"},                           // U+FFFE, not an XML character
      {"latin-1 \xE9t\xE9", "latin-1 " + bad + "t" + bad, "latin-1 " + bad + "t" + bad},
  };
  for (const Row& row : table) {
    // Content escapes &, < and >, and turns CR into &#13;. Attributes also escape double quotes,
    // tabs and line feeds. A byte XML cannot carry becomes U+FFFD once per byte, so an overlong
    // pair gives two and a four-byte sequence beyond U+10FFFF gives four. U+FFFE, though well
    // formed, becomes a single U+FFFD.
    EXPECT_EQ(qm::host::xml_escaped(row.text, false), row.content) << row.text;
    EXPECT_EQ(qm::host::xml_escaped(row.text, true), row.attribute) << row.text;
  }
}

TEST(WriteFileAtomically, ReplacesTheFileWholeAndLeavesNothingElse) {
  qm::host::TempDir dir;
  const std::string report = dir.path() + "/report.xml";
  std::ofstream(report) << "old report";
  qm::host::write_file_atomically(report, "<new/>\n");
  std::ifstream in(report);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "<new/>\n");
  // Only report.xml is left in the folder, so no temporary file survives the replacement.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  try {
    qm::host::write_file_atomically(dir.path() + "/no/such/folder/report.xml", "x");
    ADD_FAILURE() << "a report was written into a missing folder";
  } catch (const std::runtime_error& e) {
    // rfind with position 0 checks that the message starts with "cannot write <path>: "; the
    // reason after the prefix is not checked.
    EXPECT_EQ(std::string(e.what()).rfind("cannot write " + dir.path() + "/no/such/folder/report.xml: ", 0), 0u)
        << e.what();
  }
}

}  // namespace
