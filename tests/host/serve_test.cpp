// The host serving a client built on the library's channel (no Scilab): every request code
// answered from a case, what the case cannot answer, injected errors and delays, strict mode,
// undecodable requests, the traffic record, and the library's own record of the same traffic.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

#include "channel/catalogue.h"
#include "channel/channel.h"
#include "host/host_channel.h"
#include "host/process.h"
#include "host/reply.h"
#include "host/responder.h"
#include "host/serve.h"
#include "record/recorder.h"
#include "tests/unit/golden_requests.h"

namespace {

using qm::host::Json;

bool never_retry(const char*, const char*) { return false; }

// How long a call waits for a reply that comes, however busy the machine is.
constexpr std::uint32_t kAnswered = 60000;

const char kCase[] = R"({
  "unit": {"name": "Flash drum V-100", "feeds": 1, "products": 2},
  "compounds": ["methanol", "water"],
  "phases": ["Vapour", "Liquid"],
  "feeds": {"1": {"temperature": 350.0, "composition": [0.4, 0.6], "bip": [[0, -1], [-2, 0]]}},
  "constants": {"mw": [32.04, 18.015], "cas": ["67-56-1", "7732-18-5"]},
  "temperature dependent": {"psat": {"at": [300, 350], "values": [[10, 20], [30, 60]]}, "abc": [1.5, 2.5]},
  "pressure dependent": {"tb": [337.7, 373.15]},
  "single phase": {"density": {"Liquid": 850.0}},
  "two phase": {"K": {"Vapour": {"Liquid": {"first": [2.4, 0.7], "second": [1, 1]}}}},
  "units": {"temperature": "K"},
  "feed equilibrium": {"1": {"phases": [{"phase": "Liquid", "value": 0.7, "composition": [0.3, 0.7]},
                                        {"phase": "Vapour", "value": 0.3, "composition": [0.6, 0.4]}],
                             "state": [350.0, 101325.0]}},
  "equilibrium": [{"specifications": ["temperature", "pressure"], "values": [350, 101325],
                   "phases": [], "state": [350, 101325], "properties": {"enthalpy": -24100}}],
  "parameters": {"dp": 5000.0, "stages": {"type": "integer", "value": 3}, "on": true, "method": "PR"},
  "inject": [{"request": "compound constant", "fields": {"constant name": "broken"}, "status": 7,
              "text": "constant 'broken' is not in the package", "times": 1}]
})";

