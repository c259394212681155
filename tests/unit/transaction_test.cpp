// The call transaction against a host thread, with a short time-out and a scripted prompt.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
      ASSERT_EQ(host.wait_request(5000), qm::os::Wait::signalled);
      put_reply(reply);
      host.send_reply();
    });
  }
  bool call() { return qm::call(ch, qm::Waiting{50, scripted_retry}); }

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
      {cat({i32(0), str("payload")}), true, ""},
      {cat({i32(1), str("no value for feed 1")}), false, "no value for feed 1"},
      {cat({i32(-1), str("negative status fails too")}), false, "negative status fails too"},
      {cat({i32(3), str("")}), false, ""},
      {cat({i32(2), str(std::string(3000, 'x'))}), false, std::string(3000, 'x')},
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
  Bytes reply = cat({i32(1), Bytes(4092, 'e')});
  serve(reply);
  EXPECT_FALSE(call());
  EXPECT_EQ(ch.call_error, std::string(4092, 'e'));
}

TEST_F(Transaction, TimeOutThenRetryWaitsAgainAndTakesTheReply) {
  script.answers = {true, true, true};
  server = std::thread([this] {
    ASSERT_EQ(host.wait_request(5000), qm::os::Wait::signalled);
    while (script.asked < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    put_reply(cat({i32(0), i32(7)}));
    host.send_reply();
    // The request event was set once for the whole transaction, whatever the retries.
    EXPECT_EQ(host.wait_request(100), qm::os::Wait::timed_out);
  });
  EXPECT_TRUE(call());
  EXPECT_GE(script.asked, 3);
  EXPECT_EQ(script.text, "Cape-Open interface is not responding.");
  EXPECT_EQ(script.caption, "Quillmere:");
}

TEST_F(Transaction, CancelFailsWithTheCancelMessage) {
  script.answers = {false};
  put_reply(cat({i32(0), i32(0)}));  // never signalled: must not be read as a reply
  server = std::thread([this] { ASSERT_EQ(host.wait_request(5000), qm::os::Wait::signalled); });
  EXPECT_FALSE(call());
  EXPECT_EQ(script.asked, 1);
  EXPECT_EQ(ch.call_error, "Function call canceled on time-out");
}

TEST_F(Transaction, ReplyArrivingWhileThePromptIsOpenIsTakenOnRetry) {
  script.answers = {true};
  script.while_open = [this] {
    put_reply(cat({i32(0), i32(1)}));
    host.send_reply();
  };
  server = std::thread([this] { ASSERT_EQ(host.wait_request(5000), qm::os::Wait::signalled); });
  EXPECT_TRUE(call());
  EXPECT_EQ(script.asked, 1);
}

TEST_F(Transaction, LateReplyOfACancelledRequestSatisfiesTheNextWait) {
  script.answers = {false};
  server = std::thread([this] { ASSERT_EQ(host.wait_request(5000), qm::os::Wait::signalled); });
  EXPECT_FALSE(call());
  server.join();
  // The host answers the cancelled request after all; the next call takes that answer.
  put_reply(cat({i32(0), str("late")}));
  host.send_reply();
  EXPECT_TRUE(call());
  std::string_view text;
  ASSERT_EQ(qm::reply::text(ch.mailbox(), text), qm::Parse::ok);
  EXPECT_EQ(text, "late");
}

TEST_F(Transaction, SettingASetEventTwiceLeavesItSetOnce) {
  ASSERT_TRUE(qm::os::set_event(ch.request));
  ASSERT_TRUE(qm::os::set_event(ch.request));
  EXPECT_EQ(host.wait_request(0), qm::os::Wait::signalled);
  EXPECT_EQ(host.wait_request(0), qm::os::Wait::timed_out);
}

}  // namespace
