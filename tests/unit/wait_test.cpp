// The seam's wait: a set that lands while the wait polls, one that lands after it blocked, the
// time-out, and an event that backs off from polling a slow peer and polls again for a quick one.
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

// Runs waits that find the event set at once (quick), or that are answered only after the poll
// window (slow); then the next wait of the event polls (quick) or blocks at once (slow). A slow
// round can end just as its back-off has run out (on a busy machine a late set sometimes still
// lands inside a poll window, which shifts where the rounds end): then it goes on until a poll
// fails again, a few rounds at most.
void teach(qm::os::Event& event, qm::os::Event& setter_end, bool quick) {
  const qm::os::WaitHistory& history = qm::os::Access::history(event);
  const int rounds = quick ? 40000 : 3000;
  for (int i = 0; i < rounds || (!quick && history.skip == 0 && i < rounds + 100); ++i) {
    if (quick) {
      ASSERT_TRUE(qm::os::set_event(setter_end));
      ASSERT_EQ(qm::os::wait_event(event, 0), qm::os::Wait::signalled);
    } else if (history.skip > 0) {
      ASSERT_EQ(qm::os::wait_event(event, 0), qm::os::Wait::timed_out);  // blocks at once
    } else {
      std::thread late([&] {
        spin_for(microseconds(300));
        qm::os::set_event(setter_end);
      });
      ASSERT_EQ(qm::os::wait_event(event, 5000), qm::os::Wait::signalled);
      late.join();
    }
  }
  ASSERT_EQ(history.skip == 0, quick);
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
    teach(p.library, p.host, c.polling);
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
    teach(p.library, p.host, polling);
    auto start = Clock::now();
    EXPECT_EQ(qm::os::wait_event(p.library, 30), qm::os::Wait::timed_out);
    // The poll is part of the time-out, never added to it or cutting it short.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(qm::os::wait_event(p.library, 0), qm::os::Wait::timed_out);
    ASSERT_TRUE(qm::os::set_event(p.host));
    EXPECT_EQ(qm::os::wait_event(p.library, 0), qm::os::Wait::signalled) << "a zero time-out still polls once";
  }
}

TEST(Wait, AnEventBacksOffFromPollingAPeerThatAnswersLateAndComesBack) {
  Pair p;
  const qm::os::WaitHistory& history = qm::os::Access::history(p.library);
  teach(p.library, p.host, false);
  EXPECT_EQ(history.back_off, qm::os::spin::kLongestBackOff) << "the back-off is bounded";
  teach(p.library, p.host, true);
  EXPECT_EQ(history.back_off, 0) << "polling resumes for a peer that answers quickly again";
  // Time-outs (a host idling between requests) leave the next wait polling.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(qm::os::wait_event(p.library, 1), qm::os::Wait::timed_out);
  EXPECT_EQ(history.skip, 0);
  // The history moves with the owner.
  teach(p.library, p.host, false);
  qm::os::Event moved = std::move(p.library);
  EXPECT_EQ(qm::os::Access::history(moved).back_off, qm::os::spin::kLongestBackOff);
}

}  // namespace
