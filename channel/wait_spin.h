// How a wait polls before it blocks, shared by both platform files. Waking a sleeping process
// costs more than a quick peer takes to answer, so a wait first polls for a short window, yielding
// every few polls so that a peer on the same core still runs. A poll can fail: the peer answers
// after the window, or a yield hands the core to a third process for a whole time slice, which
// costs a hundred times what a poll saves. So each failed poll doubles the number of waits of that
// event that block at once, and each poll that succeeds takes only one off: a slow peer or a busy
// machine soon costs neither CPU nor lost slices, and a peer that turned quick is polled again
// after a few thousand calls at most. The poll counts toward the time-out.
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

// Learns from a wait that polled: quick when the poll took the event inside the window, slow when
// the event came after it.
inline void polled(WaitHistory& h, bool quick) {
  if (!quick) h.back_off = static_cast<std::uint16_t>(std::min<int>(kLongestBackOff, std::max(1, 2 * h.back_off)));
  else if (h.back_off > 0) --h.back_off;
  h.skip = h.back_off;
}

}  // namespace qm::os::spin
