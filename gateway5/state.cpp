#include "gateway5/state.h"

#include "channel/attach.h"
#include "gateway5/scilab5.h"

namespace qm {

namespace gateway5 {

State& state() {
  // Never destroyed: the unload hook releases the buffer, possibly after static destructors ran.
  static State& instance = *new State;
  return instance;
}

void raise(std::string_view text) {
  std::string& message = state().message;
  message.clear();
  for (char c : text) {
    message += c;
    if (c == '%') message += '%';
  }
  cerro(message.data());
}

}  // namespace gateway5

void release_gateway() {
  gateway5::State& s = gateway5::state();
  delete[] s.phases;
  s.phases = nullptr;
  s.phase_capacity = 0;
  s.strings.release();
}

}  // namespace qm
