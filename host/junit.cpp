/*
 * Turns case results into a JUnit XML report and writes it. junit_xml builds the document from the
 * attribute, counts and testcase helpers, each of which passes its text through xml_escaped.
 * xml_escaped walks the text one UTF-8 sequence at a time, decoding with utf8_sequence and
 * filtering with xml_char. write_file_atomically then puts the finished text on disk through a
 * temporary file.
 */
#include "host/junit.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace qm::host {

namespace {

namespace fs = std::filesystem;

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of text (1 to 4) with its code point,
// or 0 when there is none (a stray or missing continuation byte, an overlong form, a surrogate or a
// value beyond U+10FFFF).
std::size_t utf8_sequence(std::string_view text, std::uint32_t& code) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
  // continuation byte (10xxxxxx) or a byte of 0xF8 and above starts no sequence.
  std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut off by the end of the text counts as ill-formed.
  if (length == 0 || length > text.size()) return 0;
  // 0x7F >> length keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. For C3
  // A9, 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  // The smallest code point each length may carry; below it the form is overlong, so C0 80 (code
  // 0, below 0x80) is refused.
  static const std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The characters of XML 1.0 (its production Char).
bool xml_char(std::uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xFFFD && code != 0xFFFE) ||
         code >= 0x10000;
}

std::string seconds_text(double seconds) {
  char text[32];
  // Three decimals, that is milliseconds: 1.23456 becomes "1.235".
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + xml_escaped(value, true) + "\"";
}

std::string counts(std::size_t tests, std::size_t failures, double seconds) {
  return attribute("tests", std::to_string(tests)) + attribute("failures", std::to_string(failures)) +
         attribute("errors", "0") + attribute("time", seconds_text(seconds));
}

std::string testcase(const CaseResult& r) {
  std::string out = "    <testcase" + attribute("name", r.name) + attribute("classname", r.classname) +
                    attribute("file", r.file) + attribute("time", seconds_text(r.seconds));
  if (r.passed) return out + "/>\n";
  std::string message;
  // The reasons, one per line; inside the attribute each line end becomes &#10;.
  for (const std::string& reason : r.reasons) message += (message.empty() ? "" : "\n") + reason;
  // Without reasons the message is the status, which is also the failure's type; the output goes
  // in as element content.
  return out + ">\n      <failure" + attribute("message", message.empty() ? r.status : message) +
         attribute("type", r.status) + ">" + xml_escaped(r.output, false) + "</failure>\n    </testcase>\n";
}

}  // namespace

std::string xml_escaped(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::uint32_t code = 0;
    std::size_t length = utf8_sequence(text, code);
    if (length == 0 || !xml_char(code)) {
      out += kReplacement;
      // An ill-formed byte is replaced and skipped alone, so each stray byte gives one U+FFFD; a
      // well-formed sequence of a character XML forbids (U+0001, say) gives one U+FFFD for all its
      // bytes.
      text.remove_prefix(length ? length : 1);
      continue;
    }
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;  // a parser would make a bare CR a line feed
      case '"': out += attribute ? "&quot;" : "\""; break;
      // A parser makes these spaces in an attribute value unless they are references.
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      // Any other character is copied as its original bytes.
      default: out.append(text.data(), length);
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string junit_xml(const std::vector<CaseResult>& results, double seconds, const std::string& timestamp) {
  std::size_t failures = 0;
  for (const CaseResult& r : results) failures += !r.passed;
  // The same totals go on <testsuites> and on its one <testsuite>; errors and skipped are always
  // 0.
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + attribute("name", "qmhost test") +
                    counts(results.size(), failures, seconds) + ">\n  <testsuite" + attribute("name", "qmhost test") +
                    counts(results.size(), failures, seconds) + attribute("skipped", "0") +
                    attribute("timestamp", timestamp) + ">\n";
  for (const CaseResult& r : results) out += testcase(r);
  return out + "  </testsuite>\n</testsuites>\n";
}

void write_file_atomically(const std::string& path, const std::string& text) {
  fs::path target = fs::u8path(path);
  fs::path temporary = target;
  // The temporary lies beside the target, "report.xml.partial" for "report.xml", so the rename
  // stays within one folder.
  temporary += ".partial";
  // Removes the temporary and builds the error for the caller to throw.
  auto fail = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return std::runtime_error("cannot write " + path + ": " + why);
  };
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw fail("cannot create " + temporary.u8string());
    out << text;
    // Closing flushes the stream; a write that fails only then is caught by the check after it.
    out.close();
    if (!out) throw fail("writing " + temporary.u8string() + " failed");
  }
  std::error_code ec;
  // Only a complete file is renamed over the target.
  fs::rename(temporary, target, ec);
  if (ec) throw fail(ec.message());
}

}  // namespace qm::host
