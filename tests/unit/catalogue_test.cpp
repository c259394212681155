// Request layouts byte for byte, the reply readers with their bounds, and the reply writers read back.
#include <gtest/gtest.h>

#include <functional>

#include "golden_requests.h"
#include "channel/catalogue.h"

using namespace qmtest;

namespace {

const double x2[] = {0.25, 0.75};
const double x3[] = {0.1, 0.2, 0.7};
const qm::RealSpan comp2{x2, 2};
const qm::RealSpan comp3{x3, 3};

// Each golden request written into a mailbox prefilled with 0xEE: its bytes exactly, and nothing
// written past them.
TEST(Requests, LayoutsAreByteExact) {
  // Each row is written into a mailbox four kilobytes long, far larger than any golden request, so
  // a failed write here can only come from the writer itself.
  for (const GoldenRequest& c : golden_requests()) {
    // The 0xEE fill makes every byte the writer touches show up, including any byte written past
    // the request.
    Bytes box(4096, 0xEE);
    EXPECT_TRUE(c.write(qm::Mailbox{box.data(), box.size()})) << c.what;
    // One byte past the request is kept so that the appended "EE" proves the writer stopped
    // exactly at the end; for example, a 16-byte request is compared as 17 bytes whose last byte
    // must still be the fill.
    box.resize(c.bytes.size() + 1);
    EXPECT_EQ(box, Bytes(Build().append(c.bytes).hex("EE"))) << c.what;
  }
}

TEST(Requests, EveryCodeHasAGoldenRequest) {
  // The vector has kLastCode + 1 slots so that each code indexes its own slot; slot 0 is never
  // checked.
  std::vector<bool> seen(qm::kLastCode + 1);
  for (const GoldenRequest& c : golden_requests()) {
    // Every golden request starts with its four-byte code, so a shorter row could not be read
    // below.
    ASSERT_GE(c.bytes.size(), 4u) << c.what;
    std::int32_t code;
    // Build::i32 wrote the code little-endian, and memcpy reads it in host order, so this
    // comparison holds on a little-endian host.
    std::memcpy(&code, c.bytes.data(), 4);
    EXPECT_EQ(code, c.code) << c.what;
    // at() throws for a code outside 0..kLastCode, so a row with a stray code fails the test
    // instead of writing out of bounds.
    seen.at(c.code) = true;
  }
  for (std::int32_t code = 1; code <= qm::kLastCode; ++code) EXPECT_TRUE(seen[code]) << qm::request_name(code);
}

TEST(Requests, SetProductOffsetsWithTwoCompounds) {
  // The offsets checked follow the golden layout: code at 0, product number at 4, amount at 8,
  // composition reals at 16 and 24, the two specification values at 32 and 40, then the first
  // specification name from 48.
  Bytes box(256, 0);
  ASSERT_TRUE(qm::request::set_product({box.data(), box.size()}, 1, 9, comp2, {"abc", 5}, {"de", 7}));
  // memcpy reads a double from any offset, aligned or not.
  auto real_at = [&](std::size_t offset) {
    double v;
    std::memcpy(&v, &box[offset], 8);
    return v;
  };
  EXPECT_EQ(real_at(16), 0.25);
  EXPECT_EQ(real_at(24), 0.75);
  EXPECT_EQ(real_at(32), 5);
  EXPECT_EQ(real_at(40), 7);
  // The first name is read up to its zero byte, so this also checks that "abc" is terminated right
  // after its third character.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&box[48])), "abc");
}

TEST(Requests, RowAndColumnCompositionsAreTheSameBytes) {
  // The gateway hands a row and a column over as the same contiguous values.
  Bytes a(128, 0), b(128, 0);
  const double column[] = {0.1, 0.2, 0.7};
  // Both calls pass three contiguous doubles with the same values, so equal mailboxes show the
  // layout depends only on the values and the count.
  ASSERT_TRUE(qm::request::equilibrium({a.data(), a.size()}, comp3, {"T", 1}, {"P", 2}));
  ASSERT_TRUE(qm::request::equilibrium({b.data(), b.size()}, {column, 3}, {"T", 1}, {"P", 2}));
  EXPECT_EQ(a, b);
}

TEST(Requests, LogMessageBoundPerGateway) {
  struct Case {
    std::size_t length;
    qm::LogBound bound;
    bool whole;
  } cases[] = {
      {2039, qm::LogBound::scilab6, true},  {2040, qm::LogBound::scilab6, false},
      {2040, qm::LogBound::scilab5, true},  {2041, qm::LogBound::scilab5, false},
      {5000, qm::LogBound::scilab6, false}, {0, qm::LogBound::scilab6, true},
  };
  for (const Case& c : cases) {
    std::string message(c.length, 'm');
    Bytes box(4096, 0xEE);
    ASSERT_TRUE(qm::request::log_message({box.data(), box.size()}, message, c.bound));
    // The message starts after the four-byte code and is read up to its zero byte.
    std::string sent(reinterpret_cast<char*>(&box[4]));
    if (c.whole) {
      EXPECT_EQ(sent, message) << c.length;
    } else {
      // A cut message is 2030 characters plus "...", 2033 in all; after the code it fills offsets
      // 4 to 2036, with its zero byte at 2037.
      EXPECT_EQ(sent, std::string(2030, 'm') + "...") << c.length;
      EXPECT_EQ(box[2038], 0xEE) << "the cut request ends at offset 2037";
    }
  }
}

TEST(Requests, RequestThatDoesNotFitIsRefusedUntouched) {
  for (const GoldenRequest& c : golden_requests()) {
    // Each golden request holds at least its four-byte code, so length - 1 cannot wrap around.
    const std::size_t length = c.bytes.size();
    // One byte short of the request, and an empty mailbox.
    for (std::size_t size : {length - 1, std::size_t{0}}) {
      // The vector is length bytes long, but the mailbox passed claims only size of them, so a
      // writer that ignored its bound would show up as changed bytes here.
      Bytes box(length, 0xEE);
      EXPECT_FALSE(c.write({box.data(), size})) << c.what << " in " << size << " bytes";
      EXPECT_EQ(box, Bytes(length, 0xEE)) << c.what << ": nothing may be written";
    }
    // Exactly the request's size fits.
    Bytes box(length, 0xEE);
    // The boundary case: a mailbox of exactly the request's length must be accepted.
    EXPECT_TRUE(c.write({box.data(), box.size()})) << c.what;
  }
}

// Reply readers ---------------------------------------------------------------------------------

qm::Mailbox box_of(Bytes& b) { return {b.data(), b.size()}; }

TEST(Replies, ShapeCodesGiveOneNOrNSquaredValues) {
  struct Case {
    std::int32_t shape;
    qm::Block block;
    std::size_t count;
  } cases[] = {{0, qm::Block::scalar, 1}, {1, qm::Block::vector, 3}, {-1, qm::Block::vector, 3},
               {2, qm::Block::matrix, 9}, {7, qm::Block::matrix, 9}};
  for (const Case& c : cases) {
    Build reply;
    // The reply is status 0, the shape code, then count reals. The values are i + 0.5, so the last
    // one is count - 0.5, for example 8.5 for the nine matrix values.
    reply.i32(0).i32(c.shape);
    for (std::size_t i = 0; i < c.count; ++i) reply.real(i + 0.5);
    qm::Shaped out;
    ASSERT_EQ(qm::reply::shaped(box_of(reply.bytes), 3, out), qm::Parse::ok) << c.shape;
    EXPECT_EQ(out.block, c.block);
    ASSERT_EQ(out.values.count, c.count);
    EXPECT_EQ(out.values.at(c.count - 1), c.count - 0.5);
  }
}

TEST(Replies, ParameterOfEveryTypeAndAnUnknownOne) {
  // The value type codes run 0 real, 1 integer, 2 boolean and 3 text. A boolean's value travels as
  // an i32.
  Bytes real = Build().i32(0).i32(0).real(1.5), integer = Build().i32(0).i32(1).i32(7),
        boolean = Build().i32(0).i32(2).i32(1), text = Build().i32(0).i32(3).text("on"),
        unknown = Build().i32(0).i32(-1).i32(0);
  qm::Parameter p;
  ASSERT_EQ(qm::reply::parameter(box_of(real), p), qm::Parse::ok);
  EXPECT_EQ(p.real, 1.5);
  ASSERT_EQ(qm::reply::parameter(box_of(integer), p), qm::Parse::ok);
  EXPECT_EQ(p.integer, 7);
  ASSERT_EQ(qm::reply::parameter(box_of(boolean), p), qm::Parse::ok);
  EXPECT_EQ(p.type, qm::kBoolean);
  EXPECT_EQ(p.integer, 1);
  ASSERT_EQ(qm::reply::parameter(box_of(text), p), qm::Parse::ok);
  EXPECT_EQ(p.text, "on");
  // Type -1 gives unknown_code, not malformed, even though a full i32 value follows it.
  EXPECT_EQ(qm::reply::parameter(box_of(unknown), p), qm::Parse::unknown_code);
}

TEST(Replies, ConstantAsNumbersOrAsTexts) {
  // Kind 0 carries N reals. Kind 1 carries N zero-ended texts, here including an empty one.
  Bytes numbers = Build().i32(0).i32(0).reals({18.0, 46.1});
  Bytes texts = Build().i32(0).i32(1).text("water").text("").text("ethanol");
  qm::Constant c;
  ASSERT_EQ(qm::reply::constant(box_of(numbers), 2, c), qm::Parse::ok);
  EXPECT_EQ(c.numbers.at(1), 46.1);
  ASSERT_EQ(qm::reply::constant(box_of(texts), 3, c), qm::Parse::ok);
  ASSERT_EQ(c.texts.count, 3);
  // next_text returns the texts in order and lowers count each time, so count is 0 after the third
  // call.
  EXPECT_EQ(qm::next_text(c.texts), "water");
  EXPECT_EQ(qm::next_text(c.texts), "");
  EXPECT_EQ(qm::next_text(c.texts), "ethanol");
  EXPECT_EQ(c.texts.count, 0);
}

TEST(Replies, TwoPhaseOrderCodeThreeWithTwoCompounds) {
  // Code 3 carries two blocks of N reals. With N = 2, the first block starts after the status and
  // code at byte 8, and the second starts 16 bytes later at byte 24.
  Bytes reply = Build().i32(0).i32(3).reals({1, 2, 3, 4});
  qm::TwoPhase t;
  ASSERT_EQ(qm::reply::two_phase(box_of(reply), 2, t), qm::Parse::ok);
  EXPECT_EQ(t.blocks, 2);
  // The spans point into the reply buffer itself, so they are valid only while that buffer lives.
  EXPECT_EQ(t.first.bytes, reply.data() + 8);
  EXPECT_EQ(t.second.bytes, reply.data() + 24);
  EXPECT_EQ(t.second.at(1), 4);
  // Code 5 gives unknown_code even though no values follow it.
  Bytes bad = Build().i32(0).i32(5);
  EXPECT_EQ(qm::reply::two_phase(box_of(bad), 2, t), qm::Parse::unknown_code);
}

TEST(Replies, EquilibriumWithNoPhasesHoldsOnlyTheStateScalars) {
  // A phase count of 0 is followed only by the two state scalars, here 350 and 1e5.
  Bytes reply = Build().i32(0).i32(0).reals({350, 1e5});
  qm::Equilibrium e;
  ASSERT_EQ(qm::reply::equilibrium(box_of(reply), 3, e), qm::Parse::ok);
  EXPECT_EQ(e.phases, 0);
  EXPECT_EQ(e.first, 350);
  EXPECT_EQ(e.second, 1e5);
}

TEST(Replies, EquilibriumWithTwoPhases) {
  // Two phases with N = 3 are laid out as: the phase count 2, two phase indices (3 and 1), two
  // phase values, 2 x 3 = 6 composition reals, then the two scalars.
  Bytes reply = Build().i32(0).i32(2).i32(3).i32(1).reals({0.4, 0.6}).reals({0.1, 0.9, 0.2, 0.8, 0.3, 0.7}).reals({350, 2e5});
  qm::Equilibrium e;
  ASSERT_EQ(qm::reply::equilibrium(box_of(reply), 3, e), qm::Parse::ok);
  EXPECT_EQ(e.index(0), 3);
  EXPECT_EQ(e.index(1), 1);
  EXPECT_EQ(e.values.at(1), 0.6);
  EXPECT_EQ(e.compositions.count, 6u);
  EXPECT_EQ(e.second, 2e5);
  // A negative phase count is refused as malformed, not read as zero phases.
  Bytes negative = Build().i32(0).i32(-1).reals({0, 0});
  EXPECT_EQ(qm::reply::equilibrium(box_of(negative), 3, e), qm::Parse::malformed);
}

// Every complete reply read back, and every truncation of it refused without reading past the end.
TEST(Replies, TruncatedRepliesAreMalformed) {
  struct Case {
    const char* what;
    Bytes reply;
    std::function<qm::Parse(qm::Mailbox)> read;
  };
  // Every reader that takes a compound count is given N = 2, and each reply below is exactly sized
  // for it.
  const std::int32_t n = 2;
  std::vector<Case> cases = {
      {"shaped", Build().i32(0).i32(2).reals({1, 2, 3, 4}),
       [](qm::Mailbox mb) { qm::Shaped o; return qm::reply::shaped(mb, n, o); }},
      {"parameter text", Build().i32(0).i32(3).text("abc"),
       [](qm::Mailbox mb) { qm::Parameter o; return qm::reply::parameter(mb, o); }},
      {"parameter real", Build().i32(0).i32(0).real(1),
       [](qm::Mailbox mb) { qm::Parameter o; return qm::reply::parameter(mb, o); }},
      {"constant texts", Build().i32(0).i32(1).text("a").text("bc"),
       [](qm::Mailbox mb) { qm::Constant o; return qm::reply::constant(mb, n, o); }},
      {"constant numbers", Build().i32(0).i32(0).reals({1, 2}),
       [](qm::Mailbox mb) { qm::Constant o; return qm::reply::constant(mb, n, o); }},
      {"reals", Build().i32(0).reals({1, 2}),
       [](qm::Mailbox mb) { qm::Reals o; return qm::reply::reals(mb, n, o); }},
      {"two phase", Build().i32(0).i32(4).reals({1, 2, 3, 4, 5, 6, 7, 8}),
       [](qm::Mailbox mb) { qm::TwoPhase o; return qm::reply::two_phase(mb, n, o); }},
      {"text", Build().i32(0).text("Mixer"),
       [](qm::Mailbox mb) { std::string_view o; return qm::reply::text(mb, o); }},
      {"count", Build().i32(0).i32(2), [](qm::Mailbox mb) { std::int32_t o; return qm::reply::count(mb, o); }},
      {"equilibrium", Build().i32(0).i32(1).i32(1).real(1).reals({0.5, 0.5}).reals({300, 1e5}),
       [](qm::Mailbox mb) { qm::Equilibrium o; return qm::reply::equilibrium(mb, n, o); }},
      {"real", Build().i32(0).real(4), [](qm::Mailbox mb) { double o; return qm::reply::real(mb, o); }},
  };
  for (const Case& c : cases) {
    // Every prefix from empty up to the full reply is tried, and only the full one may parse. For
    // example, the 8-byte count reply must be malformed at sizes 0 through 7.
    for (std::size_t size = 0; size <= c.reply.size(); ++size) {
      // An exactly sized heap copy, so that a read past the end is caught by the sanitizers too.
      std::vector<unsigned char> box(c.reply.begin(), c.reply.begin() + size);
      // A prefix that ends inside a text's zero byte or a real must also be refused, which is why
      // the text replies are tried at every length too.
      qm::Parse expected = size == c.reply.size() ? qm::Parse::ok : qm::Parse::malformed;
      EXPECT_EQ(c.read({box.data(), box.size()}), expected) << c.what << " in " << size << " of " << c.reply.size();
    }
  }
}

TEST(Replies, NegativeCompoundCountIsMalformed) {
  // The data here is irrelevant: a compound count of -1 must be refused on its own.
  Bytes reply = Build().i32(0).i32(0).real(1);
  qm::Shaped s;
  qm::Reals r;
  EXPECT_EQ(qm::reply::shaped(box_of(reply), -1, s), qm::Parse::malformed);
  EXPECT_EQ(qm::reply::reals(box_of(reply), -1, r), qm::Parse::malformed);
}

TEST(Replies, ErrorIsStatusThenTextCutToFitAndReadBack) {
  struct Case {
    std::size_t size;
    Bytes written;  // the mailbox after the write, filled with 0xEE before it
    std::string read;
  };
  const Case cases[] = {
      {16, Build().i32(7).text("no such").hex("EEEEEEEE"), "no such"},
      {12, Build().i32(7).text("no such"), "no such"},
      {10, Build().i32(7).text("no su"), "no su"},
      {5, Build().i32(7).text(""), ""},
  };
  for (const Case& c : cases) {
    Bytes box(c.size, 0xEE);
    // error returns the number of bytes written: 4 for the status, the kept characters, and 1 for
    // the zero byte.
    ASSERT_EQ(qm::reply::error(qm::Mailbox{box.data(), box.size()}, 7, "no such"), 5 + c.read.size()) << c.size;
    EXPECT_EQ(box, c.written) << c.size;
    std::string text = "before";
    // A nonzero status makes status() return false and replace the string with the message, even
    // when the message is empty.
    EXPECT_FALSE(qm::reply::status(qm::Mailbox{box.data(), box.size()}, text)) << c.size;
    EXPECT_EQ(text, c.read) << c.size;
  }
  // Four bytes hold the status but not even an empty message's zero byte, so error must write
  // nothing and return 0.
  Bytes small(4, 0xEE);
  EXPECT_EQ(qm::reply::error(qm::Mailbox{small.data(), small.size()}, 7, "no such"), 0u);
  EXPECT_EQ(small, hex("EEEEEEEE")) << "nothing is written when not even the zero byte fits";
  std::string text = "kept";
  Bytes success = Build().i32(0).text("ignored");
  // Status 0 returns true and leaves the string as it was; the text that follows is not read into
  // it.
  EXPECT_TRUE(qm::reply::status(qm::Mailbox{success.data(), success.size()}, text));
  EXPECT_EQ(text, "kept");
}

// Each reply writer after status 0, into a mailbox prefilled with 0xEE: the golden bytes exactly,
// nothing past them, and its reader gives back what was written.
TEST(Replies, WritersLayOutWhatTheReadersRead) {
  const double m[] = {1, 2, 3, 4}, first[] = {0.5, 1.5}, second[] = {2.5, 3.5};
  const std::int32_t indices[] = {3, 1};
  // The input holds each phase's N = 2 values together, but the writer lays them out compound by
  // compound, alternating phases: 0.1, 0.9, 0.2, 0.8.
  const double values[] = {0.4, 0.6}, compositions[] = {0.1, 0.2, 0.9, 0.8};  // phase 3's, then phase 1's
  const std::vector<std::string_view> names = {"water", "", "ethanol"};
  struct Row {
    const char* what;
    std::int32_t n;
    std::function<void(qm::Writer&)> write;
    Bytes payload;
    std::function<void(qm::Mailbox)> check;
  };
  // Each row's payload omits the status, which the loop writes first. The n given to the reader
  // need not match the span written: the scalar row passes a one-value span with n = 2.
  const std::vector<Row> rows = {
      {"scalar shape", 2, [](qm::Writer& w) { qm::reply::write_shaped(w, 0, {x2, 1}); }, Build().i32(0).real(0.25),
       [](qm::Mailbox mb) {
         qm::Shaped o;
         ASSERT_EQ(qm::reply::shaped(mb, 2, o), qm::Parse::ok);
         EXPECT_EQ(o.block, qm::Block::scalar);
         EXPECT_EQ(o.values.at(0), 0.25);
       }},
      {"matrix shape", 2, [&](qm::Writer& w) { qm::reply::write_shaped(w, 2, {m, 4}); },
       Build().i32(2).reals({1, 2, 3, 4}),
       [](qm::Mailbox mb) {
         qm::Shaped o;
         ASSERT_EQ(qm::reply::shaped(mb, 2, o), qm::Parse::ok);
         EXPECT_EQ(o.block, qm::Block::matrix);
         EXPECT_EQ(o.values.at(3), 4);
       }},
      {"parameter text", 0, [](qm::Writer& w) { qm::write_value(w, {qm::kText, 0, 0, "on"}); },
       Build().i32(3).text("on"),
       [](qm::Mailbox mb) {
         qm::Parameter o;
         ASSERT_EQ(qm::reply::parameter(mb, o), qm::Parse::ok);
         EXPECT_EQ(o.text, "on");
       }},
      {"constant numbers", 2, [](qm::Writer& w) { qm::reply::write_constant(w, comp2); }, Build().i32(0).reals({0.25, 0.75}),
       [](qm::Mailbox mb) {
         qm::Constant o;
         ASSERT_EQ(qm::reply::constant(mb, 2, o), qm::Parse::ok);
         // Passing a span selects kind 0 (numbers); passing a kind and names writes the texts.
         EXPECT_EQ(o.kind, 0);
         EXPECT_EQ(o.numbers.at(1), 0.75);
       }},
      {"constant texts", 3, [&](qm::Writer& w) { qm::reply::write_constant(w, 1, names); },
       Build().i32(1).text("water").text("").text("ethanol"),
       [](qm::Mailbox mb) {
         qm::Constant o;
         ASSERT_EQ(qm::reply::constant(mb, 3, o), qm::Parse::ok);
         EXPECT_EQ(o.kind, 1);
         EXPECT_EQ(qm::next_text(o.texts), "water");
         EXPECT_EQ(qm::next_text(o.texts), "");
         EXPECT_EQ(qm::next_text(o.texts), "ethanol");
       }},
      {"reals", 3, [](qm::Writer& w) { qm::reply::write_reals(w, comp3); }, Build().reals({0.1, 0.2, 0.7}),
       [](qm::Mailbox mb) {
         qm::Reals o;
         ASSERT_EQ(qm::reply::reals(mb, 3, o), qm::Parse::ok);
         EXPECT_EQ(o.at(2), 0.7);
       }},
      {"two phase, one block", 2, [&](qm::Writer& w) { qm::reply::write_two_phase(w, 1, {first, 2}, {}); },
       Build().i32(1).reals({0.5, 1.5}),
       [](qm::Mailbox mb) {
         // Code 1 means a single block, so the empty second span writes nothing.
         qm::TwoPhase o;
         ASSERT_EQ(qm::reply::two_phase(mb, 2, o), qm::Parse::ok);
         EXPECT_EQ(o.blocks, 1);
         EXPECT_EQ(o.first.at(1), 1.5);
       }},
      {"two phase, two blocks", 2, [&](qm::Writer& w) { qm::reply::write_two_phase(w, 3, {first, 2}, {second, 2}); },
       Build().i32(3).reals({0.5, 1.5, 2.5, 3.5}),
       [](qm::Mailbox mb) {
         qm::TwoPhase o;
         ASSERT_EQ(qm::reply::two_phase(mb, 2, o), qm::Parse::ok);
         EXPECT_EQ(o.blocks, 2);
         EXPECT_EQ(o.first.at(0), 0.5);
         EXPECT_EQ(o.second.at(1), 3.5);
       }},
      {"text", 0, [](qm::Writer& w) { qm::reply::write_text(w, "Mixer"); }, Build().text("Mixer"),
       [](qm::Mailbox mb) {
         std::string_view o;
         ASSERT_EQ(qm::reply::text(mb, o), qm::Parse::ok);
         EXPECT_EQ(o, "Mixer");
       }},
      {"count", 0, [](qm::Writer& w) { qm::reply::write_count(w, -3); }, Build().i32(-3),
       [](qm::Mailbox mb) {
         std::int32_t o;
         ASSERT_EQ(qm::reply::count(mb, o), qm::Parse::ok);
         EXPECT_EQ(o, -3);
       }},
      {"equilibrium, two phases", 2,
       [&](qm::Writer& w) { qm::reply::write_equilibrium(w, {2, indices, values, {compositions, 4}}, 350, 2e5); },
       Build().i32(2).i32(3).i32(1).reals({0.4, 0.6}).reals({0.1, 0.9, 0.2, 0.8}).reals({350, 2e5}),
       [](qm::Mailbox mb) {
         qm::Equilibrium o;
         // The reader sees the compositions in the wire order, so at(3) is phase 1's second value,
         // 0.8.
         ASSERT_EQ(qm::reply::equilibrium(mb, 2, o), qm::Parse::ok);
         ASSERT_EQ(o.phases, 2);
         EXPECT_EQ(o.index(0), 3);
         EXPECT_EQ(o.index(1), 1);
         EXPECT_EQ(o.values.at(1), 0.6);
         EXPECT_EQ(o.compositions.at(3), 0.8);
         EXPECT_EQ(o.first, 350);
         EXPECT_EQ(o.second, 2e5);
       }},
      {"equilibrium, no phase", 2, [](qm::Writer& w) { qm::reply::write_equilibrium(w, {}, 1, 2); },
       Build().i32(0).reals({1, 2}),
       [](qm::Mailbox mb) {
         qm::Equilibrium o;
         ASSERT_EQ(qm::reply::equilibrium(mb, 2, o), qm::Parse::ok);
         // An empty phase set is written as a count of 0 followed directly by the two scalars.
         EXPECT_EQ(o.phases, 0);
         EXPECT_EQ(o.second, 2);
       }},
      {"real", 0, [](qm::Writer& w) { qm::reply::write_real(w, -1.25); }, Build().real(-1.25),
       [](qm::Mailbox mb) {
         double o;
         ASSERT_EQ(qm::reply::real(mb, o), qm::Parse::ok);
         EXPECT_EQ(o, -1.25);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Bytes box(256, 0xEE);
    // The writer starts at the front of the mailbox and is given the whole 256 bytes.
    qm::Writer w(box.data(), box.size());
    // Status 0 comes first, as every reader expects before the payload.
    w.i32(0);
    row.write(w);
    ASSERT_TRUE(w.ok());
    // The position counts the 4 status bytes plus the payload, so an extra or missing field shows
    // up here before the byte comparison.
    EXPECT_EQ(w.position(), 4 + row.payload.size());
    // One byte past the reply is kept, so the appended "EE" proves nothing was written beyond it.
    box.resize(w.position() + 1);
    EXPECT_EQ(box, Bytes(Build().i32(0).append(row.payload).hex("EE")));
    box.pop_back();  // the reply alone: a reader that read past it would be refused
    row.check(box_of(box));
  }
}

TEST(Replies, HugeCountsDoNotWrapAround) {
  // N = 65536 makes N x N = 2^32 reals: refused, not wrapped to a small size.
  Bytes reply = Build().i32(0).i32(2).real(1);
  qm::Shaped s;
  EXPECT_EQ(qm::reply::shaped(box_of(reply), 65536, s), qm::Parse::malformed);
  // This reply is only 16 bytes, while the phase count and compound count are both at the int32
  // maximum. The sizes derived from them must be refused as malformed, not overflow.
  Bytes eq = Build().i32(0).i32(0x7fffffff).real(1);
  qm::Equilibrium e;
  EXPECT_EQ(qm::reply::equilibrium(box_of(eq), 0x7fffffff, e), qm::Parse::malformed);
}

}  // namespace
