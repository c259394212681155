// The Scilab 6 side of the probe: QuillmereFunctions registers getUnitOperationName with the
// stand-in ast.dll, which hands the registered function back; it is then called as Scilab would,
// with an API context of the stand-in api_scilab.dll.
#include <windows.h>

#include <cstdio>

#include "tests/wine/channel/gateway_call.h"
#include "tests/wine/channel/standin6/standin6.h"

namespace {

using Entry = int (*)(wchar_t*);
using Registered = decltype(&standin_registered);
using LastError = decltype(&standin_last_error);

class Scilab6 : public Probe {
 public:
  using Probe::Probe;

  void call_once(HMODULE library, Outcome& out) override {
    auto entry = proc<Entry>(library, "QuillmereFunctions");
    auto registered = proc<Registered>(GetModuleHandleA("ast.dll"), "standin_registered");
    auto last_error = proc<LastError>(GetModuleHandleA("output_stream.dll"), "standin_last_error");
    if (!entry || !registered || !last_error) {
      out.error = "missing QuillmereFunctions or a stand-in hook";
      return;
    }
    // The entry must return 1 even for the lower-case name and leave nothing registered under it;
    // otherwise the call stops here with out.called still false.
    wchar_t wrong_case[] = L"getunitoperationname";
    wchar_t name[] = L"getUnitOperationName";
    const wchar_t* module = nullptr;
    if (entry(wrong_case) != 1 || registered(wrong_case, &module)) {
      out.error = "a name in the wrong letter case was registered, or the entry did not return 1";
      return;
    }
    if (entry(name) != 1) {
      out.error = "QuillmereFunctions did not return 1";
      return;
    }
    OLDGW_FUNC function = registered(name, &module);
    if (!function || std::wstring(module) != L"QuillmereFunctions") {
      out.error = "getUnitOperationName was not registered under module QuillmereFunctions";
      return;
    }
    Standin6Context ctx;
    char called_name[] = "getUnitOperationName";
    int status = function(called_name, &ctx);
    out.called = true;
    // A non-zero status and a result are not exclusive: the text below is still taken when exactly
    // one string was created and output position 1 was assigned the value 1.
    if (status != 0 || ctx.unexpected) out.error = "returned " + std::to_string(status) + " after unexpected API calls";
    if (ctx.strings_created == 1 && ctx.assigned[1] == 1) out.result = ctx.text;
    int code = 0;
    std::string text = last_error(&code);
    // Code 999 adds nothing to the text; any other code is appended, so code 3 gives "... (code
    // 3)".
    if (!text.empty()) out.error += text + (code == 999 ? "" : " (code " + std::to_string(code) + ")");
  }

  // The host's text gets a trailing newline.
  std::string host_error(const std::string& text) const override { return text + "\n"; }
  // A set-up failure is prefixed with the function name, so "Internal error: Failed to open ID
  // file" becomes "getUnitOperationName: Internal error: Failed to open ID file\n".
  std::string init_error(const std::string& text) const override { return "getUnitOperationName: " + text + "\n"; }
};

}  // namespace

std::unique_ptr<Probe> gateway_probe(const std::string& dll, const std::string& standins) {
  return std::make_unique<Scilab6>(dll, standins);
}
