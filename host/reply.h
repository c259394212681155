// Replies. Every reply that a case gives whole is put in mailbox form once, when the case is
// loaded, so that serving a request only copies bytes: its answers straight from their values with
// the catalogue's writers, and the replies that it gives raw (injections, strict mode's) from the
// form of the traffic record, a JSON object per reply layout ({"shape", "values"}, {"value type",
// "value"}, ...), with the record's writers. The record reads each reply back from the mailbox with
// the catalogue's readers, in that form (record/reply.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "channel/mailbox.h"
#include "host/request.h"
#include "record/reply.h"

namespace qm::host {

struct CaseParameter;

// A reply's payload (what follows status 0) in mailbox form; error says why the record form does
// not suit its request code, and then there is no payload.
struct Prepared {
  std::string payload;
  std::string error;
};

// A reply given in record form, in mailbox form.
Prepared prepare_reply(std::int32_t code, const Json& reply);

// A status-0 reply as the responder finds it, written with no allocation: prepared bytes, or a
// value computed for the request (an interpolated row, a parameter as it stands now).
struct Reply {
  enum class Kind : std::uint8_t { none, prepared, row, interpolated, parameter, real, count, text };
  Kind kind = Kind::none;
  const Prepared* prepared = nullptr;
  const std::vector<double>* row = nullptr;   // row, and the first row of interpolated
  const std::vector<double>* next = nullptr;  // interpolated: row + t * (next - row)
  double t = 0;
  const CaseParameter* parameter = nullptr;
  double real = 0;
  std::int32_t count = 0;
  std::string_view text;

  static Reply of(const Prepared& p) {
    Reply r;
    r.kind = Kind::prepared;
    r.prepared = &p;
    return r;
  }
};

// Writes status 0 and the payload, and the bytes written to *length when given. False with a reason when the
// reply does not suit its code or does not fit in the mailbox; then nothing is written.
bool write_reply(Mailbox mb, const Reply& reply, std::string& error, std::size_t* length = nullptr);

using record::decode_reply;

}  // namespace qm::host
