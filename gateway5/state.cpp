#include "gateway5/state.h"

#include <optional>

#include "channel/attach.h"
#include "channel/channel.h"
#include "gateway5/scilab5.h"
#include "record/recorder.h"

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

namespace {

std::int32_t compounds() { return state().compounds; }
void warn(const char* text) { sciprint(const_cast<char*>("%s"), text); }

}  // namespace

}  // namespace gateway5

namespace {

// The traffic record. Never destroyed: the unload hook may run after static destructors.
std::optional<record::Recorder>& recorder() {
  static std::optional<record::Recorder>& instance = *new std::optional<record::Recorder>;
  return instance;
}

}  // namespace

// A fresh traffic record at each load: it watches every transaction until it finds that it has
// nothing to record.
void start_gateway() { channel().watcher = &recorder().emplace(gateway5::compounds, gateway5::warn); }

void release_gateway() {
  channel().watcher = nullptr;
  recorder().reset();  // its file closed
  gateway5::State& s = gateway5::state();
  delete[] s.phases;
  s.phases = nullptr;
  s.phase_capacity = 0;
  s.strings.release();
}

}  // namespace qm