// A host serving from a thread and a library-side channel opened from its ID file.
class Served : public ::testing::Test {
 protected:
  void start(const std::string& doc, std::uint32_t slice_ms = 10) {
    scenario_ = qm::host::parse_case(doc, "case.json");
    host_ = std::make_unique<qm::host::HostChannel>(dir_.path(), scenario_.mailbox);
    responder_ = std::make_unique<qm::host::Responder>(scenario_, dir_.path());
    server_ = std::make_unique<qm::host::Server>(*host_, *responder_, &record_, nullptr);
    thread_ = std::thread([this, slice_ms] {
      server_->serve([this] { return ++asks_, !stop_; }, slice_ms);
    });
    qm::set_up(ch_, host_->id_path().c_str());
    ASSERT_EQ(ch_.init_error, "");
  }
  void TearDown() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    qm::shut_down(ch_);
  }
  // Sends the request that write lays out; the reply in record form, or the error text.
  bool call(const std::function<bool(qm::Mailbox)>& write, qm::Waiting waiting = {kAnswered, never_retry}) {
    if (!write(ch_.mailbox())) throw std::runtime_error("request does not fit");
    return qm::call(ch_, waiting);
  }
  std::vector<Json> record_lines() {
    stop_ = true;
    thread_.join();
    std::vector<Json> lines;
    std::istringstream in(record_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  qm::host::TempDir dir_;
  qm::host::Case scenario_;
  std::unique_ptr<qm::host::HostChannel> host_;
  std::unique_ptr<qm::host::Responder> responder_;
  std::unique_ptr<qm::host::Server> server_;
  std::ostringstream record_;
  std::atomic<bool> stop_{false};
  std::atomic<int> asks_{0};  // how often the server asked whether to go on
  std::thread thread_;
  qm::Channel ch_;
};

const double kX[2] = {0.4, 0.6};
const qm::RealSpan kComposition{kX, 2};

// Every golden request, sent by the library's writer in the table's order: the reply read back with
// the catalogue's readers (or the error), and the request's golden bytes and fields in the record.
TEST_F(Served, EveryGoldenRequestIsAnsweredFromTheCase) {
  start(kCase);
  struct Answer {
    const char* what;  // the golden request
    Json reply;
    const char* error = nullptr;  // instead of a reply
  };
  const Answer answers[] = {
      {"feed property temperature", {{"shape", 0}, {"values", {350.0}}}},
      {"feed property composition", {{"shape", 1}, {"values", {0.4, 0.6}}}},
      {"feed property bip", {{"shape", 2}, {"values", {0.0, -2.0, -1.0, 0.0}}}},  // by rows in the case
      {"set product", Json::object()},
      {"report", Json::object()},
      {"get parameter dp", {{"value type", 0}, {"value", 5000.0}}},
      {"get parameter on", {{"value type", 2}, {"value", 1}}},
      {"get parameter stages", {{"value type", 1}, {"value", 3}}},
      {"set parameter, real", Json::object()},
      {"set parameter, integer", Json::object()},
      {"set parameter, boolean", Json::object()},
      {"set parameter, text", Json::object()},
      {"set parameter of type 7 sends the type alone", {},
       "parameter 'method' is a text; setParameter gave an unknown value type"},
      {"compound constant mw", {{"value kind", 0}, {"values", {32.04, 18.015}}}},
      {"compound constant cas", {{"value kind", 1}, {"texts", {"67-56-1", "7732-18-5"}}}},
      {"T-dependent abc at 300 is 16 bytes", {{"values", {1.5, 2.5}}}},
      {"T-dependent psat at 325", {{"values", {20.0, 40.0}}}},  // interpolated
      {"T-dependent psat at 350", {{"values", {30.0, 60.0}}}},  // the table's end
      {"P-dependent tb", {{"values", {337.7, 373.15}}}},
      {"P-dependent with an empty name", {}, "no pressure-dependent property '' in case.json"},
      {"single phase", {{"shape", 0}, {"values", {850.0}}}},
      {"two phase", {{"order", 3}, {"first", {2.4, 0.7}}, {"second", {1.0, 1.0}}}},
      {"unit of measure", {{"unit", "K"}}},
      {"unit-operation name", {{"name", "Flash drum V-100"}}},
      {"number of feeds", {{"count", 1}}},
      {"number of products", {{"count", 2}}},
      {"feed equilibrium",  // phase labels as positions
       {{"phases", {2, 1}}, {"values", {0.7, 0.3}}, {"compositions", {{0.3, 0.7}, {0.6, 0.4}}},
        {"state", {350.0, 101325.0}}}},
      {"feed equilibrium of feed -1", {}, "no equilibrium for feed -1 in case.json"},
      {"equilibrium",
       {{"phases", Json::array()}, {"values", Json::array()}, {"compositions", Json::array()},
        {"state", {350.0, 101325.0}}}},
      {"equilibrium property", {{"value", -24100.0}}},
      {"log message", Json::object()},
      {"log message cut", Json::object()},
  };
  const auto& rows = qmtest::golden_requests();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto answer = std::find_if(std::begin(answers), std::end(answers),
                               [&](const Answer& a) { return std::string_view(a.what) == row.what; });
    ASSERT_NE(answer, std::end(answers)) << "no answer for the golden request";
    if (answer->error) {
      EXPECT_FALSE(call(row.write));
      EXPECT_EQ(ch_.call_error, answer->error);
    } else {
      ASSERT_TRUE(call(row.write)) << ch_.call_error;
      EXPECT_EQ(qm::host::decode_reply(ch_.mailbox(), row.code, 2), answer->reply);
    }
  }
  // The value set is the one read back.
  ASSERT_TRUE(call(qmtest::golden_request("get parameter stages").write)) << ch_.call_error;
  EXPECT_EQ(qm::host::decode_reply(ch_.mailbox(), qm::kGetParameter, 2), Json({{"value type", 1}, {"value", 5}}));

  const auto& product = responder_->learned().products.at(2);
  EXPECT_EQ(product.amount, 6.5);
  EXPECT_EQ(product.composition, (std::vector<double>{0.4, 0.6}));
  EXPECT_EQ(product.names[1], "pressure");
  EXPECT_EQ(product.values[1], 96325.0);
  ASSERT_EQ(responder_->learned().parameter_writes.total(), 4u);
  const auto& stages = responder_->learned().parameter_writes.first()[1];
  EXPECT_EQ(stages.name, "stages");
  ASSERT_TRUE(stages.before);
  EXPECT_EQ(qm::host::parameter_json(*stages.before), 3);
  EXPECT_EQ(qm::host::parameter_json(stages.after), 5);
  EXPECT_EQ(responder_->learned().log_messages.first(), (std::vector<std::string>{"flashed", std::string(2030, 'a') + "..."}));
  EXPECT_EQ(server_->counts().at(4), 4);

  auto lines = record_lines();
  ASSERT_EQ(lines.size(), rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(lines[i]["bytes"], qm::host::hex(rows[i].bytes.data(), rows[i].bytes.size()));
    Json fields = lines[i]["fields"];
    fields.erase("report lines");  // read from Report.txt, not from the mailbox
    EXPECT_EQ(fields, Json::parse(rows[i].fields));
  }
}

