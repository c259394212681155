// Answers decoded requests from a case (host/case_answers.h), looks at them for what the summary
// and the run's verdict need, and keeps what the run learns (host/learned.h). A request that the
// case answers costs no allocation: the reply is found in the case's prepared data, and what the
// script did is kept in place (a bounded sample of what it does in a loop).
#pragma once

#include <cstdint>
#include <string>

#include "channel/catalogue.h"
#include "host/case_answers.h"
#include "host/case_file.h"
#include "host/learned.h"
#include "host/request.h"

namespace qm::host {

class Responder {
 public:
  // workdir is Scilab's working directory, where the gateway leaves "Report.txt" (empty: there is
  // no Scilab, and a report request keeps the lines it was given, as when a record is replayed). lenient: faults
  // of the unit operation (non-finite values, products never set) are warnings, not failures.
  Responder(Case c, std::string workdir, bool lenient = false);
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  // The answer to a decoded request, found before anything is written over it. A report request
  // gains the field "report lines" (read from the working directory).
  Answer answer(Request& request) {
    // The report's lines exist only while its request is outstanding: read them first.
    if (request.code == kReport && !workdir_.empty()) record::read_report_lines(workdir_ + "/Report.txt", request);
    return answers_.answer(request);
  }
  // Looks at request number seq (decoded, still in the mailbox) for signs of another compound
  // count and for values to warn of; leftover: it has bytes after its decoded fields. Allocates
  // nothing unless it finds something.
  void inspect(std::int64_t seq, const Request& request, bool leftover);
  // Notes request number seq answered with an error (code 0: not understood).
  void failed(std::int64_t seq, std::int32_t code, const std::string& text);
  // Ends the run: products never set are faults; expected requests of strict mode that never came,
  // warnings in strict mode, faults and expectations that do not hold become failures.
  void finish();

  const Case& scenario() const { return answers_.scenario(); }
  // What the run learned of the script so far.
  const Learned& learned() const { return learned_; }

 private:
  // The place of a fault's description: among the warnings when the run is lenient.
  std::string& add_fault_or_warning(bool fault);

  std::string workdir_;
  bool lenient_;
  Learned learned_;
  CaseAnswers answers_;
};

}  // namespace qm::host
