// The seam's wait: a set that lands while the wait polls, one that lands after it blocked, the
// time-out, and an event that learns to block against a slow peer and to poll again for a quick one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "channel/os.h"
#include "channel/wait_spin.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

struct Pair {
  std::string name = qm::os::unique_channel_name();
  qm::os::Event host = qm::os::create_event(name);
  qm::os::Event library = qm::os::open_event(name);
  ~Pair() { qm::os::remove_event_name(name); }
};

// Busy-waits, so that the set lands inside a poll window and not after a sleep's slack.
void spin_for(microseconds d) {
  for (auto end = Clock::now() + d; Clock::now() < end;) {
  }
}

// Makes the event's next wait poll (a run of waits that found the event set) or block (a run of
// waits that timed out).
void teach(qm::os::Event& event, bool quick) {
  for (int i = 0; i < 40; ++i) {
    if (quick) {
      ASSERT_TRUE(qm::os::set_event(event));
    }
    ASSERT_EQ(qm::os::wait_event(event, quick ? 1000 : 1), quick ? qm::os::Wait::signalled : qm::os::Wait::timed_out);
  }
  ASSERT_EQ(qm::os::spin::worth_polling(qm::os::Access::recent_wait_ns(event)), quick);
}

TEST(Wait, ASetIsTakenOnceWhetherItLandsWhileTheWaitPollsOrAfterItBlocked) {
  struct Case {
    const char* what;
    bool polling;
    microseconds delay;
  } cases[] = {
      {"set before the wait, polling", true, microseconds(-1)},
      {"set during the poll window", true, microseconds(5)},
      {"set after the poll window", true, microseconds(5000)},
      {"set before the wait, blocking", false, microseconds(-1)},
      {"set while blocked", false, microseconds(5)},
      {"set late while blocked", false, microseconds(5000)},
  };
  for (const Case& c : cases) {
    Pair p;
    ASSERT_TRUE(p.host && p.library);
    teach(p.library, c.polling);
    std::thread setter;
    if (c.delay.count() < 0) {
      ASSERT_TRUE(qm::os::set_event(p.host));
      ASSERT_TRUE(qm::os::set_event(p.host));  // a second set of a set event is no second signal
    } else {
      setter = std::thread([&] {
        spin_for(c.delay);
        qm::os::set_event(p.host);
      });
    }
    EXPECT_EQ(qm::os::wait_event(p.library, 5000), qm::os::Wait::signalled) << c.what;
    if (setter.joinable()) setter.join();
    // Taken by the wait: nothing is left for the next one, whichever way it waits.
    EXPECT_EQ(qm::os::wait_event(p.library, 0), qm::os::Wait::timed_out) << c.what;
    EXPECT_EQ(qm::os::wait_event(p.library, 20), qm::os::Wait::timed_out) << c.what;
  }
}

TEST(Wait, TimeOutIsHonouredAndTheWaitGoesOnWorkingAfterIt) {
  for (bool polling : {true, false}) {
    Pair p;
    teach(p.library, polling);
    auto start = Clock::now();
    EXPECT_EQ(qm::os::wait_event(p.library, 30), qm::os::Wait::timed_out);
    // The poll is part of the time-out, never added to it or cutting it short.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(qm::os::wait_event(p.library, 0), qm::os::Wait::timed_out);
    ASSERT_TRUE(qm::os::set_event(p.host));
    EXPECT_EQ(qm::os::wait_event(p.library, 0), qm::os::Wait::signalled) << "a zero time-out still polls once";
  }
}

TEST(Wait, AnEventLearnsToBlockForASlowPeerAndToPollForAQuickOne) {
  Pair p;
  teach(p.library, true);
  teach(p.library, false);
  teach(p.library, true);
  // One long stall among quick answers does not stop the polling.
  EXPECT_EQ(qm::os::wait_event(p.library, 5), qm::os::Wait::timed_out);
  EXPECT_TRUE(qm::os::spin::worth_polling(qm::os::Access::recent_wait_ns(p.library)));
  // The state moves with the owner.
  qm::os::Event moved = std::move(p.library);
  teach(moved, false);
  qm::os::Event again = std::move(moved);
  EXPECT_FALSE(qm::os::spin::worth_polling(qm::os::Access::recent_wait_ns(again)));
}

}  // namespace
