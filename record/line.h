// One line of the traffic record, the one writer of its form: qmhost's --record and the gateway's
// record both write their lines through it, so the two agree byte for byte. The keys come in this
// order: seq, code, request, fields, bytes, then status and reply (status 0) or error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "channel/mailbox.h"
#include "record/json.h"
#include "record/request.h"

namespace qm::record {

class Line {
 public:
  // Starts the line of a decoded request, while the request still lies in the mailbox (a report's
  // lines read).
  void request(std::int64_t seq, const Request& request, Mailbox mb);
  // Starts the line of a request that could not be decoded: its code and the mailbox's first bytes.
  void undecoded(std::int64_t seq, std::int32_t code, Mailbox mb);
  // Ends it with status 0 and the reply lying in the mailbox, read for compound count n.
  void reply(Mailbox mb, std::int32_t n);
  // Ends it with a failure: the status (null for a request never answered) and the text.
  void error(Json status, std::string text);

  // The line as it is written, its LF included. Whoever writes it flushes it at once, so that a
  // crash keeps every line written before.
  std::string text() const;
  // Writes the text into a record file and flushes it; false when that failed.
  bool write(std::FILE* file) const;

  std::int64_t seq() const { return seq_; }
  std::int32_t code() const { return code_; }
  const Json& json() const { return line_; }

 private:
  Json line_;
  std::int64_t seq_ = 0;
  std::int32_t code_ = 0;
};

// Opens a record file at a UTF-8 path to append to, in binary (lines end with LF on every
// platform); null with the reason when it cannot be opened for writing. The C runtime's files keep
// the gateways free of the standard library's file streams.
std::FILE* open_record(const std::string& path, std::string& error);

}  // namespace qm::record
