// The Scilab 5 gateway end to end inside one process: qmfuncs_ called as Scilab 5 calls it (stand-in
// runtime), talking to a real host in a child process that records every request it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "channel/attach.h"
#include "channel/channel.h"
#include "record/json.h"
#include "record/recorder.h"
#include "gateway5/state.h"
#include "tests/gateway5/allocation.h"
#include "tests/gateway5/scripted_host.h"
#include "tests/gateway5/stack_storage.h"
#include "tests/gateway5/standin.h"
#include "tests/unit/temp_dir.h"

namespace standin {
// Field-by-field equality and the PrintTo overloads let EXPECT_EQ compare vectors of Value and
// Error and print them when they differ. They sit in namespace standin so that argument-dependent
// lookup finds them.
bool operator==(const Value& a, const Value& b) {
  return a.type == b.type && a.rows == b.rows && a.cols == b.cols && a.reals == b.reals && a.text == b.text;
}
void PrintTo(const Value& v, std::ostream* os) {
  *os << "{type " << v.type << ", " << v.rows << "x" << v.cols << ", [";
  for (double x : v.reals) *os << x << " ";
  *os << "], \"" << v.text << "\"}";
}
void PrintTo(const Error& e, std::ostream* os) { *os << "{" << e.code << ", \"" << e.text << "\"}"; }
bool operator==(const Error& a, const Error& b) { return a.code == b.code && a.text == b.text; }
}  // namespace standin

namespace {

using qmtest::Build;
using gateway5_test::Bytes;
using gateway5_test::ScriptedHost;
using standin::Error;
using standin::Value;

// Interface indices: the positions of the names in the loader's list.
enum Index {
  // Numbered from 1 to match the interface index, so kNames[index - 1] is the name for an index.
  kSetNumComps = 1, kFeedProp, kSetProduct, kReport, kGetParameter, kSetParameter, kGetNextString,
  kGetCompConstant, kTDependent, kPDependent, kSinglePhase, kTwoPhase, kUnitOfMeasure, kUnitOperationName,
  kNumberOfFeeds, kNumberOfProducts, kFeedEquilibrium, kEquilibrium, kEquilibriumProperty, kLogMessage,
};

const char* const kNames[] = {
    "qmSetNumComps", "getFeedProp", "setProduct", "qmReport", "qmGetParameter", "qmSetParameter",
    "qmGetNextString", "qmGetCompConstant", "getTDependentProperty", "getPDependentProperty",
    "getSinglePhaseProperty", "getTwoPhaseProperty", "getPropertyUnitOfMeasure", "getUnitOperationName",
    "getNumberOfFeeds", "getNumberOfProducts", "qmFeedEquilibrium", "qmEquilibrium", "getEquilibriumProperty",
    "qmLogMessage"};

Value T(const std::string& s) { return standin::text(s); }
Value R(double x) { return standin::real(x); }
Value M(int rows, int cols, std::vector<double> values) { return standin::reals(rows, cols, std::move(values)); }
// The value that calls making no result are compared against: type 0, 0 by 0, no reals, no text.
const Value kNothing{0, 0, 0, {}, ""};
// The error every channel call reports after disconnect, because the ID path given there does not
// exist.
constexpr const char* kNoIdFile = "Internal error: Failed to open ID file";

class Gateway5 : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with the gateway released, no compound count, no pending strings and the
    // channel unusable; serve makes the channel usable.
    qm::release_gateway();
    qm::gateway5::State& s = qm::gateway5::state();
    s.compounds = 0;
    s.strings.clear();
    disconnect();
  }
  void TearDown() override {
    // The channel is shut down before the host it was attached to is destroyed.
    disconnect();
    host_.reset();
  }

  // The channel as a library loaded without an ID file finds it.
  void disconnect() {
    qm::Channel& ch = qm::channel();
    qm::shut_down(ch);
    ch.init_error.clear();
    // The failed set-up leaves its message in init_error, which later calls report as kNoIdFile.
    qm::set_up(ch, "/nonexistent/qm-gateway5/ID");
  }

  void serve(std::vector<Bytes> replies, std::size_t mailbox_size = 8192, bool races = false) {
    // The host answers requests in order, one reply each. mailbox_size sizes its mailbox, and
    // races makes it write over the mailbox's last byte after each reply.
    host_ = std::make_unique<ScriptedHost>(std::move(replies), mailbox_size, races);
    qm::Channel& ch = qm::channel();
    qm::shut_down(ch);
    ch.init_error.clear();
    qm::set_up(ch, host_->id_path().c_str());
    ASSERT_EQ(ch.init_error, "");
  }

  // The requests the host received.
  std::vector<Bytes> requests() {
    // Disconnecting first leaves the channel unusable afterwards until serve is called again. With
    // no host the list is empty.
    disconnect();
    return host_ ? host_->finish() : std::vector<Bytes>{};
  }

  // Marks the whole mailbox, so that a request's end shows in what the host received.
  static void scrub() {
    qm::Mailbox mb = qm::channel().mailbox();
    // Bytes past a request's end stay 0xAA, which is why some expected requests end in
    // chars("\xAA").
    std::fill(mb.base, mb.base + mb.size, 0xAA);
  }
  static Bytes mailbox_bytes() {
    qm::Mailbox mb = qm::channel().mailbox();
    return Bytes(mb.base, mb.base + mb.size);
  }

  // One call from a fresh stack: the arguments, the interface index and the output count.
  static std::vector<Value> run(int index, const std::vector<Value>& args, int lhs = 1) {
    // The stack is reset for each call, so results() holds only this call's outputs.
    standin::reset();
    for (const Value& arg : args) standin::push(arg);
    standin::call(index, lhs);
    return standin::results();
  }

  // The same, with allocations failing inside the interface routine; nothing it throws may reach
  // the caller, Scilab's interpreter.
  static std::vector<Value> run_failing(allocation::Failure failure, int index, const std::vector<Value>& args,
                                        int lhs = 1) {
    standin::reset();
    for (const Value& arg : args) standin::push(arg);
    {
      // Only the interface routine runs under the Failing; pushing the arguments and reading the
      // results allocate normally.
      allocation::Failing failing(failure);
      EXPECT_NO_THROW(standin::call(index, lhs));
    }
    return standin::results();
  }

  static void set_compounds(double n) {
    // qmSetNumComps makes no result, so its one output slot compares equal to kNothing.
    EXPECT_EQ(run(kSetNumComps, {R(n)}), std::vector<Value>{kNothing});
    EXPECT_TRUE(standin::errors().empty());
  }

  std::unique_ptr<ScriptedHost> host_;
};

void expect_request(const Bytes& seen, const Bytes& expected) {
  // The host's copy can run past the request, so only the expected length is compared. The size
  // assertion keeps that prefix within seen.
  ASSERT_GE(seen.size(), expected.size());
  EXPECT_EQ(Bytes(seen.begin(), seen.begin() + static_cast<long>(expected.size())), expected);
}

// ---------------------------------------------------------------------------------------------
// Successful calls: the request as the host received it, and the results with their shapes.

struct Success {
  const char* what;
  int index;
  std::vector<Value> args;
  int lhs;
  Bytes reply;
  Bytes request;
  std::vector<Value> results;
};

