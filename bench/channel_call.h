// The call the channel benchmarks time, both ends of it: a temperature-dependent property of
// kCompounds compounds, its reply decoded.
#pragma once

#include <cstdint>

#include "channel/catalogue.h"
#include "channel/channel.h"

namespace bench {

constexpr std::int32_t kCompounds = 10;

inline bool never_retry(const char*, const char*) { return false; }

// The library's end: the request, the wait for the reply, the reply's values.
inline bool library_call(qm::Channel& ch, double temperature) {
  qm::Reals values;
  return qm::request::t_dependent_property(ch.mailbox(), "vapourPressure", temperature) &&
         qm::call(ch, qm::Waiting{10000, never_retry}) &&
         qm::reply::reals(ch.mailbox(), kCompounds, values) == qm::Parse::ok;
}

// The host's end once the request is in: the reply, written in place.
inline void write_reply(qm::Mailbox mb) {
  qm::Writer w(mb.base, mb.size);
  w.i32(0);
  for (int c = 0; c < kCompounds; ++c) w.real(1000.0 + c);
}

}  // namespace bench
