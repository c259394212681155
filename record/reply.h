// Reading a reply back from the mailbox into the record's form, with the catalogue's readers: one
// reader per reply layout, named after it; the layouts' table (record/layouts.cpp) gives each
// request code its reader.
#pragma once

#include <cstdint>

#include "channel/mailbox.h"
#include "record/json.h"

namespace qm::record {

// The status-0 reply lying in the mailbox, read with the catalogue's readers for compound count
// n, in record form; a reply the readers refuse gives {"malformed": true}; an unknown code {}.
Json decode_reply(Mailbox mb, std::int32_t code, std::int32_t n);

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
}  // namespace replies

}  // namespace qm::record
