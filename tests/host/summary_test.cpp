// The summary of a script that logs, writes parameters and reports in a loop: the first and the last
// few of each are shown with how many were left out, and what is kept does not grow with the loop.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "channel/catalogue.h"
#include "host/case_file.h"
#include "host/process.h"
#include "host/responder.h"
#include "host/sample.h"
#include "host/summary.h"

namespace {

TEST(Sample, KeepsTheFirstAndTheLastInOrderAndCountsTheRest) {
  constexpr std::size_t k = qm::host::Sample<int>::kKeep;
  // Totals sit around the boundaries: none, one, exactly kKeep, one past it, twice it and more, so
  // first() must fill before last() gets anything.
  for (std::size_t total : {std::size_t{0}, std::size_t{1}, k, k + 1, 2 * k, 2 * k + 1, 3 * k + 5, std::size_t{1000}}) {
    SCOPED_TRACE(total);
    qm::host::Sample<int> sample;
    // add() returns a slot for the caller to fill, so each value is assigned after the call; the
    // values run from 1 to total.
    for (std::size_t i = 1; i <= total; ++i) sample.add() = static_cast<int>(i);
    std::vector<int> first(sample.first().begin(), sample.first().end()), last, expected_first, expected_last;
    // last() yields pointers, so each item is read through one.
    for (const int* item : sample.last()) last.push_back(*item);
    // The last sample takes only what the first has not, so nothing is counted twice: with total =
    // k + 1 the first holds 1..k and the last only k + 1; with total = 3k + 5 both hold k items
    // and k + 5 are left out; with total 0 both are empty.
    std::size_t shown_first = std::min(total, k), shown_last = std::min(total - shown_first, k);
    for (std::size_t i = 1; i <= shown_first; ++i) expected_first.push_back(static_cast<int>(i));
    for (std::size_t i = total - shown_last + 1; i <= total; ++i) expected_last.push_back(static_cast<int>(i));
    EXPECT_EQ(first, expected_first);
    EXPECT_EQ(last, expected_last);
    EXPECT_EQ(sample.total(), total);
    EXPECT_EQ(sample.left_out(), total - shown_first - shown_last);
  }
}

// Requests laid out by the catalogue and answered by a responder, as the serve loop does.
class Looping : public ::testing::Test {
 protected:
  // dir_ is declared before responder_, so the temporary directory exists when the responder is
  // built in it. The case's one real parameter, tol at 0.5, is the old value that the parameter
  // writes replace.
  Looping()
      : responder_(qm::host::parse_case(R"({"compounds": 1, "unit": {"name": "loop"}, "parameters": {"tol": 0.5}})",
                                        "loop.json"),
                   dir_.path()) {}

  // Writes a request with the given writer, decodes it again from the same bytes, and answers it.
  // A failed write, a failed decode or a nonzero status fails the test and leaves this helper at
  // once.
  void answer(const std::function<bool(qm::Mailbox)>& write) {
    ASSERT_TRUE(write(qm::Mailbox{mailbox_.data(), mailbox_.size()}));
    qm::host::Request request;
    std::string error;
    ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{mailbox_.data(), mailbox_.size()}, 1, request, error)) << error;
    ASSERT_EQ(responder_.answer(request).status, 0);
  }
  std::string summary() {
    std::ostringstream out;
    qm::host::print_summary(out, responder_, {});
    return out.str();
  }
  // The heading's line of the summary and the indented lines under it.
  std::string section(const std::string& heading) {
    std::istringstream in(summary());
    std::string out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      // rfind(x, 0) == 0 tests for a prefix. The heading opens the section, and the first later
      // line without two leading spaces closes it. A heading that never appears gives an empty
      // string.
      if (line.rfind(heading, 0) == 0) inside = true;
      else if (inside && line.rfind("  ", 0) != 0) break;
      if (inside) out += line + "\n";
    }
    return out;
  }

  qm::host::TempDir dir_;
  qm::host::Responder responder_;
  std::vector<unsigned char> mailbox_ = std::vector<unsigned char>(4096);
};

// numbered("  step ", 1, 3) gives three lines ending in step 1, step 2 and step 3; a from past to
// gives an empty string.
std::string numbered(const char* prefix, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

TEST_F(Looping, AFewLogMessagesAreAllShown) {
  for (int i = 1; i <= 16; ++i)
    answer([i](qm::Mailbox mb) { return qm::request::log_message(mb, "step " + std::to_string(i), qm::LogBound::scilab6); });
  // Sixteen messages are exactly the eight kept at each end, so all are shown and the heading
  // carries no count.
  EXPECT_EQ(section("Log messages:"), "Log messages:\n" + numbered("  step ", 1, 16));
}

TEST_F(Looping, AScriptThatLogsInALoopShowsTheEndsAndHowManyWereLeftOut) {
  for (int i = 1; i <= 10000; ++i)
    answer([i](qm::Mailbox mb) { return qm::request::log_message(mb, "step " + std::to_string(i), qm::LogBound::scilab6); });
  // 10000 - 8 - 8 = 9984 are left out, and the last eight run from 9993 to 10000.
  EXPECT_EQ(section("Log messages:"), "Log messages: 10000, the first 8 and the last 8 shown\n" +
                                          numbered("  step ", 1, 8) + "  ... 9984 left out\n" +
                                          numbered("  step ", 9993, 10000));
}

TEST_F(Looping, ParameterWritesAndReportsInALoopAreSampledAlike) {
  for (int i = 1; i <= 100; ++i) {
    answer([i](qm::Mailbox mb) {
      return qm::request::set_parameter(mb, "tol", qm::ParameterValue{qm::kReal, static_cast<double>(i), 0, {}});
    });
    answer([i](qm::Mailbox mb) { return qm::request::report(mb, "pass " + std::to_string(i)); });
  }
  std::string writes = section("Parameters written:");
  EXPECT_EQ(writes.substr(0, writes.find('\n') + 1), "Parameters written: 100, the first 8 and the last 8 shown\n");
  // Each write's old value is the previous write's. The first write therefore shows the case's
  // 0.5, and the write of 93, the first after the 84 left out, shows 92.0 before it.
  EXPECT_NE(writes.find("  tol: 0.5 -> 1.0\n"), std::string::npos);
  EXPECT_NE(writes.find("  ... 84 left out\n  tol: 92.0 -> 93.0\n"), std::string::npos);
  EXPECT_NE(writes.find("  tol: 99.0 -> 100.0\n"), std::string::npos);
  // The tenth write falls in the left-out middle, so it must not appear.
  EXPECT_EQ(writes.find("tol: 9.0 -> 10.0"), std::string::npos);
  std::string reports = section("Reports:");
  EXPECT_EQ(reports.substr(0, reports.find('\n') + 1), "Reports: 100, the first 8 and the last 8 shown\n");
  // Report 8 ends the first sample and report 93 opens the last, with the 84 between them counted
  // as for the writes.
  EXPECT_NE(reports.find("  text: pass 8\n  (no \"Report.txt\" while the report request was outstanding)\n  ... 84 left out\n  text: pass 93\n"),
            std::string::npos);
}

}  // namespace
