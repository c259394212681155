// How a wait polls before it blocks, shared by both platform files. Waking a sleeping process
// costs more than a quick peer takes to answer, so a wait first polls for a short window, yielding
// every few polls so that a peer on the same core still runs. A poll can fail: the peer answers
// after the window, or a yield hands the core to a third process for a whole time slice, which
// costs a hundred times what a poll saves. So a failed poll makes the next waits of that event
// block at once: twice as many as after the previous failure, and at least as many as the windows
// the failed poll lasted; each poll that succeeds takes only one off. A slow peer or a busy machine
// soon costs neither CPU nor lost slices, and a peer that turned quick is polled again after a few
// ten thousand calls at most. The poll counts toward the time-out.
#pragma once

#include <algorithm>
#include <cstdint>

#include "channel/os.h"

// The bench builds a blocking channel with a window of 0, to measure what the poll costs.
#ifndef QM_SPIN_WINDOW_US
#define QM_SPIN_WINDOW_US 50
#endif

namespace qm::os::spin {

constexpr std::int64_t kWindowNs = QM_SPIN_WINDOW_US * 1000LL;
constexpr int kPollsPerYield = 16;
constexpr std::uint16_t kLongestBackOff = 256;

// Whether this wait polls; a wait that does not counts down the back-off.
inline bool should_poll(WaitHistory& h) {
  if (kWindowNs == 0) return false;
  if (h.skip == 0) return true;
  --h.skip;
  return false;
}

// Learns from a wait that polled: quick when the poll took the event inside the window; otherwise
// the event came later, and the poll lasted polled_ns.
inline void polled(WaitHistory& h, bool quick, std::int64_t polled_ns = 0) {
  if (quick) {
    if (h.back_off > 0) --h.back_off;
  } else {
    std::int64_t waits = std::max<std::int64_t>({1, 2 * h.back_off, polled_ns / std::max<std::int64_t>(kWindowNs, 1)});
    h.back_off = static_cast<std::uint16_t>(std::min<std::int64_t>(kLongestBackOff, waits));
  }
  h.skip = h.back_off;
}

// The whole wait, once for both platforms: `now` reads a monotonic clock in ns, `poll(end)` polls
// until end and says whether it took the event, `block(deadline)` blocks until the deadline.
template <class Now, class Poll, class Block>
Wait wait(WaitHistory& history, std::uint32_t timeout_ms, Now now, Poll poll, Block block) {
  const std::int64_t start = now();
  const std::int64_t deadline = start + static_cast<std::int64_t>(timeout_ms) * 1000000;
  if (!should_poll(history)) return block(deadline);
  if (poll(std::min(start + kWindowNs, deadline))) {
    polled(history, true);
    return Wait::signalled;
  }
  const std::int64_t polled_ns = now() - start;
  Wait result = block(deadline);
  // A time-out tells nothing of how fast the peer answers (a host idles between requests).
  if (result != Wait::timed_out) polled(history, false, polled_ns);
  return result;
}

}  // namespace qm::os::spin
