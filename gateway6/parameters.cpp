// The unit operation's parameters, its report and its log.
#include <cstdio>

#include "gateway6/functions.h"
#include "gateway6/outputs.h"
#include "gateway6/readers.h"

namespace qm::gw {

namespace {

// The report's lines live in this file while the host reads them, and only then.
constexpr const char* kReportFile = "Report.txt";

// The value of setParameter's argument 2, by the first of its types that it has.
bool read_parameter_value(const Call& c, ParameterValue& value) {
  int* addr = nullptr;
  if (api_failed(getVarAddressFromPosition(c.ctx, 2, &addr))) return false;
  int rows = 0, cols = 0;
  if (isIntegerType(c.ctx, addr)) {
    value.type = kInteger;
    return integer_matrix_value(c, addr, 2, value.integer);
  }
  if (isDoubleType(c.ctx, addr)) {
    if (isVarComplex(c.ctx, addr)) {
      Scierror(999, "%s: unexpected complex data for input argument 2; integer data expected\n", c.name);
      return false;
    }
    double* data = nullptr;
    if (api_failed(getMatrixOfDouble(c.ctx, addr, &rows, &cols, &data))) return false;
    if (rows != 1 || cols != 1) {
      Scierror(999, "%s: expected a scalar for input argument 2\n", c.name);
      return false;
    }
    value.type = kReal;
    value.real = data[0];
    return true;
  }
  if (isStringType(c.ctx, addr)) {
    value.type = kText;
    return read_string(c, 2, 1, value.text);
  }
  if (isBooleanType(c.ctx, addr)) {
    int* data = nullptr;
    if (api_failed(getMatrixOfBoolean(c.ctx, addr, &rows, &cols, &data))) return false;
    if (rows != 1 || cols != 1) {
      Scierror(999, "%s: expected scalar for argument 2\n", c.name);
      return false;
    }
    value.type = kBoolean;
    value.integer = data[0];
    return true;
  }
  Scierror(999, "%s: wrong type for input argument 2: an integer, real, bool or string value was expected\n", c.name);
  return false;
}

// setReport's argument 2: a string row or column, read into the report's line storage.
bool read_report_lines(const Call& c) {
  int* addr = nullptr;
  if (api_failed(getVarAddressFromPosition(c.ctx, 2, &addr))) return false;
  if (!isStringType(c.ctx, addr)) {
    Scierror(999, "%s: wrong type for input argument 2: a string vector was expected\n", c.name);
    return false;
  }
  int rows = 0, cols = 0;
  if (api_failed(getMatrixOfString(c.ctx, addr, &rows, &cols, nullptr, nullptr))) return false;
  if (rows != 1 && cols != 1) {
    Scierror(999, "%s: expected vector string for argument 2\n", c.name);
    return false;
  }
  auto& report = state().report;
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  report.lengths.resize(n);
  report.lines.resize(n);
  report.pointers.resize(n);
  if (api_failed(getMatrixOfString(c.ctx, addr, &rows, &cols, report.lengths.data(), nullptr))) return false;
  for (std::size_t i = 0; i < n; ++i) {
    report.lines[i].resize(static_cast<std::size_t>(report.lengths[i]) + 1);
    report.pointers[i] = report.lines[i].data();
  }
  return !api_failed(getMatrixOfString(c.ctx, addr, &rows, &cols, report.lengths.data(), report.pointers.data()));
}

}  // namespace

void get_parameter(const Call& c) {
  std::string_view name;
  if (!read_string(c, 1, 0, name)) return;
  Parameter value;
  if (!transact(c, request::get_parameter(mailbox(), name)) || !parsed(c, reply::parameter(mailbox(), value))) return;
  Outputs out(c);
  switch (value.type) {
    case kReal: out.real(value.real); break;
    case kInteger: out.int32(value.integer); break;
    case kBoolean: out.boolean(value.integer); break;
    case kText: out.text(value.text.data()); break;
  }
}

void set_parameter(const Call& c) {
  std::string_view name;
  ParameterValue value;
  if (!read_string(c, 1, 0, name) || !read_parameter_value(c, value)) return;
  transact(c, request::set_parameter(mailbox(), name, value));
}

void set_report(const Call& c) {
  std::string_view text;
  if (!read_string(c, 1, 0, text) || !read_report_lines(c)) return;
  // Laid out first, so that a report too large for the mailbox is refused before any file exists.
  if (!request::report(mailbox(), text)) return too_large(c);
  std::FILE* file = std::fopen(kReportFile, "wb");
  if (!file) {
    Scierror(999, "%s: failed to open temporary report file for writing\n", c.name);
    return;
  }
  for (char* line : state().report.pointers) std::fprintf(file, "%s\r\n", line);
  std::fclose(file);
  transact(c, true);
  std::remove(kReportFile);  // also after a host error or a cancelled wait
}

void log_message(const Call& c) {
  std::string_view message;
  if (!read_string(c, 1, 0, message)) return;
  transact(c, request::log_message(mailbox(), message, LogBound::scilab6));
}

}  // namespace qm::gw