// Every case runs with N = 2. A reply starts with status 0, and a request starts with its code,
// followed by the fields in mailbox order, which need not be argument order.
std::vector<Success> success_cases() {
  const Value comp = M(1, 2, {0.4, 0.6});
  const Value comp_column = M(2, 1, {0.3, 0.7});
  // Single-phase request: code 9, then the reals 300 and 1e5, then the composition, then "h" and
  // "vapor", although the call passes the two texts first.
  Bytes single = Build().i32(9).real(300).real(1e5).reals({0.4, 0.6}).text("h").text("vapor");
  // Both compositions of the two-phase call travel as one run of 2N = 4 reals.
  Bytes two = Build().i32(10).real(300).real(1e5).reals({0.4, 0.6, 0.3, 0.7}).text("k").text("liquid").text("vapor");
  std::vector<Value> two_args{T("k"), T("liquid"), T("vapor"), R(300), R(1e5), comp, comp_column};
  // Status 0, two phases numbered 2 and 1, one real per phase, an N-real composition per phase (4
  // reals), then 300 and 1e5. The five results follow that order, with the phase numbers as a 2x1
  // column and the compositions as a 2x2 block.
  Bytes equilibrium_reply = Build().i32(0).i32(2).i32(2).i32(1).reals({0.25, 0.75}).reals({0.1, 0.2, 0.9, 0.8})
                                .real(300).real(1e5);
  // The shapes these cases fix are as follows. For a feed property, shape 0 gives 1x1, shape 1 or
  // a negative shape gives a 1xN row, and shape 2 gives NxN. For a single-phase property, shape 1
  // gives an Nx1 column and shape 5 gives NxN. For a two-phase property, order 3 gives two Nx1
  // columns and order 4 two NxN blocks, and lhs 1 keeps only the first. Get parameter's four
  // results are type, integer, real and text, and set parameter truncates the boolean 1.9 to 1.
  std::vector<Success> cases = {
      {"feed property, shape 1 is a 1xN row", kFeedProp, {R(1), T("abc")}, 1,
       Build().i32(0).i32(1).reals({1.5, 2.5}), Build().i32(1).i32(1).text("abc"), {M(1, 2, {1.5, 2.5})}},
      {"feed property, shape 0 is one real", kFeedProp, {R(1), T("abc")}, 1, Build().i32(0).i32(0).real(7),
       Build().i32(1).i32(1).text("abc"), {M(1, 1, {7})}},
      {"feed property, shape 2 is NxN", kFeedProp, {R(2.9), T("x")}, 1, Build().i32(0).i32(2).reals({1, 2, 3, 4}),
       Build().i32(1).i32(2).text("x"), {M(2, 2, {1, 2, 3, 4})}},
      {"feed property, a negative shape is a row", kFeedProp, {R(1), T("x")}, 1,
       Build().i32(0).i32(-1).reals({5, 6}), Build().i32(1).i32(1).text("x"), {M(1, 2, {5, 6})}},
      {"single-phase property, shape 1 is an Nx1 column", kSinglePhase,
       {T("h"), T("vapor"), R(300), R(1e5), comp}, 1, Build().i32(0).i32(1).reals({8, 9}), single,
       {M(2, 1, {8, 9})}},
      {"single-phase property, shape 0", kSinglePhase, {T("h"), T("vapor"), R(300), R(1e5), comp}, 1,
       Build().i32(0).i32(0).real(8), single, {M(1, 1, {8})}},
      {"single-phase property, shape 5 is NxN", kSinglePhase, {T("h"), T("vapor"), R(300), R(1e5), comp}, 1,
       Build().i32(0).i32(5).reals({1, 2, 3, 4}), single, {M(2, 2, {1, 2, 3, 4})}},
      {"two-phase property, order 0", kTwoPhase, two_args, 1, Build().i32(0).i32(0).real(4), two, {M(1, 1, {4})}},
      {"two-phase property, order 1 is a column", kTwoPhase, two_args, 1, Build().i32(0).i32(1).reals({4, 5}), two,
       {M(2, 1, {4, 5})}},
      {"two-phase property, order 2", kTwoPhase, two_args, 1, Build().i32(0).i32(2).reals({1, 2, 3, 4}), two,
       {M(2, 2, {1, 2, 3, 4})}},
      {"two-phase property, order 3 asked for one", kTwoPhase, two_args, 1,
       Build().i32(0).i32(3).reals({1, 2, 3, 4}), two, {M(2, 1, {1, 2})}},
      {"two-phase property, order 3", kTwoPhase, two_args, 2, Build().i32(0).i32(3).reals({1, 2, 3, 4}), two,
       {M(2, 1, {1, 2}), M(2, 1, {3, 4})}},
      {"two-phase property, order 4", kTwoPhase, two_args, 2, Build().i32(0).i32(4).reals({1, 2, 3, 4, 5, 6, 7, 8}),
       two, {M(2, 2, {1, 2, 3, 4}), M(2, 2, {5, 6, 7, 8})}},
      {"temperature-dependent property", kTDependent, {T("abc"), R(300)}, 1, Build().i32(0).reals({1, 2}),
       Build().i32(7).real(300).text("abc"), {M(1, 2, {1, 2})}},
      {"pressure-dependent property", kPDependent, {T("abc"), R(1e5)}, 1, Build().i32(0).reals({3, 4}),
       Build().i32(8).real(1e5).text("abc"), {M(1, 2, {3, 4})}},
      {"unit of measure", kUnitOfMeasure, {T("h")}, 1, Build().i32(0).text("J/mol"), Build().i32(11).text("h"),
       {T("J/mol")}},
      {"unit-operation name", kUnitOperationName, {}, 1, Build().i32(0).text("Mixer 50%"), Build().i32(12),
       {T("Mixer 50%")}},
      {"number of feeds, as a real", kNumberOfFeeds, {}, 1, Build().i32(0).i32(3), Build().i32(13), {R(3)}},
      {"number of products, as a real", kNumberOfProducts, {}, 1, Build().i32(0).i32(2), Build().i32(14), {R(2)}},
      {"feed equilibrium, all five results", kFeedEquilibrium, {R(1)}, 5, equilibrium_reply, Build().i32(15).i32(1),
       {M(2, 1, {2, 1}), M(2, 1, {0.25, 0.75}), M(2, 2, {0.1, 0.2, 0.9, 0.8}), R(300), R(1e5)}},
      {"feed equilibrium, two results", kFeedEquilibrium, {R(1)}, 2, equilibrium_reply, Build().i32(15).i32(1),
       {M(2, 1, {2, 1}), M(2, 1, {0.25, 0.75})}},
      {"equilibrium", kEquilibrium, {comp, T("T"), R(300), T("P"), R(1e5)}, 3,
       Build().i32(0).i32(1).i32(3).real(1).reals({0.4, 0.6}).real(1).real(2),
       Build().i32(16).reals({0.4, 0.6}).real(300).real(1e5).text("T").text("P"),
       {M(1, 1, {3}), M(1, 1, {1}), M(1, 2, {0.4, 0.6})}},
      {"equilibrium property", kEquilibriumProperty, {T("h"), comp_column, T("T"), R(300), T("P"), R(1e5)}, 1,
       Build().i32(0).real(-12.5), Build().i32(17).reals({0.3, 0.7}).real(300).real(1e5).text("T").text("P").text("h"),
       {R(-12.5)}},
      {"get parameter, real", kGetParameter, {T("x")}, 4, Build().i32(0).i32(0).real(1.5), Build().i32(4).text("x"),
       {R(0), R(0), R(1.5), T("")}},
      {"get parameter, integer", kGetParameter, {T("x")}, 4, Build().i32(0).i32(1).i32(7), Build().i32(4).text("x"),
       {R(1), R(7), R(0), T("")}},
      {"get parameter, boolean", kGetParameter, {T("x")}, 4, Build().i32(0).i32(2).i32(1), Build().i32(4).text("x"),
       {R(2), R(1), R(0), T("")}},
      {"get parameter, text", kGetParameter, {T("x")}, 4, Build().i32(0).i32(3).text("abc"),
       Build().i32(4).text("x"), {R(3), R(0), R(0), T("abc")}},
      {"get parameter, text asked for two", kGetParameter, {T("x")}, 2, Build().i32(0).i32(3).text("abc"),
       Build().i32(4).text("x"), {R(3), R(0)}},
      {"set parameter, integer", kSetParameter, {T("ab"), R(1), R(5), R(0), T("")}, 1, Build().i32(0),
       Build().i32(5).text("ab").i32(1).i32(5), {kNothing}},
      {"set parameter, real", kSetParameter, {T("ab"), R(0), R(0), R(2.5), T("")}, 1, Build().i32(0),
       Build().i32(5).text("ab").i32(0).real(2.5), {kNothing}},
      {"set parameter, boolean", kSetParameter, {T("ab"), R(2), R(1.9), R(0), T("")}, 1, Build().i32(0),
       Build().i32(5).text("ab").i32(2).i32(1), {kNothing}},
      {"set parameter, text", kSetParameter, {T("ab"), R(3), R(0), R(0), T("txt")}, 1, Build().i32(0),
       Build().i32(5).text("ab").i32(3).text("txt"), {kNothing}},
      {"set product", kSetProduct, {R(1), R(2.5), comp, T("T"), R(300), T("P"), R(1e5)}, 1, Build().i32(0),
       Build().i32(2).i32(1).real(2.5).reals({0.4, 0.6}).real(300).real(1e5).text("T").text("P"), {kNothing}},
      {"report", kReport, {T("line")}, 1, Build().i32(0), Build().i32(3).text("line"), {kNothing}},
      {"numeric compound constant", kGetCompConstant, {T("mw")}, 3, Build().i32(0).i32(0).reals({0.018, 0.044}),
       Build().i32(6).text("mw"), {R(0), M(1, 2, {0.018, 0.044}), R(0)}},
      {"numeric compound constant, kind only", kGetCompConstant, {T("mw")}, 1,
       Build().i32(0).i32(0).reals({0.018, 0.044}), Build().i32(6).text("mw"), {R(0)}},
  };
#if QM_TEST_ENTRIES == 20
  // The log-message entry exists only in builds whose table has 20 entries.
  cases.push_back({"log message", kLogMessage, {T("hello")}, 1, Build().i32(0), Build().i32(18).text("hello"),
                   {kNothing}});
#endif
  return cases;
}

