// One call of getUnitOperationName through a real functions.dll, loaded with LoadLibrary beside
// our stand-ins of the Scilab DLLs its import table names: the part of the probe that differs
// between the gateway generations.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

// What the script would have seen: the 1 by 1 text result, or the error raised instead.
struct Outcome {
  bool called = false;  // the DLL and its imports loaded and the function ran
  std::string result;
  std::string error;
};

class Probe {
 public:
  Probe(std::string dll, std::string standins) : dll_(std::move(dll)), standins_(std::move(standins)) {}
  virtual ~Probe() = default;
  // Loads functions.dll (with the stand-ins) and calls getUnitOperationName once.
  Outcome load_and_call() {
    Outcome out;
    SetDllDirectoryA(standins_.c_str());
    module_ = LoadLibraryA(dll_.c_str());
    if (module_)
      call_once(module_, out);
    else
      out.error = "LoadLibrary failed with " + std::to_string(GetLastError());
    return out;
  }
  // FreeLibrary: the library's detach runs.
  void unload() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }
  // The error a script sees for a host's error text (or the cancel message) and for a set-up failure.
  virtual std::string host_error(const std::string& text) const = 0;
  virtual std::string init_error(const std::string& text) const = 0;

 protected:
  // The call through the loaded library, as the gateway's Scilab makes it.
  virtual void call_once(HMODULE library, Outcome& out) = 0;

 private:
  std::string dll_, standins_;
  HMODULE module_ = nullptr;
};

// The probe of the gateway this build has (probe6.cpp or probe5.cpp).
std::unique_ptr<Probe> gateway_probe(const std::string& dll, const std::string& standins);

// A function of a loaded DLL, as the type it has.
template <class F>
F proc(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
