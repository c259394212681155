/*
 * Builds one record line as an ordered JSON object and writes it. request or undecoded starts a
 * line, and reply or error ends it, so the keys come out in the order these calls make them. reply
 * must follow a start, since it decodes by the code that start kept.
 */
#include "record/line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "channel/catalogue.h"
#include "channel/os.h"
#include "record/reply.h"
#include "record/request_json.h"

namespace qm::record {

namespace {

// Bytes of an undecodable request kept in the record.
constexpr std::size_t kUndecodedBytes = 256;

// Assigning a fresh object drops every key of the line before, so each line starts again at seq.
void begin(Json& line, std::int64_t seq, std::int32_t code) {
  line = Json::object();
  line["seq"] = seq;
  line["code"] = code;
  line["request"] = request_name(code);
}

}  // namespace

void Line::request(std::int64_t seq, const Request& request, Mailbox mb) {
  seq_ = seq;
  code_ = request.code;
  begin(line_, seq, request.code);
  line_["fields"] = fields_json(request);
  line_["bytes"] = hex(mb.base, request.length);
}

void Line::undecoded(std::int64_t seq, std::int32_t code, Mailbox mb) {
  seq_ = seq;
  code_ = code;
  begin(line_, seq, code);
  // At most kUndecodedBytes: a smaller mailbox is written whole.
  line_["bytes"] = hex(mb.base, std::min(mb.size, kUndecodedBytes));
}

void Line::reply(Mailbox mb, std::int32_t n) {
  line_["status"] = 0;
  line_["reply"] = decode_reply(mb, code_, n);
}

void Line::error(Json status, std::string text) {
  line_["status"] = std::move(status);
  line_["error"] = std::move(text);
}

std::string Line::text() const { return dump(line_) + '\n'; }

bool Line::write(std::FILE* file) const {
  const std::string line = text();
  return std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fflush(file) == 0;
}

std::FILE* open_record(const std::string& path, std::string& error) {
  // errno is cleared first so that a failure that leaves it unset gets the fixed text, not a stale
  // reason.
  errno = 0;
  std::FILE* file = os::open_file(path, "ab");
  if (!file) error = errno ? std::strerror(errno) : "cannot be opened for writing";
  return file;
}

}  // namespace qm::record
