// The host reads requests as the traffic record does (record/request.h): the same decoder, fields
// and names.
#pragma once

#include "record/json.h"
#include "record/request.h"

namespace qm::host {

using record::decode_request;
using record::Field;
using record::field_equals;
using record::field_names;
using record::fields_json;
using record::function_name;
using record::hex;
using record::Json;
using record::kSpecificationNames;
using record::kSpecificationValues;
using record::Request;

}  // namespace qm::host
