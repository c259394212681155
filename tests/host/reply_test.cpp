// Reply writers: each record-form reply written into the mailbox reads back the same through the
// catalogue's readers; the bytes of the layouts the gateways rely on; forms that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "channel/catalogue.h"
#include "host/case_file.h"
#include "host/reply.h"

namespace {

using qm::host::Json;
using qm::host::Reply;

// A record-form reply prepared as a case's replies are, then written.
bool write_reply(qm::Mailbox mb, std::int32_t code, const Json& reply, std::string& error) {
  // Goes through prepare_reply, as a case file's reply does, so these bytes come from the same
  // path a run uses. prepared lives until after write_reply returns.
  qm::host::Prepared prepared = qm::host::prepare_reply(code, reply);
  return qm::host::write_reply(mb, Reply::of(prepared), error);
}

// Each row is a record-form reply for one request code. It is written into a 4096-byte mailbox and
// decoded back, and the result must equal the original Json, so the writer and the catalogue's
// readers agree on every layout.
TEST(ReplyWriter, EveryLayoutReadsBackThroughTheCatalogue) {
  // The compound count given to the decoder. The per-compound rows (code 6 values and texts, code
  // 15 compositions) therefore hold two entries each.
  const std::int32_t n = 2;
  struct Row {
    std::int32_t code;
    Json reply;
  } table[] = {
      {1, {{"shape", 0}, {"values", {350.0}}}},
      {1, {{"shape", 1}, {"values", {0.4, 0.6}}}},
      {9, {{"shape", 2}, {"values", {1.0, 2.0, 3.0, 4.0}}}},
      {9, {{"shape", -1}, {"values", {7.0, 8.0}}}},
      {4, {{"value type", 0}, {"value", 2.5}}},
      {4, {{"value type", 1}, {"value", -7}}},
      {4, {{"value type", 2}, {"value", 1}}},
      {4, {{"value type", 3}, {"value", "Peng-Robinson"}}},
      {4, {{"value type", 9}}},
      {6, {{"value kind", 0}, {"values", {32.04, 18.015}}}},
      {6, {{"value kind", 1}, {"texts", {"67-56-1", ""}}}},
      {7, {{"values", {1.0, 2.0}}}},
      {8, {{"values", {3.0, 4.0}}}},
      {10, {{"order", 0}, {"first", {1.5}}}},
      {10, {{"order", 3}, {"first", {1.0, 2.0}}, {"second", {3.0, 4.0}}}},
      {10, {{"order", 4}, {"first", {1.0, 2.0, 3.0, 4.0}}, {"second", {5.0, 6.0, 7.0, 8.0}}}},
      {10, {{"order", 5}}},
      {11, {{"unit", "kg/m3"}}},
      {12, {{"name", "Flash drum V-100"}}},
      {13, {{"count", 2}}},
      {14, {{"count", 1}}},
      {13, {{"count", 2147483647}}},  // the ends of the 4 bytes' range
      {14, {{"count", -2147483648}}},
      {15, {{"phases", {1, 2}}, {"values", {0.3, 0.7}}, {"compositions", {{0.62, 0.38}, {0.3, 0.7}}},
            {"state", {350.0, 101325.0}}}},
      {16, {{"phases", Json::array()}, {"values", Json::array()}, {"compositions", Json::array()},
            {"state", {1.0, 2.0}}}},
      {17, {{"value", -2.41e4}}},
      {2, Json::object()},
      {3, Json::object()},
      {5, Json::object()},
      {18, Json::object()},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.reply.dump());
    // The 0xEE filler makes any byte left unwritten show up, so the status check below proves the
    // zeros were written.
    std::vector<unsigned char> bytes(4096, 0xEE);
    qm::Mailbox mb{bytes.data(), bytes.size()};
    std::string error;
    ASSERT_TRUE(write_reply(mb, row.code, row.reply, error)) << error;
    // The OR of the four status bytes is 0 only if every one of them was written as 0; any
    // leftover 0xEE would make it nonzero.
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);  // status 0
    // Order 5 and value type 9 carry no second block or value; the two-phase reader stops at the code.
    Json back = qm::host::decode_reply(mb, row.code, n);
    // Json equality also compares key sets, so the decoder must give back no extra keys. Those
    // keys are the second block or value that order 5 and value type 9 lack.
    EXPECT_EQ(back, row.reply);
  }
}

