// Strict mode's difference between a request and the expected one: every expected field that the
// request lacks or holds otherwise is named, whichever of the expected fields come first. And what
// a request did is kept alike whether the case's data or a strict entry answered it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "channel/catalogue.h"
#include "host/case_file.h"
#include "host/responder.h"

namespace {

using Write = std::function<bool(qm::Mailbox)>;
using qm::host::Json;

// Decodes the request that write lays out and has the responder answer it.
qm::host::Answer answer(qm::host::Responder& responder, const Write& write) {
  // The buffer is 1024 bytes, so every request a row lays out must fit in it; the mailbox views
  // this vector, which lives until the answer is returned.
  std::vector<unsigned char> bytes(1024);
  qm::Mailbox mb{bytes.data(), bytes.size()};
  // An EXPECT rather than an ASSERT, so a failed write is reported but decoding is still tried and
  // the responder still answers.
  EXPECT_TRUE(write(mb));
  qm::host::Request request;
  std::string error;
  // A request that fails to decode is reported with the decoder's error text attached to the
  // failure.
  EXPECT_TRUE(qm::host::decode_request(mb, 2, request, error)) << error;
  return responder.answer(request);
}

TEST(Strict, ADifferingRequestIsAnsweredWithEachFieldThatDiffers) {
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
      // A value type outside the table travels without a value.
      {R"("request": 5, "fields": {"parameter name": "tol", "value": 1})",
       [](qm::Mailbox mb) { return qm::request::set_parameter(mb, "tol", qm::ParameterValue{7, 0, 0, {}}); },
       "'value' is not a field of this request"},
      {R"("request": 12)", [](qm::Mailbox mb) { return qm::request::number_of_feeds(mb); },
       "expected unit-operation name (12) {}"},
  };
  // Each row builds its own responder, so the failure list it checks starts empty and holds only
  // that row's difference.
  for (const Row& row : table) {
    SCOPED_TRACE(row.difference);
    // The row's expected request and fields are spliced into one strict entry with status 3 and
    // text "expected", in a case declaring two compounds.
    qm::host::Responder responder(
        qm::host::parse_case(std::string(R"({"compounds": 2, "strict": [{)") + row.expected +
                                 R"(, "status": 3, "text": "expected"}]})",
                             "strict.json"),
        "/nonexistent");
    qm::host::Answer a = answer(responder, row.request);
    // A differing request is answered with status 1, not with the entry's status 3.
    EXPECT_EQ(a.status, 1);
    const std::string text = a.text;
    // The difference is everything after the first ": " that follows "differs from expected
    // request 1"; in the third row both differing fields are joined by "; " in the order the entry
    // lists them.
    EXPECT_EQ(text.substr(text.find(": ", text.find("differs from expected request 1")) + 2), row.difference)
        << text;
    // The same text the request was answered with is recorded as the run's one failure.
    ASSERT_EQ(responder.learned().failures.size(), 1u);
    EXPECT_EQ(responder.learned().failures[0], text);
  }
}

// What the run kept of the script's requests, as the summary and the expectations read it.
Json kept(const qm::host::Responder& r) {
  // The run's record is gathered into one JSON object, so two runs can be compared with a single
  // equality.
  Json out = Json::object();
  // Each product becomes an array holding its amount, its composition, its first two property
  // names and values, and its times, keyed by the product number as text.
  for (const auto& [number, p] : r.learned().products)
    out["products"][std::to_string(number)] = {p.amount, p.composition, p.names[0], p.values[0], p.names[1], p.values[1],
                                               p.times};
  // A write with no prior value is recorded as "none" in place of the before value.
  for (const qm::host::ParameterWrite& w : r.learned().parameter_writes.first())
    out["parameter writes"].push_back(
        {w.name, w.before ? qm::host::parameter_json(*w.before) : Json("none"), qm::host::parameter_json(w.after)});
  out["log"] = r.learned().log_messages.first();
  for (const qm::host::Report& report : r.learned().reports.first()) out["reports"].push_back(report.text);
  for (const qm::host::Verdict& v : r.learned().verdicts) out["verdicts"].push_back({v.pass, v.line});
  out["warnings"] = r.learned().warnings.first();
  out["failures"] = r.learned().failures;
  return out;
}

