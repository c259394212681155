// One line of the traffic record, the one writer of its form: qmhost's --record and the gateway's
// record both write their lines through it, so the two agree byte for byte. The keys come in this
// order: seq, code, request, fields, bytes, then status and reply (status 0) or error.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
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

  // Writes the line and flushes it, so that a crash keeps every line written before. False when
  // the stream failed.
  bool write(std::ostream& out) const;

  std::int64_t seq() const { return seq_; }
  std::int32_t code() const { return code_; }
  const Json& json() const { return line_; }

 private:
  Json line_;
  std::int64_t seq_ = 0;
  std::int32_t code_ = 0;
};

// Opens a record file at a UTF-8 path, appended to or made empty. Lines end with LF on every
// platform. False with the reason when it cannot be opened for writing.
bool open_record(std::ofstream& out, const std::string& path, bool append, std::string& error);

}  // namespace qm::record
