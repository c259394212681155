/*
 * Turns each failure of the steps every function shares into a Scilab error plus false, so a
 * function body can chain them with || and return at the first false with nothing left to report.
 * host_ready checks the initialisation error, then the compound count, then settles the channel,
 * in that order.
 */
#include "gateway6/call.h"

#include "messages.h"

namespace qm::gw {

bool api_failed(SciErr err) {
  if (!err.iErr) return false;
  printError(&err, 0);
  return true;
}

bool host_ready(const Call& c, bool per_compound) {
  Channel& ch = channel();
  if (!ch.init_error.empty()) {
    Scierror(999, "%s: %s\n", c.name, ch.init_error.c_str());
    return false;
  }
  if (!compounds_known(c, per_compound)) return false;
  if (settle(ch)) return true;
  Scierror(999, "%s\n", ch.call_error.c_str());
  return false;
}

bool compounds_known(const Call& c, bool per_compound) {
  // A request without a per-compound block passes even while the count is still 0.
  if (!per_compound || compounds() != 0) return true;
  Scierror(999, messages::kCompoundsUnset, c.name);
  return false;
}

bool transact(const Call& c, bool fits) {
  if (!fits) {
    too_large(c);
    return false;
  }
  Channel& ch = channel();
  if (call(ch)) return true;
  Scierror(999, "%s\n", ch.call_error.c_str());
  return false;
}

bool parsed(const Call& c, Parse result) {
  if (result == Parse::ok) return true;
  internal_error(c);
  return false;
}

void too_large(const Call& c) { Scierror(999, messages::kTooLarge, c.name); }

void internal_error(const Call& c) { Scierror(999, messages::kInvalidReply, c.name); }

}  // namespace qm::gw
