// The call transaction against a host thread, with a short time-out and a scripted prompt.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <semaphore.h>
#include <thread>

#include "bytes.h"
#include "channel/catalogue.h"
#include "channel/channel.h"
#include "host/host_channel.h"
#include "temp_dir.h"

using namespace qmtest;

namespace {

// The prompt's script: the answers to give in order, and an action run while the "box is open".
struct Prompt {
  std::vector<bool> answers;
  std::function<void()> while_open;
  std::atomic<int> asked{0};
  std::string text, caption;
};
Prompt* prompt = nullptr;

// A wait meant to time out, and one meant to be answered however busy the machine is.
constexpr std::uint32_t kTimesOut = 50;
constexpr std::uint32_t kAnswered = 60000;

// The answers given, then Retry for as long as a slow peer may take on a busy machine (1200 waits
// of kTimesOut are a minute).
std::vector<bool> then_retry(std::vector<bool> answers) {
  answers.insert(answers.end(), 1200, true);
  return answers;
}

// Waits until done() holds, for a minute at most; whether it holds.
bool wait_until(const std::function<bool()>& done) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
       !done() && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return done();
}

bool scripted_retry(const char* text, const char* caption) {
  prompt->text = text;
  prompt->caption = caption;
  if (prompt->while_open) prompt->while_open();
  int turn = prompt->asked;
  bool retry = turn < static_cast<int>(prompt->answers.size()) && prompt->answers[turn];
  ++prompt->asked;
  return retry;
}

class Transaction : public ::testing::Test {
 protected:
  Transaction() : host(dir.path(), 4096) {
    qm::set_up(ch, host.id_path().c_str());
    prompt = &script;
  }
  ~Transaction() override {
    if (server.joinable()) server.join();
    prompt = nullptr;
  }

  void put_reply(const Bytes& reply) { std::memcpy(host.mailbox().base, reply.data(), reply.size()); }
  // The host answers the next request with these bytes.
  void serve(Bytes reply) {
    server = std::thread([this, reply] {
      ASSERT_EQ(host.wait_request(kAnswered), qm::os::Wait::signalled);
      put_reply(reply);
      host.send_reply();
    });
  }
  bool call(std::uint32_t wait_ms = kAnswered) { return qm::call(ch, qm::Waiting{wait_ms, scripted_retry}); }

  TempDir dir;
  qm::host::HostChannel host;
  qm::Channel ch;
  Prompt script;
  std::thread server;
};

TEST_F(Transaction, StatusDecidesSuccessAndTheHostTextIsTakenWhole) {
  struct Case {
    Bytes reply;
    bool ok;
    std::string error;
  } cases[] = {
      {Build().i32(0).text("payload"), true, ""},
      {Build().i32(1).text("no value for feed 1"), false, "no value for feed 1"},
      {Build().i32(-1).text("negative status fails too"), false, "negative status fails too"},
      {Build().i32(3).text(""), false, ""},
      {Build().i32(2).text(std::string(3000, 'x')), false, std::string(3000, 'x')},
  };
  for (const Case& c : cases) {
    ch.call_error = "previous";
    ASSERT_TRUE(qm::request::unit_operation_name(ch.mailbox()));
    serve(c.reply);
    EXPECT_EQ(call(), c.ok);
    server.join();
    if (!c.ok) {
      EXPECT_EQ(ch.call_error, c.error);
    }
    EXPECT_EQ(script.asked, 0);
  }
}

TEST_F(Transaction, HostTextWithoutZeroByteStopsAtTheMailboxEnd) {
  Bytes reply = Build().i32(1).append(Bytes(4092, 'e'));
  serve(reply);
  EXPECT_FALSE(call());
  EXPECT_EQ(ch.call_error, std::string(4092, 'e'));
}

TEST_F(Transaction, TimeOutThenRetryWaitsAgainAndTakesTheReply) {
  script.answers = then_retry({});
  server = std::thread([this] {
    ASSERT_EQ(host.wait_request(kAnswered), qm::os::Wait::signalled);
    ASSERT_TRUE(wait_until([this] { return script.asked >= 3; }));
    put_reply(Build().i32(0).i32(7));
    host.send_reply();
    // The request event was set once for the whole transaction, whatever the retries.
    EXPECT_EQ(host.wait_request(100), qm::os::Wait::timed_out);
  });
  EXPECT_TRUE(call(kTimesOut));
  EXPECT_GE(script.asked, 3);
  EXPECT_EQ(script.text, "Cape-Open interface is not responding.");
  EXPECT_EQ(script.caption, "Quillmere:");
}

