// The host's reading of a request: the inverse of the catalogue's request writers. Fields are
// named as in the mailbox layouts and kept in mailbox order, so that the traffic record, the case
// file's injections and strict mode all speak of them the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "channel/mailbox.h"

namespace qm::host {

using Json = nlohmann::ordered_json;

struct Request {
  std::int32_t code = 0;
  std::size_t length = 0;  // bytes from offset 0, the code included
  Json fields = Json::object();
};

// Decodes the request in the mailbox with the compound count n. False with a reason in error
// when the code is unknown or a field would run past the end of the mailbox; nothing outside
// the mailbox is read.
bool decode_request(Mailbox mb, std::int32_t n, Request& out, std::string& error);

// Lowercase hex of bytes, two digits a byte.
std::string hex(const unsigned char* bytes, std::size_t count);

}  // namespace qm::host
