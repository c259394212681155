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
  Scilab5(std::string dll, std::string standins) : dll_(std::move(dll)), standins_(std::move(standins)) {}

  Outcome load_and_call() override {
    Outcome out;
    SetDllDirectoryA(standins_.c_str());
    module_ = LoadLibraryA(dll_.c_str());
    if (!module_) {
      out.error = "LoadLibrary failed with " + std::to_string(GetLastError());
      return out;
    }
    auto routine = proc<Routine>(module_, "qmfuncs_");
    auto by_ordinal = proc<Routine>(module_, MAKEINTRESOURCEA(1));
    HMODULE core = GetModuleHandleA("core.dll");
    auto use = proc<Use>(core, "standin5_use");
    auto call = proc<Call>(core, "standin5_call");
    if (!routine || routine != by_ordinal || !use || !call) {
      out.error = "qmfuncs_ is not export ordinal 1, or a stand-in hook is missing";
      return out;
    }
    use(routine);
    char text[512], error[1024];
    int results = call(14, 1, text, sizeof text, error, sizeof error);
    out.called = true;
    if (results == 1) out.result = text;
    out.error = error;
    return out;
  }

  void unload() override {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

  // cerro's text, bare; "%" comes out as itself.
  std::string host_error(const std::string& text) const override { return text; }
  std::string init_error(const std::string& text) const override { return text; }

 private:
  std::string dll_, standins_;
  HMODULE module_ = nullptr;
};

}  // namespace

std::unique_ptr<Probe> gateway_probe(const std::string& dll, const std::string& standins) {
  return std::make_unique<Scilab5>(dll, standins);
}
