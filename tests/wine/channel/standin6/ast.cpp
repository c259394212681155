// Stand-in of Scilab 6's ast.dll: keeps what addCStackFunction registers.
#include <cwchar>
#include <string>
#include <vector>

#include "standin6.h"
extern "C" {
#include "addfunction.h"
}

namespace {
struct Entry {
  std::wstring name, module;
  OLDGW_FUNC function;
};
// A function-local static is built on first use, so registrations that run before this file's
// other statics are constructed still find the list.
std::vector<Entry>& entries() {
  static std::vector<Entry> all;
  return all;
}
}  // namespace

void addCStackFunction(const wchar_t* name, OLDGW_FUNC function, const wchar_t* module) {
  entries().push_back({name, module, function});
}

// Returns the first entry registered under name and writes module only on a match; nullptr, with
// module untouched, when the name was never registered.
OLDGW_FUNC standin_registered(const wchar_t* name, const wchar_t** module) {
  for (const Entry& e : entries())
    if (e.name == name) {
      *module = e.module.c_str();
      return e.function;
    }
  return nullptr;
}
