/*
 * Decodes with the record's decoder, then attaches the code's kind; kind stays null on failure.
 */
#include "host/request.h"

#include "host/kinds.h"

namespace qm::host {

bool decode_request(Mailbox mb, std::int32_t n, Request& out, std::string& error) {
  out.kind = nullptr;
  if (!record::decode_request(mb, n, out, error)) return false;
  out.kind = request_kind(out.code);
  return true;
}

}  // namespace qm::host
