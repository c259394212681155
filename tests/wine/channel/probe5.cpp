// The Scilab 5 side of the probe: qmfuncs_ (export ordinal 1) is called with the interface index of
// getUnitOperationName, 14, on the stack of the stand-in core.dll.
#include <windows.h>

#include "tests/wine/channel/gateway_call.h"

namespace {

using Routine = int (*)();
using Use = void (*)(Routine);
using Call = int (*)(int index, int lhs, char* text, int text_size, char* error, int error_size);

class Scilab5 : public Probe {
 public:
  using Probe::Probe;

  void call_once(HMODULE library, Outcome& out) override {
    auto routine = proc<Routine>(library, "qmfuncs_");
    auto by_ordinal = proc<Routine>(library, MAKEINTRESOURCEA(1));
    HMODULE core = GetModuleHandleA("core.dll");
    auto use = proc<Use>(core, "standin5_use");
    auto call = proc<Call>(core, "standin5_call");
    if (!routine || routine != by_ordinal || !use || !call) {
      out.error = "qmfuncs_ is not export ordinal 1, or a stand-in hook is missing";
      return;
    }
    use(routine);
    char text[512], error[1024];
    int results = call(14, 1, text, sizeof text, error, sizeof error);
    out.called = true;
    if (results == 1) out.result = text;
    out.error = error;
  }

  // cerro's text, bare; "%" comes out as itself.
  std::string host_error(const std::string& text) const override { return text; }
  std::string init_error(const std::string& text) const override { return text; }
};

}  // namespace

std::unique_ptr<Probe> gateway_probe(const std::string& dll, const std::string& standins) {
  return std::make_unique<Scilab5>(dll, standins);
}