TEST_F(Gateway5, EachEntrySendsItsRequestAndShapesItsResults) {
  for (const Success& c : success_cases()) {
    SCOPED_TRACE(c.what);
    serve({c.reply});
    set_compounds(2.7);  // the count is truncated: N = 2
    EXPECT_EQ(run(c.index, c.args, c.lhs), c.results);
    EXPECT_EQ(standin::errors(), std::vector<Error>{});
    // The stack top stands at the last result, so it equals the number of outputs asked for.
    EXPECT_EQ(standin::top(), c.lhs);
    EXPECT_TRUE(standin::below_intact());
    std::vector<Bytes> seen = requests();
    // Each successful call sends exactly one request.
    ASSERT_EQ(seen.size(), 1u);
    expect_request(seen[0], c.request);
  }
}

// ---------------------------------------------------------------------------------------------
// Calls before the compound count is set (N = 0): whatever sends or receives per-compound values is
// refused with the message that names the count's setters, before anything is written; getFeedProp,
// whose reply alone tells, is refused when its reply turns out to hold them. The others work.

constexpr const char* kNoCompounds = "the number of compounds is not set; call qmInit or qmSetNumComps first";

struct BeforeCount {
  const char* what;
  int index;
  std::vector<Value> args;
  int lhs;
  Bytes reply;        // empty: refused before anything is written
  const char* error;  // null: the call works
  std::vector<Value> results;
};

std::vector<BeforeCount> before_count_cases() {
  // Refused calls have an empty reply, so the host gets no request and the mailbox must stay
  // untouched. getFeedProp is sent, and refused only when its reply's shape is 1 or 2; shape 0
  // yields the single real.
  const Value comp = M(1, 2, {0.4, 0.6});  // what a script that forgot the count would pass
  std::vector<BeforeCount> cases = {
      {"set product", kSetProduct, {R(1), R(2.5), comp, T("T"), R(300), T("P"), R(1e5)}, 1, {}, kNoCompounds, {}},
      {"compound constant", kGetCompConstant, {T("mw")}, 3, {}, kNoCompounds, {}},
      {"temperature-dependent property", kTDependent, {T("p"), R(300)}, 1, {}, kNoCompounds, {}},
      {"pressure-dependent property", kPDependent, {T("p"), R(1e5)}, 1, {}, kNoCompounds, {}},
      {"single-phase property", kSinglePhase, {T("h"), T("vapor"), R(300), R(1e5), comp}, 1, {}, kNoCompounds, {}},
      {"two-phase property", kTwoPhase, {T("k"), T("l"), T("v"), R(1), R(2), comp, comp}, 1, {}, kNoCompounds, {}},
      {"feed equilibrium", kFeedEquilibrium, {R(1)}, 2, {}, kNoCompounds, {}},
      {"equilibrium", kEquilibrium, {comp, T("T"), R(1), T("P"), R(2)}, 1, {}, kNoCompounds, {}},
      {"equilibrium property", kEquilibriumProperty, {T("h"), comp, T("T"), R(1), T("P"), R(2)}, 1, {},
       kNoCompounds, {}},
      {"feed property, a row in the reply", kFeedProp, {R(1), T("fraction")}, 1,
       Build().i32(0).i32(1).reals({0.4, 0.6}), kNoCompounds, {}},
      {"feed property, N x N in the reply", kFeedProp, {R(1), T("bip")}, 1, Build().i32(0).i32(2).reals({1, 2, 3, 4}),
       kNoCompounds, {}},
      {"feed property, one real", kFeedProp, {R(1), T("temperature")}, 1, Build().i32(0).i32(0).real(350), nullptr,
       {R(350)}},
      {"unit-operation name", kUnitOperationName, {}, 1, Build().i32(0).text("Mixer"), nullptr, {T("Mixer")}},
      {"number of feeds", kNumberOfFeeds, {}, 1, Build().i32(0).i32(2), nullptr, {R(2)}},
      {"number of products", kNumberOfProducts, {}, 1, Build().i32(0).i32(1), nullptr, {R(1)}},
      {"unit of measure", kUnitOfMeasure, {T("h")}, 1, Build().i32(0).text("J/mol"), nullptr, {T("J/mol")}},
      {"get parameter", kGetParameter, {T("x")}, 3, Build().i32(0).i32(0).real(1.5), nullptr, {R(0), R(0), R(1.5)}},
      {"set parameter", kSetParameter, {T("x"), R(0), R(0), R(2.5), T("")}, 1, Build().i32(0), nullptr, {kNothing}},
      {"report", kReport, {T("line")}, 1, Build().i32(0), nullptr, {kNothing}},
  };
#if QM_TEST_ENTRIES == 20
  cases.push_back({"log message", kLogMessage, {T("hello")}, 1, Build().i32(0), nullptr, {kNothing}});
#endif
  return cases;
}