TEST_F(Served, WhatTheCaseCannotAnswerIsAClearError) {
  start(kCase);
  struct Row {
    std::function<bool(qm::Mailbox)> write;
    const char* error;
  } table[] = {
      {[](qm::Mailbox mb) { return qm::request::feed_property(mb, 1, "enthalpy"); },
       "no value for feed 1 property 'enthalpy' in case.json"},
      {[](qm::Mailbox mb) { return qm::request::feed_property(mb, 2, "flow"); }, "no feed 2 in case.json"},
      {[](qm::Mailbox mb) { return qm::request::t_dependent_property(mb, "psat", 400); },
       "temperature 400 is outside the table of 'psat' (300 to 350) in case.json"},
      {[](qm::Mailbox mb) { return qm::request::p_dependent_property(mb, "psat", 1); },
       "no pressure-dependent property 'psat' in case.json"},
      {[](qm::Mailbox mb) { return qm::request::single_phase_property(mb, "density", "Vapour", 1, 2, kComposition); },
       "no single-phase property 'density' for phase 'Vapour' in case.json"},
      {[](qm::Mailbox mb) {
         return qm::request::two_phase_property(mb, "K", "Liquid", "Vapour", 1, 2, kComposition, kComposition);
       },
       "no two-phase property 'K' for phases 'Liquid' and 'Vapour' in case.json"},
      {[](qm::Mailbox mb) { return qm::request::unit_of_measure(mb, "flow"); }, "no unit of measure for 'flow' in case.json"},
      {[](qm::Mailbox mb) { return qm::request::compound_constant(mb, "tc"); }, "no compound constant 'tc' in case.json"},
      {[](qm::Mailbox mb) { return qm::request::get_parameter(mb, "tol"); }, "no parameter 'tol' in case.json"},
      {[](qm::Mailbox mb) { return qm::request::set_parameter(mb, "stages", qm::ParameterValue{qm::kReal, 5, 0, {}}); },
       "parameter 'stages' is an integer; setParameter gave a real"},
      {[](qm::Mailbox mb) { return qm::request::set_parameter(mb, "method", qm::ParameterValue{7, 0, 0, {}}); },
       "parameter 'method' is a text; setParameter gave an unknown value type"},
      {[](qm::Mailbox mb) { return qm::request::feed_equilibrium(mb, 0); }, "no equilibrium for feed 0 in case.json"},
      {[](qm::Mailbox mb) { return qm::request::equilibrium(mb, kComposition, {"temperature", 351}, {"pressure", 101325}); },
       "no equilibrium for specifications 'temperature' = 351 and 'pressure' = 101325 in case.json"},
      {[](qm::Mailbox mb) {
         return qm::request::equilibrium_property(mb, "entropy", kComposition, {"temperature", 350}, {"pressure", 101325});
       },
       "no equilibrium property 'entropy' for specifications 'temperature' = 350 and 'pressure' = 101325 in case.json"},
      {[](qm::Mailbox mb) { return qm::request::set_product(mb, 3, 1, kComposition, {"a", 1}, {"b", 2}); },
       "product 3 does not exist: the unit operation has 2 product(s) (case.json)"},
  };
  for (const auto& row : table) {
    EXPECT_FALSE(call(row.write));
    EXPECT_EQ(ch_.call_error, row.error);
  }
  EXPECT_TRUE(responder_->learned().products.empty());
  EXPECT_TRUE(responder_->learned().parameter_writes.empty());
}

