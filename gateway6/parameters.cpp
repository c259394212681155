// The unit operation's parameters, its report and its log.
#include <cstdio>

#include "gateway6/functions.h"
#include "gateway6/outputs.h"
#include "gateway6/readers.h"
#include "messages.h"

namespace qm::gw {

// The report's lines live in this file while the host reads them, and only then.
constexpr const char* kReportFile = "Report.txt";

void get_parameter(const Call& c) {
  std::string_view name;
  if (!read_string(c, 1, name)) return;
  Parameter value;
  if (!transact(c, request::get_parameter(mailbox(), name)) || !parsed(c, reply::parameter(mailbox(), value))) return;
  Outputs out(c);
  switch (value.type) {
    case kReal: out.real(value.real); break;
    case kInteger: out.int32(value.integer); break;
    case kBoolean: out.boolean(value.integer); break;
    case kText: out.text(value.text); break;
  }
}

void set_parameter(const Call& c) {
  std::string_view name;
  ParameterValue value;
  if (!read_string(c, 1, name) || !read_parameter_value(c, 2, value)) return;
  transact(c, request::set_parameter(mailbox(), name, value));
}

void set_report(const Call& c) {
  std::string_view text;
  if (!read_string(c, 1, text) || !read_string_lines(c, 2, state().report_lines)) return;
  // Laid out first, so that a report too large for the mailbox is refused before any file exists.
  // A file that cannot be written ends the call with the request unsent, and so taken back.
  if (!request::report(mailbox(), text)) return too_large(c);
  std::FILE* file = std::fopen(kReportFile, "wb");
  if (!file) {
    Scierror(999, messages::kReportUnwritable, c.name);
    return;
  }
  for (const std::string& line : state().report_lines) std::fprintf(file, "%s\r\n", line.c_str());
  std::fclose(file);
  transact(c, true);
  std::remove(kReportFile);  // also after a host error or a cancelled wait
}

void log_message(const Call& c) {
  std::string_view message;
  if (!read_string(c, 1, message)) return;
  transact(c, request::log_message(mailbox(), message, LogBound::scilab6));
}

}  // namespace qm::gw
