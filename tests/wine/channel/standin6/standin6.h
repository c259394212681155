// The API context our stand-ins of Scilab 6's DLLs work on, and the hooks through which the probe
// reads what the gateway did. The gateway only ever passes the context through, as it does with
// Scilab's own.
#pragma once

#include <cwchar>

#include "c_gateway_prototype.h"

struct Standin6Context {
  int rhs = 0;  // inputs given
  int lhs = 1;  // outputs asked for
  int assigned[8] = {};  // output k -> stack position, as assignOutputVariable sets it
  int strings_created = 0;
  char text[512] = {};  // the 1 by 1 string result
  int numbers_created = 0;
  double number = 0;  // the 1 by 1 real or int32 result (the counts)
  int unexpected = 0;  // calls of the API that this stand-in does not serve
};

extern "C" {
// ast.dll: the function registered under `name`, and the module it was registered with.
__declspec(dllexport) OLDGW_FUNC standin_registered(const wchar_t* name, const wchar_t** module);
// output_stream.dll: the latest Scierror text and code ("" and 0 when none).
__declspec(dllexport) const char* standin_last_error(int* code);
}