TEST_F(Gateway5, BeforeTheCompoundCountOnlyCallsWithoutPerCompoundValuesWork) {
  // Covers both a count never set (SetUp leaves it at 0) and one set to 0 explicitly.
  for (bool explicitly_zero : {false, true}) {
    for (const BeforeCount& c : before_count_cases()) {
      SCOPED_TRACE(std::string(c.what) + (explicitly_zero ? ", after qmSetNumComps(0)" : ", never set"));
      // No reply is scripted for a call that must be refused before sending.
      serve(c.reply.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.reply});
      if (explicitly_zero) set_compounds(0);
      scrub();
      const Bytes before = mailbox_bytes();
      std::vector<Value> results = run(c.index, c.args, c.lhs);
      if (c.error) {
        EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, c.error}}));
        EXPECT_EQ(standin::top(), static_cast<int>(c.args.size()));  // the arguments, and no result
      } else {
        EXPECT_EQ(standin::errors(), std::vector<Error>{});
        EXPECT_EQ(results, c.results);
      }
      EXPECT_TRUE(standin::below_intact());
      if (c.reply.empty()) {
        EXPECT_EQ(mailbox_bytes(), before) << "a refused call left bytes in the mailbox";
      }
      // The refused getFeedProp cases still count one request, since their refusal comes after the
      // reply.
      EXPECT_EQ(requests().size(), c.reply.empty() ? 0u : 1u);
    }
  }
}

// The channel's own failure comes first; once the count is set, the same calls go through.
TEST_F(Gateway5, TheCompoundCountIsAskedForAfterTheChannelAndOnlyUntilItIsSet) {
  const Value comp = M(1, 2, {0.4, 0.6});
  // No host is served yet, so the ID-file error comes back although the count is also missing: the
  // channel's failure is reported first.
  run(kEquilibrium, {comp, T("T"), R(1), T("P"), R(2)});
  EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, kNoIdFile}}));
  serve({Build().i32(0).i32(1).reals({0.4, 0.6}), Build().i32(0).i32(1).reals({0.5, 0.5})});
  // Consumes the first reply and is refused because that reply holds a row of per-compound values.
  run(kFeedProp, {R(1), T("fraction")});
  EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, kNoCompounds}}));
  set_compounds(2);
  // With the count set, the second reply is shaped as a 1x2 row.
  EXPECT_EQ(run(kFeedProp, {R(1), T("fraction")}), std::vector<Value>{M(1, 2, {0.5, 0.5})});
  EXPECT_EQ(standin::errors(), std::vector<Error>{});
  EXPECT_EQ(requests().size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Texts of a text-valued compound constant, one per call, and never a stale or foreign one.

TEST_F(Gateway5, CompoundConstantTextsComeOneStringPerCall) {
  // The kind-1 reply carries one text per compound: three texts for N = 3, the middle one empty.
  // The second reply is never asked for.
  serve({Build().i32(0).i32(1).text("water").text("").text("CO2"), Build().i32(0).i32(3)});
  set_compounds(3);
  // A text-valued constant returns kind 1, an empty matrix in place of values, and 3; the texts
  // wait for qmGetNextString.
  EXPECT_EQ(run(kGetCompConstant, {T("name")}, 3), (std::vector<Value>{R(1), M(0, 0, {}), R(3)}));
  for (const char* expected : {"water", "", "CO2"}) {
    EXPECT_EQ(run(kGetNextString, {}), std::vector<Value>{T(expected)});
    EXPECT_EQ(standin::errors(), std::vector<Error>{});
  }
  // A fourth fetch after the three texts finds none.
  run(kGetNextString, {});
  EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, "Internal error: no string to return"}}));
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(Gateway5, NoStringIsReturnedOnceAnotherRequestWasWritten) {
  const Bytes texts = Build().i32(0).i32(1).text("a").text("b");
  struct Case {
    const char* what;
    std::vector<Bytes> replies;
    int index;
    std::vector<Value> args;
  } cases[] = {
      {"a numeric constant after the texts", {texts, Build().i32(0).i32(0).reals({1, 2})}, kGetCompConstant,
       {T("mw")}},
      {"another request", {texts, Build().i32(0).i32(3)}, kNumberOfFeeds, {}},
      {"a request that the host refused", {texts, Build().i32(1).text("no")}, kNumberOfFeeds, {}},
  };
  // Any request written after the texts clears them, even one the host refuses with status 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve(c.replies);
    set_compounds(2);
    run(kGetCompConstant, {T("name")}, 3);
    run(c.index, c.args);
    run(kGetNextString, {});
    EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, "Internal error: no string to return"}}));
    requests();
  }
  SCOPED_TRACE("before any compound constant");
  // The channel is unusable here after requests(), yet qmGetNextString reports its own missing
  // string rather than the channel's failure.
  run(kGetNextString, {});
  EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, "Internal error: no string to return"}}));
}

TEST_F(Gateway5, StringsSurviveACallThatWroteNothing) {
  serve({Build().i32(0).i32(1).text("a").text("b")});
  set_compounds(2);
  run(kGetCompConstant, {T("name")}, 3);
  run(kSetProduct, {R(1), R(0), M(1, 1, {1}), T("T"), R(1), T("P"), R(2)});  // wrong count: nothing written
  // The texts are still pending because nothing was written between the two calls.
  EXPECT_EQ(run(kGetNextString, {}), std::vector<Value>{T("a")});
  EXPECT_EQ(requests().size(), 1u);
}

// The host writes over the mailbox's last byte right after each reply, and the reply's last text
// ends there. The texts, fetched one call later, are handed out as they were checked: never read
// on past the mailbox, whatever the host has written since.
TEST_F(Gateway5, TextsAreHandedOutAsCheckedWhileTheHostWritesOverTheMailbox) {
  constexpr std::size_t kBox = 4096;
  constexpr int kRounds = 200;  // the host keeps a copy of each request in a pipe (256 slots) until the end
  const std::string last(kBox - 16, 'C');
  const Bytes reply = Build().i32(0).i32(1).text("water").text("").text(last);
  // The reply is exactly kBox bytes, so its last text ends on the mailbox's last byte, which the
  // racing host overwrites after each reply.
  ASSERT_EQ(reply.size(), kBox);
  serve(std::vector<Bytes>(kRounds, reply), kBox, true);
  set_compounds(3);
  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    run(kGetCompConstant, {T("name")}, 3);
    if (!standin::errors().empty()) {  // the host was faster than the check
      EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, "Internal error: invalid reply from unit operation"}}));
      ++refused;
      continue;
    }
    // When the reply passed its check, all three texts come back as they were then, the long one
    // included, whatever the host has written over the last byte since.
    for (const std::string& expected : {std::string("water"), std::string(), last})
      ASSERT_EQ(run(kGetNextString, {}), std::vector<Value>{T(expected)});
  }
  // Refusals are allowed and only counted; the figure is printed for information.
  std::printf("[ figures  ] racing host: %d of %d replies refused, the others read as checked\n", refused, kRounds);
}

// ---------------------------------------------------------------------------------------------
// Every failure of a channel operation: the exact text through cerro, no result.

struct Failure {
  // In each case, sent is how many requests the host must receive (0 when the call fails before
  // writing), and mailbox_size is the host's mailbox in bytes.
  const char* what;
  int index;
  std::vector<Value> args;
  int lhs;
  std::vector<Bytes> replies;
  const char* message;
  std::size_t sent;
  std::size_t mailbox_size;
};

