// Strict mode's difference between a request and the expected one: every expected field that the
// request lacks or holds otherwise is named, whichever of the expected fields come first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "channel/catalogue.h"
#include "host/case_file.h"
#include "host/responder.h"

namespace {

TEST(Strict, ADifferingRequestIsAnsweredWithEachFieldThatDiffers) {
  using Write = std::function<bool(qm::Mailbox)>;
  struct Row {
    const char* expected;  // the strict entry's request and fields
    Write request;
    const char* difference;
  } table[] = {
      // The first expected field agrees: only the second is named.
      {R"("request": 1, "fields": {"feed number": 1, "property name": "flow"})",
       [](qm::Mailbox mb) { return qm::request::feed_property(mb, 1, "temperature"); },
       R"('property name' is "temperature", expected "flow")"},
      {R"("request": 1, "fields": {"feed number": 1, "property name": "flow"})",
       [](qm::Mailbox mb) { return qm::request::feed_property(mb, 2, "flow"); }, "'feed number' is 2, expected 1"},
      {R"("request": 1, "fields": {"feed number": 1, "property name": "flow"})",
       [](qm::Mailbox mb) { return qm::request::feed_property(mb, 2, "pressure"); },
       R"('feed number' is 2, expected 1; 'property name' is "pressure", expected "flow")"},
      {R"("request": 4, "fields": {"parameter name": "tol", "value": 1})",
       [](qm::Mailbox mb) { return qm::request::get_parameter(mb, "tol"); },
       "'value' is not a field of this request"},
      {R"("request": 12)", [](qm::Mailbox mb) { return qm::request::number_of_feeds(mb); },
       "expected unit-operation name (12) {}"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.difference);
    qm::host::Responder responder(
        qm::host::parse_case(std::string(R"({"compounds": 2, "strict": [{)") + row.expected +
                                 R"(, "status": 3, "text": "expected"}]})",
                             "strict.json"),
        "/nonexistent");
    std::vector<unsigned char> bytes(1024);
    qm::Mailbox mb{bytes.data(), bytes.size()};
    ASSERT_TRUE(row.request(mb));
    qm::host::Request request;
    std::string error;
    ASSERT_TRUE(qm::host::decode_request(mb, 2, request, error)) << error;
    qm::host::Answer answer = responder.answer(request);
    EXPECT_EQ(answer.status, 1);
    const std::string text = answer.text;
    EXPECT_EQ(text.substr(text.find(": ", text.find("differs from expected request 1")) + 2), row.difference)
        << text;
    ASSERT_EQ(responder.failures().size(), 1u);
    EXPECT_EQ(responder.failures()[0], text);
  }
}

}  // namespace
