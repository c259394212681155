// What qmhost writes of the traffic while it serves: the record (one JSON line per request, in the
// form that the gateways' record shares, record/line.h) and the trace (a line per request for a
// person). The serve loop holds one only when asked for either, so without them serving a request
// does no record work at all.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "channel/mailbox.h"
#include "host/case_answers.h"
#include "record/line.h"

namespace qm::host {

class Traffic {
 public:
  // record and trace may each be null.
  Traffic(std::ostream* record, std::ostream* trace) : record_(record), trace_(trace) {}

  // A decoded request, while it still lies in the mailbox (a report's lines read).
  void request(std::int64_t seq, const Request& request, Mailbox mb);
  // The answer now lying in the mailbox, before the reply is signalled: the record's line
  // ends with it (so that a script reading the record after its call finds it) and the trace
  // says it.
  void answered(Mailbox mb, std::int32_t n, const Answer& answer);
  // The run ended before the request was answered.
  void unanswered();
  // A request that could not be decoded, before the error reply overwrites it.
  void refused(std::int64_t seq, std::int32_t code, Mailbox mb, const std::string& error);

 private:
  void write();

  std::ostream* record_;
  std::ostream* trace_;
  record::Line line_;
};

}  // namespace qm::host