TEST_F(Served, InjectedErrorsAnswerTheirStatusAsManyTimesAsAsked) {
  start(kCase);
  auto broken = [](qm::Mailbox mb) { return qm::request::compound_constant(mb, "broken"); };
  EXPECT_FALSE(call(broken));
  EXPECT_EQ(ch_.call_error, "constant 'broken' is not in the package");
  std::int32_t status;
  std::memcpy(&status, ch_.mailbox().base, 4);
  EXPECT_EQ(status, 7);
  // Used up: the case answers again.
  EXPECT_FALSE(call(broken));
  EXPECT_EQ(ch_.call_error, "no compound constant 'broken' in case.json");
}

TEST_F(Served, ADelayedAnswerMakesTheLibraryAskAndIsTakenOnRetry) {
  start(R"({"compounds": 1, "unit": {"name": "slow"}, "inject": [{"request": 12, "delay": 0.5}]})");
  static int asked;
  asked = 0;
  auto retry = [](const char*, const char*) { return ++asked < 1000; };
  ASSERT_TRUE(call(qm::request::unit_operation_name, {20, retry})) << ch_.call_error;
  EXPECT_GE(asked, 1);
  std::string_view name;
  ASSERT_EQ(qm::reply::text(ch_.mailbox(), name), qm::Parse::ok);
  EXPECT_EQ(name, "slow");
}

TEST_F(Served, ARequestLeftInItsDelayWhenTheRunEndsIsRecordedUnanswered) {
  start(R"({"compounds": 1, "unit": {"name": "slow"}, "inject": [{"request": 12, "delay": 600}]})");
  EXPECT_FALSE(call(qm::request::unit_operation_name, {20, never_retry}));
  EXPECT_EQ(ch_.call_error, qm::kCancelMessage);
  auto lines = record_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0]["status"].is_null());
  EXPECT_EQ(lines[0]["error"], "not answered: the run ended during the delay");
  EXPECT_EQ(lines[0]["bytes"], "0c000000");
}

