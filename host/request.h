// The host reads requests as the traffic record does (record/request.h): the same decoder, fields
// and names. A request it decodes also keeps its kind (host/kinds.h), found once for the code.
#pragma once

#include <cstdint>
#include <string>

#include "record/json_fwd.h"
#include "record/request.h"

namespace qm::host {

using record::Field;
using record::field_name;
using record::field_names;
using record::FieldName;
using record::function_name;
using record::hex;
using record::Json;
using record::kSpecificationNames;
using record::kSpecificationValues;

struct RequestKind;

struct Request : record::Request {
  const RequestKind* kind = nullptr;  // the row of its code, kept by decode_request
};

// Decodes the request as the record does, and finds its kind.
bool decode_request(Mailbox mb, std::int32_t n, Request& out, std::string& error);

}  // namespace qm::host