// The same requests are sent twice, once answered from the case's parameters and expectations and
// once with strict entries added, and the two records must match exactly.
TEST(Strict, WhatARequestDidIsKeptAlikeWhicheverPathAnsweredIt) {
  // The flows 0.25 and 0.75 sum to 1 and match product 1's expected composition; product 2 gets
  // all-zero flows with amount 0.
  const double flows[] = {0.25, 0.75}, none[] = {0, 0};
  struct Row {
    const char* what;
    Write request;
    const char* entry;  // the strict entry that answers it
  } table[] = {
      {"a product", [&](qm::Mailbox mb) {
         return qm::request::set_product(mb, 1, 16, {flows, 2}, {"temperature", 350}, {"pressure", 1.8e6});
       }, R"({"request": "set product", "fields": {"product number": 1}})"},
      // No flow of nothing: not a composition far from 1, which strict mode would fail.
      {"a product that nothing flows to", [&](qm::Mailbox mb) {
         return qm::request::set_product(mb, 2, 0, {none, 2}, {"T", 300}, {"P", 1e5});
       }, R"({"request": 2})"},
      {"a real parameter", [](qm::Mailbox mb) {
         return qm::request::set_parameter(mb, "dp", qm::ParameterValue{qm::kReal, 5000, 0, {}});
       }, R"({"request": "set parameter", "fields": {"parameter name": "dp"}})"},
      {"an integer parameter", [](qm::Mailbox mb) {
         return qm::request::set_parameter(mb, "stages", qm::ParameterValue{qm::kInteger, 0, 12, {}});
       }, R"({"request": 5, "fields": {"parameter name": "stages", "value": 12}})"},
      {"a boolean parameter", [](qm::Mailbox mb) {
         return qm::request::set_parameter(mb, "on", qm::ParameterValue{qm::kBoolean, 0, 1, {}});
       }, R"({"request": 5})"},
      {"a text parameter", [](qm::Mailbox mb) {
         return qm::request::set_parameter(mb, "method", qm::ParameterValue{qm::kText, 0, 0, "SRK"});
       }, R"({"request": 5, "fields": {"value type": 3}})"},
      {"a log message", [](qm::Mailbox mb) {
         return qm::request::log_message(mb, "converged after 7 iterations", qm::LogBound::scilab6);
       }, R"({"request": "log message"})"},
      {"a report", [](qm::Mailbox mb) { return qm::request::report(mb, "summary"); }, R"({"request": 3})"},
  };
  // The base is left without its closing brace, so either a strict list and "}" or just "}" can be
  // appended to it.
  const std::string base = R"({"compounds": 2, "unit": {"products": 2},
    "parameters": {"dp": 0.0, "stages": {"type": "integer", "value": 3}, "on": false, "method": "PR"},
    "expect": {"products": {"1": {"amount": {"value": 16, "abs": 0}, "composition": {"value": [0.25, 0.75], "abs": 0}},
                            "2": {"amount": {"value": 0, "abs": 0}}},
               "parameters": {"dp": {"value": 5000, "abs": 0}, "stages": {"value": 12}, "on": {"value": true},
                              "method": {"value": "SRK"}},
               "log": ["converged"]})";
  std::string entries;
  // One strict entry per row, joined with ", " in the order the requests are sent. Entries name
  // the request by name or by number and may list only some fields, or none.
  for (const Row& row : table) entries += (entries.empty() ? "" : ", ") + std::string(row.entry);
  // The array is indexed by the bool: slot 0 holds the run answered from the case, slot 1 the
  // strict run.
  Json outcome[2];
  for (bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "from the case");
    qm::host::Responder responder(qm::host::parse_case(base + (strict ? ", \"strict\": [" + entries + "]}" : "}"),
                                                       "case.json"),
                                  "/nonexistent");
    for (const Row& row : table) {
      SCOPED_TRACE(row.what);
      qm::host::Answer a = answer(responder, row.request);
      EXPECT_EQ(a.status, 0) << a.text;
    }
    // Verdicts are read only after finish has been called.
    responder.finish();
    outcome[strict] = kept(responder);
    // Each verdict is an array of pass and line, so the line is printed whenever a check fails.
    for (const Json& verdict : outcome[strict]["verdicts"]) EXPECT_TRUE(verdict[0].get<bool>()) << verdict[1];
    EXPECT_EQ(outcome[strict]["warnings"], Json::array());
    EXPECT_EQ(outcome[strict]["failures"], Json::array());
  }
  // 8 verdicts: product 1's amount and composition, product 2's amount, the four parameters, and
  // the one log expectation, so 3 + 4 + 1.
  EXPECT_EQ(outcome[0]["verdicts"].size(), 8u);
  // The whole record must be equal, covering products, writes, log, reports, verdicts, warnings
  // and failures.
  EXPECT_EQ(outcome[1], outcome[0]);
}

// A strict entry may accept a write that the case's data would refuse: it is kept as written.
TEST(Strict, AWriteThatOnlyAStrictEntryAcceptsIsKeptAsWritten) {
  // Two bare strict entries for request 5 answer both parameter writes without checking their
  // fields.
  qm::host::Responder responder(
      qm::host::parse_case(R"({"compounds": 2, "parameters": {"stages": {"type": "integer", "value": 3}},
                               "expect": {"parameters": {"stages": {"value": 3}}},
                               "strict": [{"request": 5}, {"request": 5}]})",
                           "case.json"),
      "/nonexistent");
  // The case declares no "tolerance", but the strict entry accepts the write, so it is kept with
  // "none" as its before value.
  EXPECT_EQ(answer(responder, [](qm::Mailbox mb) {
              return qm::request::set_parameter(mb, "tolerance", qm::ParameterValue{qm::kReal, 1e-6, 0, {}});
            }).status, 0);
  // "stages" is declared as an integer with value 3, yet a real 2.5 is written and kept as
  // written, with 3 as its before value.
  EXPECT_EQ(answer(responder, [](qm::Mailbox mb) {
              return qm::request::set_parameter(mb, "stages", qm::ParameterValue{qm::kReal, 2.5, 0, {}});
            }).status, 0);
  responder.finish();
  EXPECT_EQ(kept(responder)["parameter writes"],
            Json::parse(R"([["tolerance", "none", 1e-6], ["stages", 3, 2.5]])"));
  // Only "stages" has an expectation, so there is one verdict, and it fails because the kept 2.5
  // is not the expected 3.
  ASSERT_EQ(responder.learned().verdicts.size(), 1u);
  EXPECT_FALSE(responder.learned().verdicts[0].pass);
  EXPECT_EQ(responder.learned().verdicts[0].line, "parameter 'stages' = 2.5, expected 3");
}

}  // namespace