// The end of the run can be decided just after the script posted a request that the server has not
// taken yet (before serving began, or after a wait had timed out): that request is served all the
// same, a delay it meets cut short, and recorded.
TEST(ServedAtTheEnd, ARequestPostedAsTheEndIsDecidedIsServedAndRecorded) {
  const char* quick = R"({"compounds": 1, "unit": {"name": "quick"}})";
  const char* slow = R"({"compounds": 1, "unit": {"name": "slow"}, "inject": [{"request": 12, "delay": 600}]})";
  const Json unanswered = "not answered: the run ended during the delay";
  struct Case {
    const char* what;
    const char* doc;
    int posted_at_ask;  // the ask of whether to go on that the request comes just before
    Json status;
    const char* key;
    Json value;
  } cases[] = {
      {"before serving began", quick, 1, 0, "reply", {{"name", "quick"}}},
      {"after a wait timed out", quick, 2, 0, "reply", {{"name", "quick"}}},
      {"after a wait timed out, into a delay", slow, 2, nullptr, "error", unanswered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qm::host::TempDir dir;
    qm::host::Case scenario = qm::host::parse_case(c.doc, "case.json");
    qm::host::HostChannel host(dir.path(), scenario.mailbox);
    qm::host::Responder responder(scenario, dir.path());
    std::ostringstream record;
    qm::host::Server server(host, responder, &record, nullptr);
    qm::Channel ch;
    qm::set_up(ch, host.id_path().c_str());
    ASSERT_EQ(ch.init_error, "");
    int asks = 0;
    server.serve(
        [&] {
          if (++asks < c.posted_at_ask) return true;
          if (asks == c.posted_at_ask) {  // the script posts its request, and the end is decided
            EXPECT_TRUE(qm::request::unit_operation_name(ch.mailbox()));
            EXPECT_TRUE(qm::os::set_event(ch.request));
          }
          return false;
        },
        10);
    ASSERT_NE(record.str(), "") << "the request was never served";
    Json line = Json::parse(record.str());
    EXPECT_EQ(line["request"], "unit-operation name");
    EXPECT_EQ(line["status"], c.status);
    EXPECT_EQ(line[c.key], c.value);
    // A reply went to the script only when there was one.
    EXPECT_EQ(qm::os::wait_event(ch.reply, 0), c.status.is_null() ? qm::os::Wait::timed_out : qm::os::Wait::signalled);
    qm::shut_down(ch);
  }
}

TEST_F(Served, TheReportLinesAreReadWhileTheRequestIsOutstanding) {
  start(kCase);
  std::ofstream(dir_.path() + "/Report.txt", std::ios::binary) << "Flow: 10\r\n\r\nT: 350 K\r\n";
  ASSERT_TRUE(call([](qm::Mailbox mb) { return qm::request::report(mb, "V-100 results"); }));
  ASSERT_EQ(responder_->learned().reports.total(), 1u);
  EXPECT_EQ(responder_->learned().reports.first()[0].text, "V-100 results");
  EXPECT_EQ(*responder_->learned().reports.first()[0].lines, (std::vector<std::string>{"Flow: 10", "", "T: 350 K"}));
  std::remove((dir_.path() + "/Report.txt").c_str());
  ASSERT_TRUE(call([](qm::Mailbox mb) { return qm::request::report(mb, "no file"); }));
  EXPECT_FALSE(responder_->learned().reports.first()[1].lines.has_value());
  auto lines = record_lines();
  EXPECT_EQ(lines[0]["fields"]["report lines"], Json({"Flow: 10", "", "T: 350 K"}));
  EXPECT_TRUE(lines[1]["fields"]["report lines"].is_null());
}

TEST_F(Served, TheRecordHoldsEachRequestWithItsBytesAndReply) {
  start(kCase);
  ASSERT_TRUE(call([](qm::Mailbox mb) { return qm::request::t_dependent_property(mb, "psat", 300); }));
  EXPECT_FALSE(call([](qm::Mailbox mb) { return qm::request::get_parameter(mb, "x"); }));
  // A request the host cannot decode: unknown code.
  std::int32_t code = 99;
  std::memcpy(ch_.mailbox().base, &code, 4);
  EXPECT_FALSE(qm::call(ch_, {kAnswered, never_retry}));
  EXPECT_EQ(ch_.call_error, "qmhost: unknown request code 99");

  auto lines = record_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], Json::parse(R"({"seq":1,"code":7,"request":"temperature-dependent property",
      "fields":{"temperature":300.0,"property name":"psat"},"bytes":"070000000000000000c072407073617400",
      "status":0,"reply":{"values":[10.0,20.0]}})"));
  EXPECT_EQ(lines[1]["status"], 1);
  EXPECT_EQ(lines[1]["error"], "no parameter 'x' in case.json");
  EXPECT_EQ(lines[2]["code"], 99);
  EXPECT_EQ(lines[2]["error"], "unknown request code 99");
  EXPECT_EQ(server_->counts().at(0), 1);
}

// Whether to go on may cost a system call (qmhost asks whether Scilab has ended): the server asks
// once a slice, not per request, and still notices the end while requests keep coming.
TEST_F(Served, WhetherToGoOnIsAskedOnceASliceNotPerRequest) {
  using Clock = std::chrono::steady_clock;
  const auto began = Clock::now();
  start(kCase, 200);
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(call(qm::request::number_of_feeds)) << ch_.call_error;
  // Once before serving, then at most once a slice, however long the machine took for the calls.
  const auto slices = (Clock::now() - began) / std::chrono::milliseconds(200);
  EXPECT_LE(asks_.load(), 2 + slices);
  EXPECT_LT(asks_.load(), 2000);

  std::atomic<bool> done{false};
  std::atomic<int> calls{0};
  std::thread client([&] {
    qm::Channel ch;
    qm::set_up(ch, host_->id_path().c_str());
    for (; !done; ++calls)
      if (qm::request::number_of_feeds(ch.mailbox())) qm::call(ch, {500, never_retry});
    qm::shut_down(ch);
  });
  // The end comes while the client keeps calling.
  for (auto end = Clock::now() + std::chrono::minutes(1); calls < 100 && Clock::now() < end;) std::this_thread::yield();
  EXPECT_GE(calls.load(), 100);
  stop_ = true;
  thread_.join();  // returns although the client never pauses
  done = true;
  client.join();
}

