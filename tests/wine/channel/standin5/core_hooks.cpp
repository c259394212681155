// Turns the stand-in Scilab 5 runtime of the gateway's unit tests (tests/gateway5/standin.cpp) into
// our core.dll: the interface routine it calls is the one the probe loaded, and a C hook runs one
// call and hands back what the script would see.
#include <cstdio>
#include <string>

#include "tests/gateway5/standin.h"

namespace {
int (*interface_routine)() = nullptr;
}  // namespace

extern "C" int qmfuncs_() { return interface_routine ? interface_routine() : 0; }

extern "C" __declspec(dllexport) void standin5_use(int (*routine)()) { interface_routine = routine; }

// Calls the interface routine with `index` and no arguments; the 1 by 1 text result goes to
// `text`, the errors raised (cerro's texts) to `error`. Returns the number of results.
extern "C" __declspec(dllexport) int standin5_call(int index, int lhs, char* text, int text_size, char* error,
                                                   int error_size) {
  standin::reset();
  standin::call(index, lhs);
  std::vector<standin::Value> results = standin::results();
  std::string errors;
  for (const standin::Error& e : standin::errors()) errors += e.text;
  std::snprintf(text, text_size, "%s", results.size() == 1 && results[0].type == 10 ? results[0].text.c_str() : "");
  std::snprintf(error, error_size, "%s", errors.c_str());
  return static_cast<int>(results.size());
}
