/*
 * Puts a status-0 reply into a mailbox. prepare_reply turns a record-form JSON reply into payload
 * bytes once, keeping the record's form error in Prepared::error instead of throwing. write_reply
 * measures the payload with payload_size, refuses it before writing if it does not fit after the
 * 4-byte status, and only then writes status 0 and the payload with write_payload. payload_size
 * and write_payload must agree kind by kind, since that measured size is the only bound check.
 */
#include "host/reply.h"

#include <cstdint>

#include "channel/catalogue.h"
#include "host/case_file.h"

namespace qm::host {

namespace {

// A case parameter in the catalogue's form.
ParameterValue value_of(const CaseParameter& p) { return ParameterValue{p.type, p.real, p.integer, p.text}; }

// The payload's bytes, known before any is written.
std::size_t payload_size(const Reply& reply) {
  using Kind = Reply::Kind;
  switch (reply.kind) {
    case Kind::none: return 0;
    case Kind::prepared: return reply.prepared->payload.size();
    case Kind::row:
    // Eight bytes per real, and an interpolated row writes as many reals as its first row: a row
    // of 3 values gives 24 bytes.
    case Kind::interpolated: return 8 * reply.row->size();
    case Kind::parameter: {
      // A parameter's size is taken by running write_value through a Writer with no buffer and a
      // SIZE_MAX limit, then reading its position.
      Writer measure(nullptr, SIZE_MAX);
      write_value(measure, value_of(*reply.parameter));
      return measure.position();
    }
    case Kind::real: return 8;
    case Kind::count: return 4;
    // One byte more than the text's characters, matching what write_text produces.
    case Kind::text: return reply.text.size() + 1;
  }
  return 0;
}

void write_payload(Writer& w, const Reply& reply) {
  using Kind = Reply::Kind;
  switch (reply.kind) {
    case Kind::none: break;
    case Kind::prepared: w.chars(reply.prepared->payload); break;
    case Kind::row: reply::write_reals(w, RealSpan{reply.row->data(), reply.row->size()}); break;
    case Kind::interpolated:
      for (std::size_t j = 0; j < reply.row->size(); ++j)
        w.real((*reply.row)[j] + reply.t * ((*reply.next)[j] - (*reply.row)[j]));
      break;
    case Kind::parameter: write_value(w, value_of(*reply.parameter)); break;
    case Kind::real: reply::write_real(w, reply.real); break;
    case Kind::count: reply::write_count(w, reply.count); break;
    case Kind::text: reply::write_text(w, reply.text); break;
  }
}

}  // namespace

Prepared prepare_reply(std::int32_t code, const Json& reply) {
  Prepared p;
  try {
    p.payload = record::encode_reply(code, reply);
  } catch (const record::ReplyFormError& e) {
    p.error = e.what();
  }
  return p;
}

bool write_reply(Mailbox mb, const Reply& reply, std::string& error, std::size_t* length) {
  // A record form refused at load is reported here, before anything is measured or written.
  if (reply.kind == Reply::Kind::prepared && !reply.prepared->error.empty()) {
    error = reply.prepared->error;
    return false;
  }
  const std::size_t size = payload_size(reply);
  // The size < 4 test comes first so mb.size - 4 cannot wrap; a 100-byte mailbox takes at most a
  // 96-byte payload.
  if (mb.size < 4 || size > mb.size - 4) {
    error = "the reply does not fit in the mailbox (" + std::to_string(mb.size) + " bytes)";
    return false;
  }
  Writer w(mb.base, mb.size);
  w.i32(0);
  write_payload(w, reply);
  if (length) *length = w.position();
  return true;
}

}  // namespace qm::host