const char kStrict[] = R"({"compounds": 2, "strict": [
  {"request": 12, "reply": {"name": "Strict unit"}},
  {"request": "feed property", "fields": {"feed number": 1, "property name": "flow"},
   "reply": {"shape": 0, "values": [10.0]}},
  {"request": 4, "fields": {"parameter name": "x"}, "status": 4, "text": "x is hidden"},
  {"request": 18}
]})";

TEST_F(Served, StrictModeAnswersTheExpectedRequestsInOrder) {
  start(kStrict);
  ASSERT_TRUE(call(qm::request::unit_operation_name));
  ASSERT_TRUE(call([](qm::Mailbox mb) { return qm::request::feed_property(mb, 1, "flow"); }));
  EXPECT_EQ(qm::host::decode_reply(ch_.mailbox(), 1, 2), Json::parse(R"({"shape":0,"values":[10.0]})"));
  EXPECT_FALSE(call([](qm::Mailbox mb) { return qm::request::get_parameter(mb, "x"); }));
  EXPECT_EQ(ch_.call_error, "x is hidden");
  ASSERT_TRUE(call([](qm::Mailbox mb) { return qm::request::log_message(mb, "done", qm::LogBound::scilab6); }));
  responder_->finish();
  EXPECT_TRUE(responder_->learned().failures.empty());
  // One request more than expected.
  EXPECT_FALSE(call(qm::request::number_of_feeds));
  EXPECT_EQ(ch_.call_error, "strict mode: request #5, number of feeds (13) {}, comes after the 4 expected requests");
}

TEST_F(Served, StrictModeFailsARequestThatDiffersWithTheDifference) {
  start(kStrict);
  EXPECT_FALSE(call([](qm::Mailbox mb) { return qm::request::feed_property(mb, 1, "flow"); }));
  EXPECT_EQ(ch_.call_error,
            "strict mode: request #1, feed property (1) {\"feed number\":1,\"property name\":\"flow\"}, differs from "
            "expected request 1: expected unit-operation name (12) {}");
  ASSERT_TRUE(call(qm::request::unit_operation_name));
  EXPECT_FALSE(call([](qm::Mailbox mb) { return qm::request::feed_property(mb, 2, "flow"); }));
  EXPECT_EQ(ch_.call_error,
            "strict mode: request #3, feed property (1) {\"feed number\":2,\"property name\":\"flow\"}, differs from "
            "expected request 2: 'feed number' is 2, expected 1");
  responder_->finish();
  ASSERT_EQ(responder_->learned().failures.size(), 3u);
  EXPECT_EQ(responder_->learned().failures[2],
            "strict mode: 3 expected request(s) never came, the first: request 2, feed property (1) "
            "{\"feed number\":1,\"property name\":\"flow\"}");
}

// The library's record (the gateways' recorder) as a test sets it up: QUILLMERE_RECORD and the
// working directory, where the report file lies, for the test's span; a compound count of 2; the
// console's lines kept.
class Recording {
 public:
  Recording(const char* path, const std::string& workdir) : old_dir_(std::filesystem::current_path()) {
    if (path) setenv(qm::record::kRecordVariable, path, 1);
    else unsetenv(qm::record::kRecordVariable);
    std::filesystem::current_path(workdir);
    console().clear();
  }
  ~Recording() {
    unsetenv(qm::record::kRecordVariable);
    std::filesystem::current_path(old_dir_);
  }
  static std::vector<std::string>& console() {
    static std::vector<std::string> lines;
    return lines;
  }
  qm::record::Recorder recorder{[] { return std::int32_t{2}; }, [](const char* text) { console().push_back(text); }};