TEST_F(Transaction, CancelFailsWithTheCancelMessage) {
  script.answers = {false};
  put_reply(Build().i32(0).i32(0));  // never signalled: must not be read as a reply
  server = std::thread([this] { ASSERT_EQ(host.wait_request(kAnswered), qm::os::Wait::signalled); });
  EXPECT_FALSE(call(kTimesOut));
  EXPECT_EQ(script.asked, 1);
  EXPECT_EQ(ch.call_error, "Function call canceled on time-out");
}

TEST_F(Transaction, ReplyArrivingWhileThePromptIsOpenIsTakenOnRetry) {
  script.answers = {true};
  script.while_open = [this] {
    put_reply(Build().i32(0).i32(1));
    host.send_reply();
  };
  server = std::thread([this] { ASSERT_EQ(host.wait_request(kAnswered), qm::os::Wait::signalled); });
  EXPECT_TRUE(call(kTimesOut));
  EXPECT_EQ(script.asked, 1);
}

// ---------------------------------------------------------------------------------------------
// A call that ends before it signals the host takes its request back: the mailbox is as the call
// found it (the host's last reply), whatever was written. A request once signalled is the host's.

Bytes whole(qm::Mailbox mb) { return Bytes(mb.base, mb.base + mb.size); }

TEST_F(Transaction, ARequestNotSentIsTakenBackWhole) {
  using Write = std::function<bool(qm::Mailbox)>;
  const Write shorter = [](qm::Mailbox mb) { return qm::request::number_of_feeds(mb); };
  const Write longer = [](qm::Mailbox mb) { return qm::request::report(mb, std::string(300, 'r')); };
  const Write too_large = [](qm::Mailbox mb) { return qm::request::report(mb, std::string(5000, 'r')); };
  struct Case {
    const char* what;
    std::vector<Write> writes;
    bool written;
  } cases[] = {
      {"one shorter than the reply", {shorter}, true},
      {"one longer than the reply", {longer}, true},
      {"a longer one after a shorter", {shorter, longer}, true},
      {"a shorter one after a longer", {longer, shorter}, true},
      {"one too large for the mailbox, refused", {too_large}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_reply(Build().i32(0).text(std::string(100, 'u')));
    const Bytes before = whole(ch.mailbox());
    for (const Write& write : c.writes) EXPECT_EQ(write(ch.mailbox()), c.written);
    EXPECT_EQ(whole(ch.mailbox()) != before, c.written);
    qm::withdraw(ch);
    EXPECT_EQ(whole(ch.mailbox()), before);
  }
}

TEST_F(Transaction, ARequestSignalledIsTheHostsAndIsNotTakenBack) {
  struct Case {
    const char* what;
    bool answered;
  } cases[] = {{"answered", true}, {"its wait cancelled", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script.answers = {false};
    put_reply(Build().i32(0).text("before"));
    ASSERT_TRUE(qm::request::report(ch.mailbox(), std::string(300, 'r')));
    if (c.answered) {
      serve(Build().i32(0).text("after"));
    } else {
      server = std::thread([this] { ASSERT_EQ(host.wait_request(5000), qm::os::Wait::signalled); });
    }
    // Unanswered, the wait times out at once and the scripted prompt cancels it.
    EXPECT_EQ(call(c.answered ? kAnswered : kTimesOut), c.answered);
    server.join();
    const Bytes signalled = whole(ch.mailbox());
    qm::withdraw(ch);
    EXPECT_EQ(whole(ch.mailbox()), signalled);
    ch.reply_owed = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Late, stray and doubled replies: each call gets the reply to its own request, and the host sees
// requests and replies strictly alternate.

// A host that serves every request in turn, as the real one does and knowing nothing of a Cancel:
// unit-of-measure request "x" gets "unit of x", after hold(i) returns for the i-th request.
class InTurn : public Transaction {
 protected:
  void serve_in_turn(int count, std::function<void(int)> hold = nullptr) {
    server = std::thread([this, count, hold] {
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(host.wait_request(kAnswered), qm::os::Wait::signalled) << "request " << i;
        qm::Reader r(host.mailbox().base, host.mailbox().size, 0);
        std::int32_t code = 0;
        std::string_view property;
        ASSERT_TRUE(r.i32(code) && r.text(property));
        std::string seen = code == qm::kUnitOfMeasure ? std::string(property) : "code " + std::to_string(code);
        if (hold) hold(i);
        put_reply(Build().i32(0).text("unit of " + seen));
        host.send_reply();
        std::lock_guard<std::mutex> lock(mutex);
        served.push_back(seen);
      }
    });
  }
  std::size_t served_count() {
    std::lock_guard<std::mutex> lock(mutex);
    return served.size();
  }
  // One whole call as a gateway makes it: settle, write, transact, read. The result is the unit,
  // or the error text.
  std::string exchange(const std::string& property, std::uint32_t wait_ms = kAnswered) {
    qm::Waiting waiting{wait_ms, scripted_retry};
    if (!qm::settle(ch, waiting)) return "error: " + ch.call_error;
    if (!qm::request::unit_of_measure(ch.mailbox(), property)) return "error: too large";
    if (!qm::call(ch, waiting)) return "error: " + ch.call_error;
    std::string_view unit;
    if (qm::reply::text(ch.mailbox(), unit) != qm::Parse::ok) return "error: malformed";
    return std::string(unit);
  }

  std::mutex mutex;
  std::vector<std::string> served;
};

const std::string kCancelled = "error: Function call canceled on time-out";

TEST_F(InTurn, ALateReplyAfterCancelIsWaitedForAndDroppedBeforeTheNextRequestIsWritten) {
  // The first wait is cancelled; the late reply then comes while the next call waits for it (its
  // prompts are answered Retry).
  script.answers = then_retry({false});
  // The reply to "a" goes once the next call has waited for it in vain (its first prompt).
  serve_in_turn(2, [this](int i) {
    if (i == 0) ASSERT_TRUE(wait_until([this] { return script.asked >= 2; }));
  });
  EXPECT_EQ(exchange("a", kTimesOut), kCancelled);
  EXPECT_TRUE(ch.reply_owed);
  EXPECT_EQ(exchange("b", kTimesOut), "unit of b");
  EXPECT_FALSE(ch.reply_owed);
  server.join();
  EXPECT_EQ(served, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(host.wait_request(0), qm::os::Wait::timed_out);  // nothing else reached the host
}

TEST_F(InTurn, ACancelWhileWaitingForTheOwedReplyWritesNothingAndTheReplyStaysOwed) {
  script.answers = then_retry({false, false});
  std::atomic<bool> late{false};
  serve_in_turn(2, [&late](int i) {
    if (i == 0) ASSERT_TRUE(wait_until([&late] { return late.load(); }));
  });
  EXPECT_EQ(exchange("a", kTimesOut), kCancelled);
  const qm::Mailbox mb = ch.mailbox();
  const Bytes before(mb.base, mb.base + mb.size);
  // The second Cancel comes while the first request's reply is still owed.
  EXPECT_EQ(exchange("b", kTimesOut), kCancelled);
  EXPECT_EQ(script.asked, 2);
  EXPECT_TRUE(ch.reply_owed);
  EXPECT_EQ(Bytes(mb.base, mb.base + mb.size), before);  // "b" was never written
  // The owed reply comes now; the third call drops it and gets its own.
  late = true;
  EXPECT_EQ(exchange("c"), "unit of c");
  server.join();
  EXPECT_EQ(served, (std::vector<std::string>{"a", "c"}));
}

TEST_F(InTurn, AnOwedReplyAlreadyThereIsDroppedWithoutWaiting) {
  script.answers = {false};
  serve_in_turn(2, [this](int i) {
    if (i == 0) ASSERT_TRUE(wait_until([this] { return script.asked >= 1; }));
  });
  EXPECT_EQ(exchange("a", kTimesOut), kCancelled);
  ASSERT_TRUE(wait_until([this] { return served_count() == 1; }));
  EXPECT_EQ(exchange("b"), "unit of b");
  EXPECT_EQ(script.asked, 1);  // no prompt: the reply was there
  server.join();
  EXPECT_EQ(served, (std::vector<std::string>{"a", "b"}));
}

TEST_F(InTurn, StrayAndDoubledReplySignalsAreClearedBeforeEachRequest) {
  // Posts of "_out" that no request is owed, made between calls: once, as a host posting without
  // a request does; twice on the raw semaphore, as a host posting a reply twice does.
  auto post_once = [this] { host.send_reply(); };
  auto post_twice = [this] {
    sem_t* sem = static_cast<sem_t*>(qm::os::Access::native(ch.reply));
    sem_post(sem);
    sem_post(sem);
  };
  struct Case {
    const char* what;
    std::function<void()> stray;
  } cases[] = {{"one stray post", post_once}, {"two posts at once", post_twice}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    served.clear();
    put_reply(Build().i32(0).text("junk"));
    serve_in_turn(4);
    for (const char* property : {"a", "b", "c", "d"}) {
      c.stray();
      EXPECT_EQ(exchange(property), std::string("unit of ") + property);
    }
    server.join();
    EXPECT_EQ(served, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(script.asked, 0);
    c.stray();  // left behind by the last call: the next case's first call must not take it
  }
}

TEST_F(Transaction, SettingASetEventTwiceLeavesItSetOnce) {
  ASSERT_TRUE(qm::os::set_event(ch.request));
  ASSERT_TRUE(qm::os::set_event(ch.request));
  EXPECT_EQ(host.wait_request(0), qm::os::Wait::signalled);
  EXPECT_EQ(host.wait_request(0), qm::os::Wait::timed_out);
}

}  // namespace