TEST_F(Gateway5, EachFailureIsReportedWithItsExactText) {
  const Value comp = M(1, 2, {0.4, 0.6});
  const Value short_comp = M(1, 1, {1});
  const std::string text_value(513, 'v');
  // Checks made before sending (composition counts, text length, request size) send nothing.
  // Checks of the reply (value type, order, result count, phase count, reply size, status) come
  // after one request. With both compositions wrong the message names mole fraction 1, and a
  // host's text keeps its % signs as they are.
  Failure cases[] = {
      {"set product, composition of 1", kSetProduct, {R(1), R(0), short_comp, T("T"), R(1), T("P"), R(2)}, 1, {},
       "invalid number of values for mole fraction", 0, 8192},
      {"single-phase property, composition of 3", kSinglePhase,
       {T("h"), T("vapor"), R(300), R(1e5), M(3, 1, {1, 2, 3})}, 1, {},
       "invalid number of values for mole fraction", 0, 8192},
      {"two-phase property, second composition wrong", kTwoPhase,
       {T("k"), T("l"), T("v"), R(1), R(2), comp, short_comp}, 1, {},
       "invalid number of values for mole fraction 2", 0, 8192},
      {"two-phase property, both wrong", kTwoPhase, {T("k"), T("l"), T("v"), R(1), R(2), short_comp, short_comp},
       1, {}, "invalid number of values for mole fraction 1", 0, 8192},
      {"equilibrium, composition of 1", kEquilibrium, {short_comp, T("T"), R(1), T("P"), R(2)}, 1, {},
       "invalid number of values for mole fractions", 0, 8192},
      {"equilibrium property, composition of 1", kEquilibriumProperty,
       {T("h"), short_comp, T("T"), R(1), T("P"), R(2)}, 1, {}, "invalid number of values for mole fractions", 0,
       8192},
      {"text parameter of 513 characters", kSetParameter, {T("ab"), R(3), R(0), R(0), T(text_value)}, 1, {},
       "Value too large to transfer (max 512 characters)", 0, 8192},
      {"parameter of value type -1", kGetParameter, {T("x")}, 1, {Build().i32(0).i32(-1)},
       "Internal error: unexpected return data type", 1, 8192},
      {"parameter of value type 4", kGetParameter, {T("x")}, 4, {Build().i32(0).i32(4).i32(0)},
       "Internal error: unexpected return data type", 1, 8192},
      {"two-phase order 5", kTwoPhase, {T("k"), T("l"), T("v"), R(1), R(2), comp, comp}, 1,
       {Build().i32(0).i32(5).reals({1, 2})}, "internal error; invalid order", 1, 8192},
      {"host error, its text unchanged", kUnitOperationName, {}, 1, {Build().i32(1).text("100% wrong: %s %d")},
       "100% wrong: %s %d", 1, 8192},
      {"negative status with an empty text", kNumberOfFeeds, {}, 1, {Build().i32(-3).text("")}, "", 1, 8192},
      {"two results of a one-block reply", kTwoPhase, {T("k"), T("l"), T("v"), R(1), R(2), comp, comp}, 2,
       {Build().i32(0).i32(1).reals({1, 2})}, "Internal error: reply has one result only", 1, 8192},
      {"a negative phase count", kFeedEquilibrium, {R(1)}, 1, {Build().i32(0).i32(-1)},
       "Internal error: invalid reply from unit operation", 1, 8192},
      {"a reply that runs past the mailbox", kFeedProp, {R(1), T("p")}, 1, {Build().i32(0).i32(2).reals({1, 2})},
       "Internal error: invalid reply from unit operation", 1, 32},
      {"a request that does not fit the mailbox", kTDependent, {T(std::string(40, 'p')), R(300)}, 1, {},
       "Internal error: request too large for shared memory", 0, 32},
  };
  // Each case gets a fresh host with its own mailbox size. The 32-byte cases make a 2x2 reply and
  // a 40-character property name too big for it.
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.what);
    serve(c.replies, c.mailbox_size);
    set_compounds(2);
    scrub();
    const Bytes before = mailbox_bytes();
    run(c.index, c.args, c.lhs);
    EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, c.message}}));
    if (c.sent == 0) {
      // The mailbox stays as scrubbed for calls that fail before sending.
      EXPECT_EQ(mailbox_bytes(), before) << "a call that sent nothing left bytes in the mailbox";
    }
    EXPECT_EQ(requests().size(), c.sent);
  }
}

// The mailbox bytes that a request covers are kept before it is written, so that a call failing
// before it signals the host can put them back; when they cannot be kept, nothing is written.
TEST_F(Gateway5, ARequestWhoseCoveredBytesCannotBeKeptIsNotWritten) {
  constexpr int kCount = 200;  // a request of 1636 bytes
  const std::vector<double> fractions(kCount, 1.0 / kCount);
  const Value composition = M(1, kCount, fractions);
  const std::vector<Value> args = {R(1), R(0), composition, T("T"), R(1), T("P"), R(2)};
  serve({Build().i32(0)});
  set_compounds(kCount);
  scrub();
  const Bytes before = mailbox_bytes();
  allocation::Failure large;
  // Only allocations of 1024 bytes or more fail, which reaches the copy of the 1636 covered bytes
  // but lets the call's smaller allocations through.
  large.at_least = 1024;
  run_failing(large, kSetProduct, args);
  EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, "Internal error: out of memory"}}));
  // Nothing was written, so the scrubbed mailbox is unchanged.
  EXPECT_EQ(mailbox_bytes(), before);
  // Once the bytes can be kept, the same call is written and sent whole.
  run(kSetProduct, args);
  EXPECT_TRUE(standin::errors().empty());
  const std::vector<Bytes> seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  Build expected;
  // The expected bytes are built one real at a time for the 200 fractions, in the order the
  // request lays them out.
  expected.i32(qm::kSetProduct).i32(1).real(0);
  for (double x : fractions) expected.real(x);
  expect_request(seen[0], expected.real(1).real(2).text("T").text("P"));
}

TEST_F(Gateway5, AnUnusableChannelIsReportedAndNothingIsSent) {
  struct Case {
    int index;
    std::vector<Value> args;
  } cases[] = {
      {kUnitOperationName, {}}, {kFeedProp, {R(1), T("p")}}, {kTDependent, {T("p"), R(1)}},
      {kGetParameter, {T("x")}}, {kSetParameter, {T("x"), R(3), R(0), R(0), T(std::string(513, 'v'))}},
      {kSetProduct, {R(1), R(0), M(1, 1, {1}), T("T"), R(1), T("P"), R(2)}},
  };
  // No serve: the channel stays unusable from SetUp, yet qmSetNumComps still works without it.
  set_compounds(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(kNames[c.index - 1]);
    run(c.index, c.args);
    // The 513-character text and the composition of 1 also get the ID-file error, so the channel's
    // failure is reported before those value checks.
    EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, kNoIdFile}}));
  }
}

// ---------------------------------------------------------------------------------------------
// Argument errors are Scilab's own, come first (even with the channel unusable) and send nothing.

