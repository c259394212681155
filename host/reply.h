// Replies in the form of the traffic record: a JSON object per reply layout ({"shape", "values"},
// {"value type", "value"}, ...), written into the mailbox with the bounded writer and read back
// with the catalogue's readers. Case answers and strict-mode replies both go through here.
#pragma once

#include <cstdint>
#include <string>

#include "channel/mailbox.h"
#include "host/request.h"

namespace qm::host {

// Writes status 0 and the payload of a reply to request `code`. False with a reason when the
// form does not suit the code or the reply does not fit in the mailbox; then nothing is written.
bool write_reply(Mailbox mb, std::int32_t code, const Json& reply, std::string& error);

// The status-0 reply lying in the mailbox, read with the catalogue's readers for compound count
// n, in the same form; a reply the readers refuse gives {"malformed": true}.
Json decode_reply(Mailbox mb, std::int32_t code, std::int32_t n);

}  // namespace qm::host