TEST(ReplyWriter, EquilibriumCompositionsGoColumnMajor) {
  // k = 2 phases, N = 3: compound 1 of both phases comes first.
  std::vector<unsigned char> bytes(512, 0);
  qm::Mailbox mb{bytes.data(), bytes.size()};
  Json reply{{"phases", {2, 1}}, {"values", {0.25, 0.75}},
             {"compositions", {{0.1, 0.2, 0.7}, {0.3, 0.3, 0.4}}}, {"state", {300.0, 1e5}}};
  std::string error;
  ASSERT_TRUE(write_reply(mb, 15, reply, error)) << error;
  qm::Equilibrium e;
  // Decoded with N = 3 compounds, the count that the compositions were written with.
  ASSERT_EQ(qm::reply::equilibrium(mb, 3, e), qm::Parse::ok);
  ASSERT_EQ(e.phases, 2);
  // index(0) is 2, the first phase in "phases", so the listed order is kept as given.
  EXPECT_EQ(e.index(0), 2);
  EXPECT_EQ(e.index(1), 1);
  // Column-major with k = 2: compound i of phase j sits at i·2 + j. For example, compound 2 of
  // phase 1, 0.2, sits at 1·2 + 0 = 2.
  const double expected[] = {0.1, 0.3, 0.2, 0.3, 0.7, 0.4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(e.compositions.at(i), expected[i]) << i;
  EXPECT_EQ(e.first, 300.0);
  EXPECT_EQ(e.second, 1e5);
  // The final scalars sit at 8 + 12k + 8kN.
  double first;
  // With k = 2 and N = 3: 12k = 24 and 8kN = 48, so the temperature starts at byte 8 + 24 + 48 =
  // 80.
  std::memcpy(&first, bytes.data() + 8 + 24 + 48, 8);
  EXPECT_EQ(first, 300.0);
}

// Each row pairs a form that its code cannot take with the exact message. The message names the
// first key that is wrong, or the request code.
TEST(ReplyWriter, RefusesFormsThatDoNotSuitTheCode) {
  struct Bad {
    std::int32_t code;
    Json reply;
    const char* error;
  } table[] = {
      {1, {{"values", {1.0}}}, "missing \"shape\""},
      {1, {{"shape", 0.5}, {"values", {1.0}}}, "\"shape\" must be an integer"},
      {7, {{"values", "x"}}, "\"values\" must be a list of numbers"},
      {7, {{"values", {1.0, "x"}}}, "\"values\" must be a list of numbers"},
      {4, {{"value type", 3}, {"value", 4}}, "\"value\" must be a text"},
      {12, Json::array(), "a reply is a JSON object"},
      {15, {{"phases", {1}}, {"values", Json::array()}, {"compositions", {{1.0}}}, {"state", {1.0, 2.0}}},
       "\"phases\", \"values\" and \"compositions\" must be lists of the same length"},
      {15, {{"phases", {1}}, {"values", {1.0}}, {"compositions", {{1.0}}}, {"state", {1.0}}},
       "\"state\" must be a list of two numbers"},
      {19, Json::object(), "unknown request code 19"},
      // An integer that 4 bytes cannot hold is refused, not cut to one that they can.
      {13, {{"count", 4294967297}}, "\"count\" must be an integer from -2147483648 to 2147483647"},
      {13, {{"count", -2147483649}}, "\"count\" must be an integer from -2147483648 to 2147483647"},
      {13, {{"count", 18446744073709551615u}}, "\"count\" must be an integer from -2147483648 to 2147483647"},
      {15, {{"phases", {2147483648}}, {"values", {1.0}}, {"compositions", {{1.0}}}, {"state", {1.0, 2.0}}},
       "\"phases\" must be an integer from -2147483648 to 2147483647"},
  };
  for (const Bad& bad : table) {
    std::vector<unsigned char> bytes(64, 0xEE);
    std::string error;
    // A refused write must return false and fill in error.
    EXPECT_FALSE(write_reply(qm::Mailbox{bytes.data(), bytes.size()}, bad.code, bad.reply, error));
    EXPECT_EQ(error, bad.error);
    // The first byte still holds the filler, so not even the status was written.
    EXPECT_EQ(bytes[0], 0xEE) << "nothing is written";
  }
}

// Code 7 with two values needs 4 status bytes plus 2 × 8 = 20, one more than the 19 given.
TEST(ReplyWriter, AReplyThatDoesNotFitIsRefusedBeforeWriting) {
  // Status and two reals need 20 bytes.
  std::vector<unsigned char> bytes(19, 0xEE);
  std::string error;
  EXPECT_FALSE(write_reply(qm::Mailbox{bytes.data(), bytes.size()}, 7, Json{{"values", {1.0, 2.0}}}, error));
  EXPECT_EQ(error, "the reply does not fit in the mailbox (19 bytes)");
  // The whole buffer is compared, so not one byte was written before the refusal.
  EXPECT_EQ(bytes, std::vector<unsigned char>(19, 0xEE));
}

// Replies computed while serving (a parameter as it stands, a row or an interpolation of a curve, a
// count, a text, a real) are written byte for byte as their record form would be.
TEST(ReplyWriter, ComputedRepliesAreTheBytesOfTheirRecordForm) {
  // CaseParameter is built positionally. Type 9 is none of the four named kinds; its record form
  // has only "value type" 9, and its real, integer and text are not written.
  qm::host::CaseParameter real{qm::kReal, 2.5, 0, {}}, integer{qm::kInteger, 0, -7, {}}, boolean{qm::kBoolean, 0, 1, {}},
      text{qm::kText, 0, 0, "Peng-Robinson"}, unknown{9, 1, 2, "x"};
  const std::vector<double> row{1.0, 2.0, 4.0}, next{3.0, 2.0, 0.0};
  auto parameter = [](const qm::host::CaseParameter& p) {
    Reply r;
    r.kind = Reply::Kind::parameter;
    // The Reply holds a pointer to p. The parameters are locals of this test, so they outlive the
    // table that uses them.
    r.parameter = &p;
    return r;
  };
  Reply of_row, interpolated, count, unit, value;
  of_row.kind = Reply::Kind::row;
  of_row.row = &row;
  interpolated.kind = Reply::Kind::interpolated;
  interpolated.row = &row;
  interpolated.next = &next;
  // t = 0.25 moves each value a quarter of the way from row to next: 1 + 0.25·(3−1) = 1.5, 2 + 0 =
  // 2, 4 + 0.25·(0−4) = 3. That gives the {1.5, 2.0, 3.0} expected below.
  interpolated.t = 0.25;
  count.kind = Reply::Kind::count;
  count.count = 3;
  unit.kind = Reply::Kind::text;
  unit.text = "kJ/mol";
  value.kind = Reply::Kind::real;
  value.real = -24100.5;
  struct Row {
    const char* what;
    Reply reply;
    std::int32_t code;
    Json record;
  } table[] = {
      {"real parameter", parameter(real), 4, {{"value type", 0}, {"value", 2.5}}},
      {"integer parameter", parameter(integer), 4, {{"value type", 1}, {"value", -7}}},
      {"boolean parameter", parameter(boolean), 4, {{"value type", 2}, {"value", true}}},
      {"text parameter", parameter(text), 4, {{"value type", 3}, {"value", "Peng-Robinson"}}},
      {"unknown type", parameter(unknown), 4, {{"value type", 9}}},
      {"curve row", of_row, 7, {{"values", {1.0, 2.0, 4.0}}}},
      {"interpolated", interpolated, 8, {{"values", {1.5, 2.0, 3.0}}}},
      {"count", count, 13, {{"count", 3}}},
      {"text", unit, 11, {{"unit", "kJ/mol"}}},
      {"real", value, 17, {{"value", -24100.5}}},
      {"nothing", Reply{}, 18, Json::object()},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    // Both buffers start with the same filler, so the comparison also covers the bytes that
    // neither write touched.
    std::vector<unsigned char> computed(256, 0xEE), prepared(256, 0xEE);
    std::string error;
    ASSERT_TRUE(qm::host::write_reply(qm::Mailbox{computed.data(), computed.size()}, row.reply, error)) << error;
    ASSERT_TRUE(write_reply(qm::Mailbox{prepared.data(), prepared.size()}, row.code, row.record, error)) << error;
    // The computed reply must match the prepared one in every byte, including the status and any
    // bytes past the payload.
    EXPECT_EQ(computed, prepared);

    // One byte short of the reply: refused, and nothing written.
    std::size_t size = 4 + qm::host::prepare_reply(row.code, row.record).payload.size();
    // The size is 4 status bytes plus the payload of the record form, so a buffer one byte smaller
    // must be refused.
    std::vector<unsigned char> small(size - 1, 0xEE);
    EXPECT_FALSE(qm::host::write_reply(qm::Mailbox{small.data(), small.size()}, row.reply, error));
    EXPECT_EQ(error, "the reply does not fit in the mailbox (" + std::to_string(size - 1) + " bytes)");
    // Nothing is written into the short buffer.
    EXPECT_EQ(small, std::vector<unsigned char>(size - 1, 0xEE));
  }
}

}  // namespace