TEST_F(Gateway5, ArgumentErrorsComeFromScilabsRoutinesAndSendNothing) {
  struct Case {
    const char* what;
    int index;
    std::vector<Value> args;
    int lhs;
    int code;
  } cases[] = {
      {"one argument of two", kFeedProp, {R(1)}, 1, 77},
      {"five results of four", kGetParameter, {T("x")}, 5, 78},
      {"a two-element string matrix", kTDependent, {standin::texts(1, 2, {"a", "b"}), R(300)}, 1, 999},
      {"a string for an integer, the next argument unread", kFeedProp, {T("1"), R(2)}, 1, 201},
      {"a matrix for a scalar", kTDependent, {T("p"), M(1, 2, {1, 2})}, 1, 204},
      {"a complex scalar", kTDependent, {T("p"), M(1, 1, {1, 2})}, 1, 202},
      {"a boolean for a real", kPDependent, {T("p"), standin::boolean()}, 1, 201},
      {"a matrix for a composition", kEquilibrium, {M(2, 2, {1, 2, 3, 4}), T("T"), R(1), T("P"), R(2)}, 1, 214},
      {"a string for a composition", kSinglePhase, {T("h"), T("v"), R(1), R(2), T("c")}, 1, 201},
      {"texts beyond the character buffer", kSetProduct,
       {R(1), R(0), M(1, 2, {1, 2}), T(std::string(3000, 'a')), R(1), T(std::string(3000, 'b')), R(2)}, 1, 999},
  };
  // The argument error comes first whether or not the channel is usable; requests are counted only
  // when a host is served.
  for (bool usable : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (usable ? ", channel usable" : ", channel unusable"));
      if (usable) serve({});
      set_compounds(2);
      run(c.index, c.args, c.lhs);
      ASSERT_EQ(standin::errors().size(), 1u);
      // Only the error code is compared; its text is printed when the code differs.
      EXPECT_EQ(standin::errors()[0].code, c.code) << standin::errors()[0].text;
      if (usable) {
        EXPECT_EQ(requests().size(), 0u);
      }
    }
  }
}

// An integer argument that is not finite, or outside the int32 range once its fraction is dropped,
// has no int32 to send: it is refused before anything is converted or sent, and no result is made.
TEST_F(Gateway5, IntegerArgumentsOutsideTheInt32RangeAreRefusedAndNothingIsSent) {
  const Value comp = M(1, 2, {0.4, 0.6});
  struct Integer {
    int index;
    std::vector<Value> args;
    int argument;  // the integer's position, from 1
  } integers[] = {
      {kSetNumComps, {R(1)}, 1},
      {kFeedProp, {R(1), T("p")}, 1},
      {kSetProduct, {R(1), R(2.5), comp, T("T"), R(300), T("P"), R(1e5)}, 1},
      {kSetParameter, {T("ab"), R(1), R(5), R(0), T("")}, 2},
      {kSetParameter, {T("ab"), R(1), R(5), R(0), T("")}, 3},
      {kFeedEquilibrium, {R(1)}, 1},
  };
  // NaN, both infinities, 2^31, 3e9, one below INT32_MIN and -1e300: none of them truncates to an
  // int32.
  const double refused[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 2147483648.0, 3e9, -2147483649.0, -1e300};
  for (const Integer& integer : integers) {
    SCOPED_TRACE(std::string(kNames[integer.index - 1]) + ", argument " + std::to_string(integer.argument));
    serve({});
    set_compounds(2);
    for (double value : refused) {
      SCOPED_TRACE(value);
      std::vector<Value> args = integer.args;
      // Only the argument under test is replaced, and the others stay valid, so the error can only
      // come from it.
      args[static_cast<std::size_t>(integer.argument - 1)] = R(value);
      run(integer.index, args);
      EXPECT_EQ(standin::errors(),
                (std::vector<Error>{{0, "expected an integer value for input argument " +
                                            std::to_string(integer.argument)}}));
      EXPECT_EQ(standin::top(), static_cast<int>(args.size()));  // the arguments, and no result
      EXPECT_TRUE(standin::below_intact());
      // Even a refused qmSetNumComps leaves the count as it was.
      EXPECT_EQ(qm::gateway5::state().compounds, 2);
    }
    EXPECT_EQ(requests().size(), 0u);
  }
}

// The fraction is dropped: the values at the ends of the int32 range are still integers, and a
// compound count of 0 or below is kept as given.
TEST_F(Gateway5, IntegerArgumentsAtTheEndsOfTheInt32RangeAreSent) {
  serve({Build().i32(0).i32(0).real(7), Build().i32(0).i32(0).real(8)});
  set_compounds(2);
  // Truncation toward zero: 2147483647.9 sends INT32_MAX and -2147483648.9 sends INT32_MIN.
  EXPECT_EQ(run(kFeedProp, {R(2147483647.9), T("p")}), std::vector<Value>{R(7)});
  EXPECT_EQ(run(kFeedProp, {R(-2147483648.9), T("p")}), std::vector<Value>{R(8)});
  EXPECT_EQ(standin::errors(), std::vector<Error>{});
  std::vector<Bytes> seen = requests();
  ASSERT_EQ(seen.size(), 2u);
  expect_request(seen[0], Build().i32(1).i32(2147483647).text("p"));
  expect_request(seen[1], Build().i32(1).i32(INT32_MIN).text("p"));
  // 0.5 becomes 0 and -3.7 becomes -3, and the count is kept as given.
  for (double count : {0.5, -3.7}) {
    set_compounds(count);
    EXPECT_EQ(qm::gateway5::state().compounds, static_cast<int>(count));
  }
}

