// Replies in the record's form, to and from the mailbox, with the catalogue's readers and writers:
// one reader and one writer per reply layout, named after it; the layouts' table
// (record/layouts.cpp) gives each request code its pair.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "channel/mailbox.h"
#include "record/json.h"

namespace qm::record {

// The status-0 reply lying in the mailbox, read with the catalogue's readers for compound count
// n, in record form; a reply the readers refuse gives {"malformed": true}; an unknown code {}.
Json decode_reply(Mailbox mb, std::int32_t code, std::int32_t n);

// Why a reply in record form does not suit its request code ("missing \"shape\"").
struct ReplyFormError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The inverse of decode_reply: the payload of a status-0 reply (what follows the status) from its
// record form, written with the catalogue's writers; ReplyFormError when the form does not suit
// the request code.
std::string encode_reply(std::int32_t code, const Json& reply);

// The bytes that layout(Writer&) writes: measured first, then written once.
template <class Layout>
std::string laid_out(Layout layout) {
  Writer measure(nullptr, SIZE_MAX);
  layout(measure);
  std::string bytes(measure.position(), '\0');
  Writer w(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  layout(w);
  return bytes;
}

namespace replies {
Json none(Mailbox mb, std::int32_t n);
Json shaped(Mailbox mb, std::int32_t n);
Json parameter(Mailbox mb, std::int32_t n);
Json constant(Mailbox mb, std::int32_t n);
Json reals(Mailbox mb, std::int32_t n);
Json two_phase(Mailbox mb, std::int32_t n);
Json unit(Mailbox mb, std::int32_t n);
Json name(Mailbox mb, std::int32_t n);
Json count(Mailbox mb, std::int32_t n);
Json equilibrium(Mailbox mb, std::int32_t n);
Json real(Mailbox mb, std::int32_t n);

// The writers, each the inverse of the reader of its name; they throw ReplyFormError.
void write_none(Writer& w, const Json& reply);
void write_shaped(Writer& w, const Json& reply);
void write_parameter(Writer& w, const Json& reply);
void write_constant(Writer& w, const Json& reply);
void write_reals(Writer& w, const Json& reply);
void write_two_phase(Writer& w, const Json& reply);
void write_unit(Writer& w, const Json& reply);
void write_name(Writer& w, const Json& reply);
void write_count(Writer& w, const Json& reply);
void write_equilibrium(Writer& w, const Json& reply);
void write_real(Writer& w, const Json& reply);
}  // namespace replies

}  // namespace qm::record
