// The answers to decoded requests, from the case: an injection that matches first, else strict
// mode's next expected request, else the case's data for the request's kind. A request that the
// case answers costs no allocation: the reply is found in the case's prepared data. What an answered
// request did (a product set, a parameter written, a log message, a report) is kept in the run's
// Learned in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/case_file.h"
#include "host/learned.h"
#include "host/reply.h"
#include "host/request.h"

namespace qm::host {

struct Answer {
  std::int32_t status = 0;  // non-zero: text is the error
  std::string text;
  Reply reply;       // for status 0
  double delay = 0;  // seconds to wait before answering
};

class CaseAnswers {
 public:
  // What the answered requests did, and strict mode's differences, go to learned.
  CaseAnswers(Case c, Learned& learned) : case_(std::move(c)), learned_(learned) {}
  CaseAnswers(const CaseAnswers&) = delete;
  CaseAnswers& operator=(const CaseAnswers&) = delete;

  // The answer to a decoded request (a report's lines already read), found before anything is
  // written over it.
  Answer answer(const Request& request);
  // Expected requests of strict mode that never came become a failure.
  void finish();

  const Case& scenario() const { return case_; }

  // One answer from the case's data per request kind (host/answers.cpp); the request kinds' rows
  // name them and the effects below.
  Answer feed_property(const Request& request);
  Answer set_product(const Request& request);
  Answer acknowledge(const Request& request);
  Answer get_parameter(const Request& request);
  Answer set_parameter(const Request& request);
  Answer compound_constant(const Request& request);
  Answer t_dependent_property(const Request& request);
  Answer p_dependent_property(const Request& request);
  Answer single_phase_property(const Request& request);
  Answer two_phase_property(const Request& request);
  Answer unit_of_measure(const Request& request);
  Answer unit_operation_name(const Request& request);
  Answer number_of_feeds(const Request& request);
  Answer number_of_products(const Request& request);
  Answer feed_equilibrium(const Request& request);
  Answer equilibrium(const Request& request);
  Answer equilibrium_property(const Request& request);
  // What a request answered with status 0 did, kept for the summary.
  void keep_product(const Request& request);
  void keep_parameter(const Request& request);
  void keep_report(const Request& request);
  void keep_log(const Request& request);

 private:
  Answer from_case(const Request& request);
  Answer from_strict(const Request& request);
  Answer missing(const std::string& what) const;
  Answer missing_products() const;
  Answer failure(std::string text, std::int32_t status = 1) const;
  Answer state_property(const Request& request, FieldName field, const ByName<Curve>& curves);

  Case case_;
  Learned& learned_;
  std::size_t next_expected_ = 0;
  std::size_t seq_ = 0;
};

// Whether a request has the code and every field that a match names.
bool matches(const Match& match, const Request& request);

}  // namespace qm::host