TEST_F(Gateway5, AFullStackStopsTheCallBeforeTheHostIsAsked) {
  serve({});
  set_compounds(2);
  standin::reset();
  standin::push(T("p"));
  standin::push(R(300));
  // With the room limited to 4, the call stops with error code 17, and no request is written.
  standin::limit_room(4);
  standin::call(kTDependent, 1);
  ASSERT_EQ(standin::errors().size(), 1u);
  EXPECT_EQ(standin::errors()[0].code, 17);
  EXPECT_EQ(requests().size(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The stack as the platform's Scilab 5 lays it out: on Linux, apart from its common block, which
// holds its address, and moved when Scilab changes its size (here before every call). A gateway
// that took the block for the stack would read its arguments from the block and write over it.

TEST_F(Gateway5, TheStackIsReachedThroughItsCommonBlockWhereverItMoves) {
  // Three replies: the number of feeds first, then one row for each feed-property call.
  serve({Build().i32(0).i32(3), Build().i32(0).i32(1).reals({1.5, 2.5}), Build().i32(0).i32(1).reals({3.5, 4.5})});
  // The number of feeds needs no compound count, so it runs before set_compounds.
  EXPECT_EQ(run(kNumberOfFeeds, {}), std::vector<Value>{R(3)});
  EXPECT_TRUE(standin::stack_block_intact());
  set_compounds(2);
  EXPECT_EQ(qm::gateway5::state().compounds, 2);
  EXPECT_EQ(run(kFeedProp, {R(1), T("abc")}), std::vector<Value>{M(1, 2, {1.5, 2.5})});
  EXPECT_TRUE(standin::stack_block_intact());
  EXPECT_EQ(run(kFeedProp, {R(2), T("de")}), std::vector<Value>{M(1, 2, {3.5, 4.5})});
  EXPECT_TRUE(standin::stack_block_intact());
  EXPECT_EQ(standin::errors(), std::vector<Error>{});
  std::vector<Bytes> seen = requests();
  ASSERT_EQ(seen.size(), 3u);
  // seen[0] is the number-of-feeds request. The two feed-property requests carry their own feed
  // numbers and names, read from wherever the stack had moved.
  expect_request(seen[1], Build().i32(1).i32(1).text("abc"));
  expect_request(seen[2], Build().i32(1).i32(2).text("de"));
}

// ---------------------------------------------------------------------------------------------
// The table: names in interface order, its length per build, nothing outside it.

TEST_F(Gateway5, EachIndexChecksUnderItsOwnName) {
  for (int index = 1; index <= QM_TEST_ENTRIES; ++index) {
    SCOPED_TRACE(index);
    // Nine arguments exceed every entry's argument count, so each entry fails its count check with
    // code 77 after checking under its name.
    run(index, std::vector<Value>(9, R(1)));  // more arguments than any entry takes
    EXPECT_EQ(standin::checked_name(), kNames[index - 1]);
    ASSERT_EQ(standin::errors().size(), 1u);
    EXPECT_EQ(standin::errors()[0].code, 77);
  }
}

TEST_F(Gateway5, AnIndexOutsideTheTableDoesNothing) {
  serve({});
  // 0, negative indices and any index past the table, including 21 and 99, leave the argument on
  // the stack, raise nothing and check no name.
  for (int index : {-1, 0, QM_TEST_ENTRIES + 1, 21, 99}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(run(index, {T("x")}), std::vector<Value>{T("x")});
    EXPECT_EQ(standin::top(), 1);
    EXPECT_EQ(standin::errors(), std::vector<Error>{});
    EXPECT_EQ(standin::checked_name(), "");
  }
  EXPECT_EQ(requests().size(), 0u);
}

// The cancel message compiled into the library must equal the one the build passes to the test.
TEST_F(Gateway5, TheBuildSpellsTheCancelMessageOfItsRelease) { EXPECT_STREQ(qm::kCancelMessage, QM_TEST_CANCEL_MESSAGE); }

// ---------------------------------------------------------------------------------------------
// Bounds: the text parameter, a value type without a value, the log message.

TEST_F(Gateway5, TextParameterOf512CharactersIsSent) {
  const std::string value(512, 'v');
  serve({Build().i32(0)});
  run(kSetParameter, {T("ab"), R(3), R(0), R(0), T(value)});
  EXPECT_EQ(standin::errors(), std::vector<Error>{});
  std::vector<Bytes> seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  // 512 characters is the longest text parameter sent; 513 are refused.
  expect_request(seen[0], Build().i32(5).text("ab").i32(3).text(value));
}

TEST_F(Gateway5, AnUnknownValueTypeIsSentWithNothingAfterIt) {
  serve({Build().i32(0)});
  scrub();
  // Type 7 is outside the value table, so the request ends after the type, and the next two
  // scrubbed bytes show that nothing was written.
  run(kSetParameter, {T("ab"), R(7), R(0), R(0), T("")});
  EXPECT_EQ(standin::errors(), std::vector<Error>{});
  std::vector<Bytes> seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  expect_request(seen[0], Build().i32(5).text("ab").i32(7).chars("\xAA\xAA"));
}

#if QM_TEST_ENTRIES == 20
TEST_F(Gateway5, LogMessagesOfUpTo2040CharactersAreSentWhole) {
  // 2040 characters go whole. 2041 are cut to the first 2030 followed by "...", written as one
  // text, and the scrubbed byte after it marks the end.
  const std::string whole(2040, 'w'), cut(2041, 'c');
  serve({Build().i32(0), Build().i32(0)});
  scrub();
  run(kLogMessage, {T(whole)});
  scrub();
  run(kLogMessage, {T(cut)});
  EXPECT_EQ(standin::errors(), std::vector<Error>{});
  std::vector<Bytes> seen = requests();
  ASSERT_EQ(seen.size(), 2u);
  expect_request(seen[0], Build().i32(18).text(whole).chars("\xAA"));
  expect_request(seen[1], Build().i32(18).chars(cut.substr(0, 2030)).text("...").chars("\xAA"));
}
#else
TEST_F(Gateway5, ThisBuildHasNoLogMessage) {
  serve({});
  // Index 20 is outside this build's table, so it behaves like any unknown index.
  EXPECT_EQ(run(20, {T("hello")}), std::vector<Value>{T("hello")});
  EXPECT_EQ(standin::errors(), std::vector<Error>{});
  EXPECT_EQ(requests().size(), 0u);
}
#endif

// ---------------------------------------------------------------------------------------------
// The phase-number buffer.

Bytes equilibrium_reply(std::vector<std::int32_t> phases) {
  Build b;
  // The reply is status 0, the phase count, the phase numbers, 2 reals per phase, then 1 and 2.
  // For {3, 1} that is i32 0, 2, 3, 1, four reals of 0.5, then 1 and 2.
  b.i32(0).i32(static_cast<std::int32_t>(phases.size()));
  for (std::int32_t p : phases) b.i32(p);
  for (std::size_t i = 0; i < 2 * phases.size(); ++i) b.real(0.5);  // values, and compositions with N = 1
  return b.real(1).real(2);
}

TEST_F(Gateway5, ThePhaseNumberBufferGrowsOnlyWhenNeededAndIsReleasedAtUnload) {
  serve({equilibrium_reply({1, 2, 3}), equilibrium_reply({3, 1}), equilibrium_reply({5, 4, 3, 2, 1})});
  set_compounds(1);
  qm::gateway5::State& s = qm::gateway5::state();
  EXPECT_EQ(run(kFeedEquilibrium, {R(1)})[0], M(3, 1, {1, 2, 3}));
  // The buffer's address is kept to check that a smaller reply reuses it.
  const std::int32_t* first = s.phases;
  EXPECT_EQ(s.phase_capacity, 3);
  EXPECT_EQ(run(kFeedEquilibrium, {R(1)})[0], M(2, 1, {3, 1}));
  // Two phases fit the capacity of 3, so the buffer is not replaced.
  EXPECT_EQ(s.phases, first);
  EXPECT_EQ(s.phase_capacity, 3);
  EXPECT_EQ(run(kFeedEquilibrium, {R(1)})[0], M(5, 1, {5, 4, 3, 2, 1}));
  // Five phases exceed it, and the buffer grows to exactly 5.
  EXPECT_EQ(s.phase_capacity, 5);
  qm::release_gateway();
  // Releasing frees the buffer and zeroes both the pointer and the capacity.
  EXPECT_EQ(s.phases, nullptr);
  EXPECT_EQ(s.phase_capacity, 0);
}

TEST_F(Gateway5, AFailedAllocationIsReported) {
  struct Case {
    const char* what;
    Bytes reply;
    int index;
    std::vector<Value> args;
  } cases[] = {
      {"the phase-number buffer", equilibrium_reply({1, 2}), kFeedEquilibrium, {R(1)}},
      {"the copy of a constant's texts", Build().i32(0).i32(1).text("water"), kGetCompConstant, {T("name")}},
  };
  allocation::Failure arrays;
  // Only new[] fails, so the cases show that both buffers come from array allocations, while other
  // allocations proceed.
  arrays.arrays_only = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Released first, so a buffer left by an earlier case cannot spare the allocation.
    qm::release_gateway();
    serve({c.reply});
    set_compounds(1);
    EXPECT_EQ(run_failing(arrays, c.index, c.args).size(), 1u);  // the argument, no result
    EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, "Internal error: out of memory"}}));
    requests();
  }
  // The failed allocations leave capacity 0 and no texts pending for qmGetNextString.
  EXPECT_EQ(qm::gateway5::state().phase_capacity, 0);
  run(kGetNextString, {});
  EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, "Internal error: no string to return"}}));
}

