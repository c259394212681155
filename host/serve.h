// The serve loop: waits for the library's requests in short slices (so that the end of Scilab, a
// time-out or a signal is noticed), answers each from the responder, and hands each request and
// its answer to the traffic's record and trace when asked for them (host/traffic.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "host/host_channel.h"
#include "host/leftover.h"
#include "host/responder.h"
#include "host/traffic.h"

namespace qm::host {

class Server {
 public:
  // record (one JSON object per line) and trace (a line per request for a person) may be null.
  Server(HostChannel& channel, Responder& responder, std::ostream* record, std::ostream* trace)
      : channel_(channel), responder_(responder) {
    if (record || trace) traffic_.emplace(record, trace);
  }

  // Serves until keep_going() turns false; it is asked at least once a slice of slice_ms (when a wait
  // for a request times out, or a slice after it was last asked) and during delays. A request that
  // is there when it turns false is still served (its delay, if any, cut short).
  // Throws std::runtime_error when waiting on the request event fails.
  void serve(const std::function<bool()>& keep_going, std::uint32_t slice_ms = 50);

  // Requests served, by code (0 for those that could not be decoded).
  const std::map<std::int32_t, int>& counts() const { return counts_; }

 private:
  void serve_one(const std::function<bool()>& keep_going, std::uint32_t slice_ms);
  void refuse(Mailbox mb, const std::string& error);  // a request that could not be decoded
  bool look_at(Mailbox mb);
  std::size_t write_answer(Mailbox mb, Answer& answer);

  HostChannel& channel_;
  Responder& responder_;
  std::optional<Traffic> traffic_;  // only when a record or a trace is asked for
  std::map<std::int32_t, int> counts_;
  std::int64_t seq_ = 0;
  Request request_;  // the request being served
  Leftover leftover_;
  bool leftover_seen_ = false;  // a request was longer than read: where requests end is not known
};

}  // namespace qm::host
