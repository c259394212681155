// One call of a registered function: the name Scilab called it by and its API context, and the
// steps every function shares once its arguments are read: the transaction and the reply check.
#pragma once

#include <cstddef>
#include <cstdint>

#include "channel/catalogue.h"
#include "channel/channel.h"
#include "gateway6/scilab_api.h"
#include "gateway6/state.h"

namespace qm::gw {

struct Call {
  char* name;
  void* ctx;
  mutable std::size_t texts_taken = 0;  // text buffers (state().text) handed to string arguments
};

// Prints an error returned by Scilab's API; true when there was one.
bool api_failed(SciErr err);

// The mailbox and the compound count, as the catalogue takes them.
inline Mailbox mailbox() { return channel().mailbox(); }
inline std::int32_t compounds() { return state().compound_count; }

// Before a function that talks to the host reads its arguments: the channel must be usable (else
// its initialisation error is reported), the compound count set when the request carries a
// per-compound block (per_compound), and the channel settled (a reply still owed to a cancelled
// request is waited for and dropped; a Cancel there is reported and nothing is written).
bool host_ready(const Call& c, bool per_compound);

// "%s: the number of compounds is not set; call qmInit first\n" for a per-compound block while the
// compound count is 0: qmInit has not run, and no block can be sized.
bool compounds_known(const Call& c, bool per_compound);

// Runs the transaction for a request the catalogue has just laid out (fits is the writer's
// result). A request that does not fit is refused before anything is signalled.
bool transact(const Call& c, bool fits);

// "%s: arguments too large for the unit operation's mailbox\n": nothing was written or sent.
void too_large(const Call& c);

// Accepts a parsed reply; a reply outside its tables or leading outside the mailbox is refused.
bool parsed(const Call& c, Parse result);

// "%s: internal error\n": a reply the gateway cannot turn into results.
void internal_error(const Call& c);

}  // namespace qm::gw