// A failure in the gateway's own text and error paths (a text growing its buffer) becomes a Scilab
// error through cerro; the exception never leaves the interface routine, no result is made, and the
// next call works.
TEST_F(Gateway5, AnExceptionInTheCallPathIsReportedAndStaysInTheGateway) {
  const std::string long_text(3000, 't');
  constexpr const char* kOutOfMemory = "Internal error: out of memory";
  constexpr const char* kUnexpected = "Internal error: unexpected failure";
  // The gateway's reused texts: the one that starts small must grow for the long text.
  std::string& call_error = qm::channel().call_error;   // text results and host errors
  std::string& message = qm::gateway5::state().message;  // what goes to cerro
  struct Case {
    const char* what;
    int index;
    std::vector<Value> args;
    int lhs;
    Bytes reply;
    std::string* small;
    bool bad_alloc;
    const char* message;
  } cases[] = {
      {"a long unit-operation name", kUnitOperationName, {}, 1, Build().i32(0).text(long_text), &call_error, true,
       kOutOfMemory},
      {"a long unit of measure", kUnitOfMeasure, {T("h")}, 1, Build().i32(0).text(long_text), &call_error, true,
       kOutOfMemory},
      {"a long text parameter", kGetParameter, {T("x")}, 4, Build().i32(0).i32(3).text(long_text), &call_error,
       true, kOutOfMemory},
      {"a long host error, read", kNumberOfFeeds, {}, 1, Build().i32(1).text(long_text), &call_error, true,
       kOutOfMemory},
      {"a long host error, raised", kTDependent, {T("p"), R(1)}, 1, Build().i32(1).text(long_text + "%"), &message,
       true, kOutOfMemory},
      {"another failure in a text result", kUnitOperationName, {}, 1, Build().i32(0).text(long_text), &call_error,
       false, kUnexpected},
      {"another failure in raising a host error", kNumberOfProducts, {}, 1, Build().i32(1).text(long_text),
       &message, false, kUnexpected},
  };
  allocation::Failure large;
  // Holding the 3000-character text needs at least 2048 bytes, so its growth fails while smaller
  // allocations go through.
  large.at_least = 2048;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve({c.reply, Build().i32(0).i32(3)});
    set_compounds(1);
    // Only the case's own text starts small and must grow; the other gets room for twice the long
    // text in advance, so the failure hits exactly the growth under test.
    for (std::string* text : {&call_error, &message}) {
      text->clear();
      if (text == c.small)
        text->shrink_to_fit();
      else
        text->reserve(2 * long_text.size());
    }
    // bad_alloc gives the out-of-memory message; the other exception gives the unexpected-failure
    // one.
    large.bad_alloc = c.bad_alloc;
    EXPECT_EQ(run_failing(large, c.index, c.args, c.lhs), c.args);  // no result made
    EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, c.message}}));
    EXPECT_TRUE(standin::below_intact());
    // The second reply answers this call, showing that the gateway works again after the failure.
    EXPECT_EQ(run(kNumberOfFeeds, {}), std::vector<Value>{R(3)});
    EXPECT_TRUE(standin::errors().empty());
    EXPECT_EQ(requests().size(), 2u);
  }
}

// With QUILLMERE_RECORD set, every request the gateway sends goes into the record with its reply,
// decoded, in the form of qmhost's record; a report's lines come from "Report.txt" as qmhost reads
// them. Each case is a fresh load of the library.
class Gateway5Record : public Gateway5 {
 protected:
  void SetUp() override {
    Gateway5::SetUp();
    old_dir_ = std::filesystem::current_path();
    // The working directory moves into the temporary folder, where Report.txt is written and read.
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    // Unset so that later tests load without recording.
    unsetenv(qm::record::kRecordVariable);
    std::filesystem::current_path(old_dir_);
    qm::release_gateway();  // as at unload: the record's file is closed
    Gateway5::TearDown();
  }
  // The library as loaded with the variable set to path.
  static void load(const std::string& path) {
    // Set before start_gateway, which reads it at load.
    setenv(qm::record::kRecordVariable, path.c_str(), 1);
    qm::start_gateway();
  }

  qmtest::TempDir dir_;
  std::filesystem::path old_dir_;
};

TEST_F(Gateway5Record, EveryRequestIsRecordedWithItsReplyAsQmhostRecordsIt) {
  using Json = qm::record::Json;
  load(dir_.file("calls.jsonl"));
  // The lines end in CR LF as read_report_lines expects, and appear in the record as "first" and
  // "second".
  dir_.write("Report.txt", "first\r\nsecond\r\n");
  // The replies come in call order. The second has status 5, so its text goes unchanged both to
  // the script and into the record.
  serve({Build().i32(0).text("Mixer"), Build().i32(5).text("no flow, 100%"), Build().i32(0), Build().i32(0)});
  set_compounds(2);
  EXPECT_EQ(run(kUnitOperationName, {}), std::vector<Value>{T("Mixer")});
  run(kFeedProp, {R(1), T("flow")});
  EXPECT_EQ(standin::errors(), (std::vector<Error>{{0, "no flow, 100%"}}));
  run(kReport, {T("line")});
  run(kSetProduct, {R(1), R(2.5), M(1, 2, {0.4, 0.6}), T("T"), R(300), T("P"), R(1e5)});
  EXPECT_TRUE(standin::errors().empty());
  requests();

  auto hex = [](const Bytes& b) { return qm::record::hex(b.data(), b.size()); };
  // Each line holds the sequence number from 1, the code, the request name, the decoded fields,
  // the request's bytes in hex, the status, and either the decoded reply or the host's error text.
  // A report's lines follow its fields.
  const Json expected[] = {
      {{"seq", 1}, {"code", 12}, {"request", "unit-operation name"}, {"fields", Json::object()},
       {"bytes", "0c000000"}, {"status", 0}, {"reply", {{"name", "Mixer"}}}},
      {{"seq", 2}, {"code", 1}, {"request", "feed property"}, {"fields", {{"feed number", 1}, {"property name", "flow"}}},
       {"bytes", hex(Build().i32(1).i32(1).text("flow"))}, {"status", 5}, {"error", "no flow, 100%"}},
      {{"seq", 3}, {"code", 3}, {"request", "report"},
       {"fields", {{"report text", "line"}, {"report lines", {"first", "second"}}}},
       {"bytes", hex(Build().i32(3).text("line"))}, {"status", 0}, {"reply", Json::object()}},
      {{"seq", 4}, {"code", 2}, {"request", "set product"},
       {"fields", {{"product number", 1}, {"amount", 2.5}, {"composition", {0.4, 0.6}},
                   {"first specification value", 300.0}, {"second specification value", 1e5},
                   {"first specification name", "T"}, {"second specification name", "P"}}},
       {"bytes", hex(Build().i32(2).i32(1).real(2.5).reals({0.4, 0.6}).real(300).real(1e5).text("T").text("P"))},
       {"status", 0}, {"reply", Json::object()}},
  };
  std::ifstream in(dir_.file("calls.jsonl"), std::ios::binary);
  std::vector<Json> lines;
  // The lines are parsed and compared as JSON, so key order and number spelling in the file do not
  // matter.
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
}

TEST_F(Gateway5Record, AFileThatCannotBeOpenedIsSaidOnceOnTheConsoleAndTheCallsGoOn) {
  // A directory cannot be opened as the record file.
  load(dir_.path());  // a folder
  serve({Build().i32(0).i32(3), Build().i32(0).i32(4)});
  EXPECT_EQ(run(kNumberOfFeeds, {}), std::vector<Value>{R(3)});
  EXPECT_EQ(standin::printed(), "Quillmere gateway: QUILLMERE_RECORD names \"" + dir_.path() +
                                    "\", which cannot be opened (Is a directory): the calls are not recorded.\n");
  // The message is printed on the first call only; recording stays off and the calls keep working.
  EXPECT_EQ(run(kNumberOfFeeds, {}), std::vector<Value>{R(4)});
  EXPECT_EQ(standin::printed(), "");
  EXPECT_EQ(qm::channel().watcher, nullptr);
  EXPECT_TRUE(standin::errors().empty());
}

}  // namespace
