/*
 * Fills one record line per request in two steps: request stores the request, then answered,
 * unanswered or refused adds its ending and writes the line to the record, and answered and
 * refused also write a trace line when a trace is kept.
 */
#include "host/traffic.h"

#include "channel/catalogue.h"
#include "host/format.h"

namespace qm::host {

void Traffic::request(std::int64_t seq, const Request& request, Mailbox mb) { line_.request(seq, request, mb); }

void Traffic::answered(Mailbox mb, std::int32_t n, const Answer& answer) {
  // The trace below reads the fields and the reply back from this line, so it is filled first.
  if (answer.status == 0) line_.reply(mb, n);
  else line_.error(answer.status, answer.text);
  write();
  if (!trace_) return;
  const Json& line = line_.json();
  *trace_ << "qmhost: #" << line_.seq() << " " << request_name(line_.code()) << " " << dump(line["fields"]) << " -> ";
  if (answer.status == 0) *trace_ << dump(line["reply"]) << std::endl;
  else *trace_ << "status " << answer.status << ": " << answer.text << std::endl;
}

void Traffic::unanswered() {
  // A null status marks a request that got no reply at all.
  line_.error(nullptr, "not answered: the run ended during the delay");
  write();
}

void Traffic::refused(std::int64_t seq, std::int32_t code, Mailbox mb, const std::string& error) {
  line_.undecoded(seq, code, mb);
  line_.error(1, error);
  write();
  if (trace_) *trace_ << "qmhost: #" << seq << " " << error << std::endl;
}

// Flushed at once, as the gateway's record is: a script reading the record after its call finds it.
void Traffic::write() {
  if (record_) *record_ << line_.text() << std::flush;
}

}  // namespace qm::host
