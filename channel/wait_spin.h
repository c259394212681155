// How a wait polls before it blocks, shared by both platform files. Waking a sleeping process
// costs more than a quick peer takes to answer, so a wait first polls for a short window, yielding
// every few polls so that a peer on the same core still runs; an event whose recent waits outlasted
// the window blocks at once, so that a slow peer costs no CPU. The poll counts toward the time-out.
#pragma once

#include <cstdint>

// The bench builds a blocking channel with a window of 0, to measure what the poll costs.
#ifndef QM_SPIN_WINDOW_US
#define QM_SPIN_WINDOW_US 50
#endif

namespace qm::os::spin {

constexpr std::int64_t kWindowNs = QM_SPIN_WINDOW_US * 1000LL;
constexpr int kPollsPerYield = 16;
// A longer wait counts as this long, so that one stall does not stop the polling for long.
constexpr std::int64_t kLongestCountedNs = 4 * kWindowNs;

// recent_ns: a decaying mean of the event's wait lengths, kept in its owner.
inline bool worth_polling(std::uint32_t recent_ns) { return recent_ns < kWindowNs; }

inline void learn(std::uint32_t& recent_ns, std::int64_t waited_ns) {
  if (waited_ns > kLongestCountedNs) waited_ns = kLongestCountedNs;
  if (waited_ns < 0) waited_ns = 0;
  recent_ns = static_cast<std::uint32_t>((7 * static_cast<std::int64_t>(recent_ns) + waited_ns) / 8);
}

}  // namespace qm::os::spin
