// The host's request decoder against golden bytes: every request is read back to its fields with
// its exact length, and any mailbox too small for the request is refused without reading outside.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "channel/catalogue.h"
#include "host/kinds.h"
#include "host/request.h"
#include "record/layouts.h"
#include "record/reply.h"
#include "record/request_json.h"
#include "tests/unit/golden_requests.h"

namespace {

using qm::host::Json;
using qmtest::GoldenRequest;
using qmtest::golden_requests;

constexpr std::int32_t kN = qmtest::kGoldenCompounds;

TEST(RequestDecoder, EveryGoldenRequestDecodesWithItsExactLength) {
  for (const GoldenRequest& c : golden_requests()) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> box = c.bytes;  // exactly sized
    qm::host::Request request;
    std::string error;
    ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{box.data(), box.size()}, kN, request, error)) << error;
    EXPECT_EQ(request.code, c.code);
    EXPECT_EQ(request.length, c.bytes.size());
    Json fields = qm::record::fields_json(request), expected = Json::parse(c.fields);
    EXPECT_EQ(fields, expected);
    // Field order is mailbox order.
    std::vector<std::string> keys, expected_keys;
    for (auto it = fields.begin(); it != fields.end(); ++it) keys.push_back(it.key());
    for (auto it = expected.begin(); it != expected.end(); ++it) expected_keys.push_back(it.key());
    EXPECT_EQ(keys, expected_keys);

    // Every shorter mailbox holds a truncated request: refused, naming a field.
    for (std::size_t size = 0; size < c.bytes.size(); ++size) {
      std::vector<unsigned char> cut(c.bytes.begin(), c.bytes.begin() + static_cast<long>(size));
      qm::host::Request partial;
      EXPECT_FALSE(qm::host::decode_request(qm::Mailbox{cut.data(), size}, kN, partial, error)) << size;
      EXPECT_FALSE(error.empty());
    }
  }
}

// A mailbox is larger than its request: the decoder stops where the request ends.
TEST(RequestDecoder, BytesAfterTheRequestAreNotPartOfIt) {
  for (const GoldenRequest& c : golden_requests()) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> box = c.bytes;
    box.resize(box.size() + 64, 0xEE);
    qm::host::Request request;
    std::string error;
    ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{box.data(), box.size()}, kN, request, error)) << error;
    EXPECT_EQ(request.length, c.bytes.size());
    EXPECT_EQ(qm::record::fields_json(request), Json::parse(c.fields));
  }
}

// The gateways refuse a request while the compound count is 0 when per_compound says that its
// request or every reply holds values per compound. Derived here from the host's side of the
// layouts: a request holds them when it decodes differently with another N, and every reply of
// the layouts that always carry N values (or k rows of N) does.
TEST(RequestDecoder, PerCompoundRequestsAreThoseWhoseRequestOrEveryReplyIsSizedByN) {
  std::vector<bool> request_sized(qm::kLastCode + 1);
  for (const GoldenRequest& c : golden_requests()) {
    std::vector<unsigned char> box = c.bytes;
    const qm::Mailbox mb{box.data(), box.size()};
    qm::host::Request ours, other;
    std::string error;
    ASSERT_TRUE(qm::host::decode_request(mb, kN, ours, error)) << c.what << ": " << error;
    const bool same = qm::host::decode_request(mb, kN + 1, other, error) && other.length == ours.length &&
                      qm::record::fields_json(other) == qm::record::fields_json(ours);
    if (!same) request_sized.at(c.code) = true;
  }
  using namespace qm::record::replies;
  for (std::int32_t code = 1; code <= qm::kLastCode; ++code) {
    const auto reply = qm::record::request_layout(code)->read_reply;
    const bool every_reply_sized = reply == &constant || reply == &reals || reply == &equilibrium;
    EXPECT_EQ(qm::per_compound(code), request_sized[code] || every_reply_sized) << qm::request_name(code);
  }
  EXPECT_FALSE(qm::per_compound(0));
  EXPECT_FALSE(qm::per_compound(qm::kLastCode + 1));
}