 private:
  std::filesystem::path old_dir_;
};

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every golden request, answered or refused by the case, an injected error and a report with its
// lines: the library's record holds the same lines as the host's, byte for byte.
TEST_F(Served, TheLibrarysRecordEqualsTheHostsByteForByte) {
  start(kCase);
  std::ofstream(dir_.path() + "/Report.txt", std::ios::binary) << "Flash V-100\r\nduty: 100% \"ok\"\r\n";
  const std::string path = dir_.path() + "/library.jsonl";
  Recording recording(path.c_str(), dir_.path());
  ch_.watcher = &recording.recorder;
  for (const auto& row : qmtest::golden_requests()) call(row.write);
  EXPECT_FALSE(call([](qm::Mailbox mb) { return qm::request::compound_constant(mb, "broken"); }));
  EXPECT_EQ(ch_.watcher, &recording.recorder);
  auto lines = record_lines();
  ASSERT_EQ(lines.size(), qmtest::golden_requests().size() + 1);
  EXPECT_EQ(file_text(path), record_.str());
  EXPECT_EQ(Recording::console(), std::vector<std::string>{});
  // What the comparison covers: replies, errors of the case and injected ones, the report's lines.
  std::set<Json> statuses;
  for (const Json& line : lines) statuses.insert(line["status"]);
  EXPECT_EQ(statuses, (std::set<Json>{0, 1, 7}));
  auto report = std::find_if(lines.begin(), lines.end(), [](const Json& l) { return l["code"] == qm::kReport; });
  ASSERT_NE(report, lines.end());
  EXPECT_EQ(report->at("fields")["report lines"], Json({"Flash V-100", "duty: 100% \"ok\""}));
}

// A call cancelled at its time-out prompt: the library records it unanswered with the cancel
// message, where the host records the reply it sent later; the next call's lines are equal again.
TEST_F(Served, TheLibraryRecordsACancelledCallAsUnanswered) {
  start(R"({"compounds": 2, "unit": {"name": "slow", "feeds": 3}, "inject": [{"request": 12, "delay": 0.3, "times": 1}]})");
  const std::string path = dir_.path() + "/library.jsonl";
  Recording recording(path.c_str(), dir_.path());
  ch_.watcher = &recording.recorder;
  EXPECT_FALSE(call(qm::request::unit_operation_name, qm::Waiting{20, never_retry}));
  ASSERT_TRUE(ch_.reply_owed);
  ASSERT_TRUE(qm::settle(ch_, qm::Waiting{kAnswered, never_retry}));
  ASSERT_TRUE(call(qm::request::number_of_feeds)) << ch_.call_error;
  auto host = record_lines();
  std::vector<Json> library;
  std::istringstream in(file_text(path));
  for (std::string line; std::getline(in, line);) library.push_back(Json::parse(line));
  ASSERT_EQ(library.size(), 2u);
  ASSERT_EQ(host.size(), 2u);
  EXPECT_EQ(host[0]["status"], 0);
  Json cancelled = host[0];
  cancelled.erase("reply");
  cancelled["status"] = nullptr;
  cancelled["error"] = qm::kCancelMessage;
  EXPECT_EQ(library[0], cancelled);
  EXPECT_EQ(library[1], host[1]);
  EXPECT_EQ(library[1]["reply"], Json({{"count", 3}}));
}

// Without a file to record into, the library stops watching at its first call and the script goes
// on; a file that cannot be opened is said once on the console, and so is one that can no longer
// be written (a full device), when its first line fails.
TEST_F(Served, WithoutARecordFileTheLibraryStopsWatchingAtItsFirstCall) {
  start(kCase);
  const std::string cannot_open = "\", which cannot be opened (";
  struct Row {
    const char* what;
    std::string path;  // "-": the variable is not set
    std::string said;  // how the console's one line starts; empty: nothing is said
  } table[] = {
      {"not set", "-", ""},
      {"set to nothing", "", ""},
      {"a folder", dir_.path(), "Quillmere gateway: QUILLMERE_RECORD names \"" + dir_.path() + cannot_open},
      {"in a folder that does not exist", dir_.path() + "/no/such/folder/calls.jsonl",
       "Quillmere gateway: QUILLMERE_RECORD names \"" + dir_.path() + "/no/such/folder/calls.jsonl" + cannot_open},
      {"a full device", "/dev/full",
       "Quillmere gateway: recording to \"/dev/full\" stopped: it cannot be written to any more.\n"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    Recording recording(row.path == "-" ? nullptr : row.path.c_str(), dir_.path());
    ch_.watcher = &recording.recorder;
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(call(qm::request::number_of_feeds)) << ch_.call_error;
      EXPECT_EQ(ch_.watcher, nullptr);
    }
    ASSERT_EQ(Recording::console().size(), row.said.empty() ? 0u : 1u);
    if (!row.said.empty()) EXPECT_EQ(Recording::console()[0].rfind(row.said, 0), 0u) << Recording::console()[0];
  }
  EXPECT_EQ(std::filesystem::exists(dir_.path() + "/no"), false);
}

}  // namespace