// Injections and strict mode pick requests by fields in record form: each field equals its own
// record form (an integer also the same real), and nothing else.
TEST(RequestDecoder, FieldsMatchExactlyTheirRecordForm) {
  for (const GoldenRequest& c : golden_requests()) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> box = c.bytes;
    qm::host::Request request;
    std::string error;
    ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{box.data(), box.size()}, kN, request, error)) << error;
    const Json fields = Json::parse(c.fields);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      SCOPED_TRACE(it.key());
      const Json& value = it.value();
      EXPECT_TRUE(qm::record::field_equals(request, it.key(), value));
      Json other;
      if (value.is_number_integer()) {
        EXPECT_TRUE(qm::record::field_equals(request, it.key(), value.get<double>()));
        other = value.get<std::int64_t>() + 1;
      } else if (value.is_number()) {
        other = value.get<double>() * 2 + 1;
      } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (!text.empty()) {
          EXPECT_FALSE(qm::record::field_equals(request, it.key(), text.substr(1)));
        }
        other = value.get<std::string>() + "x";
      } else {
        Json shorter = value;
        shorter.erase(shorter.size() - 1);
        EXPECT_FALSE(qm::record::field_equals(request, it.key(), shorter));
        other = value;
        other[1] = -1.0;
      }
      EXPECT_FALSE(qm::record::field_equals(request, it.key(), other));
      EXPECT_FALSE(qm::record::field_equals(request, it.key(), Json(nullptr)));
    }
    EXPECT_FALSE(qm::record::field_equals(request, "no such field", 1));
  }
}

// The record shows a request's bytes in hex.
TEST(RequestDecoder, GoldenTemperatureRequestIs16Bytes) {
  std::vector<unsigned char> mb = qmtest::golden_request("T-dependent abc at 300 is 16 bytes").bytes;
  mb.resize(64, 0);
  qm::host::Request r;
  std::string error;
  ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{mb.data(), mb.size()}, kN, r, error));
  EXPECT_EQ(r.length, 16u);
  EXPECT_EQ(qm::host::hex(mb.data(), r.length), "070000000000000000c0724061626300");
}

// A decoded request keeps its rows, and gives a field by its name as the kind it was read as; a
// field that its code does not have, or asked for as another kind, is refused with its name.
TEST(RequestDecoder, AFieldIsAskedForByItsNameAndKind) {
  using qm::host::FieldName;
  std::vector<unsigned char> mb = qmtest::golden_request("T-dependent abc at 300 is 16 bytes").bytes;
  qm::host::Request r;
  std::string error;
  ASSERT_TRUE(qm::host::decode_request(qm::Mailbox{mb.data(), mb.size()}, kN, r, error));
  EXPECT_EQ(r.layout, qm::record::request_layout(qm::kTDependentProperty));
  EXPECT_EQ(r.kind, qm::host::request_kind(qm::kTDependentProperty));
  EXPECT_EQ(r.real(FieldName::temperature), 300);
  EXPECT_EQ(r.text(FieldName::property_name), "abc");
  EXPECT_EQ(r.find(FieldName::pressure), nullptr);
  struct Refused {
    double (*ask)(const qm::host::Request&);
    const char* error;
  } table[] = {
      {[](const qm::host::Request& q) { return q.real(FieldName::pressure); },
       "request 7 (temperature-dependent property) has no field 'pressure' that is a real"},
      {[](const qm::host::Request& q) { return static_cast<double>(q.integer(FieldName::temperature)); },
       "request 7 (temperature-dependent property) has no field 'temperature' that is an integer"},
      {[](const qm::host::Request& q) { return static_cast<double>(q.text(FieldName::temperature).size()); },
       "request 7 (temperature-dependent property) has no field 'temperature' that is a text"},
      {[](const qm::host::Request& q) { return static_cast<double>(q.reals(FieldName::property_name).count); },
       "request 7 (temperature-dependent property) has no field 'property name' that is a composition"},
  };
  for (const Refused& row : table) {
    try {
      row.ask(r);
      ADD_FAILURE() << "not refused: " << row.error;
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), row.error);
    }
  }
}

TEST(RequestDecoder, RefusesWhatItCannotRead) {
  struct Bad {
    std::vector<unsigned char> bytes;
    const char* error;
  } table[] = {
      {{99, 0, 0, 0}, "unknown request code 99"},
      {{0, 0, 0, 0}, "unknown request code 0"},
      {{1, 0}, "the mailbox is too small to hold a request code"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 'a', 'b'},
       "request 1 (feed property): field 'property name' runs past the end of the mailbox (10 bytes)"},
      {{2, 0, 0, 0, 1, 0, 0, 0}, "request 2 (set product): field 'amount' runs past the end of the mailbox (8 bytes)"},
  };
  for (auto& bad : table) {
    qm::host::Request r;
    std::string error;
    EXPECT_FALSE(qm::host::decode_request(qm::Mailbox{bad.bytes.data(), bad.bytes.size()}, 3, r, error));
    EXPECT_EQ(error, bad.error);
  }
}

}  // namespace
