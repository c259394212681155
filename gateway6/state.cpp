#include "gateway6/state.h"

#include <optional>

#include "channel/attach.h"
#include "channel/channel.h"
#include "gateway6/scilab_api.h"
#include "record/recorder.h"

namespace qm {

gw::GatewayState& gw::state() {
  static GatewayState instance;
  return instance;
}

namespace {

std::int32_t compounds() { return gw::state().compound_count; }
void warn(const char* text) { sciprint("%s", text); }

}  // namespace

// A fresh traffic record at each load: it watches every transaction until it finds that it has
// nothing to record. Never destroyed: the unload hook may run after static destructors.
void start_gateway() {
  static std::optional<record::Recorder>& recorder = *new std::optional<record::Recorder>;
  channel().watcher = &recorder.emplace(compounds, warn);
}

// Everything the Scilab 6 gateway holds ends with the library's static lifetime.
void release_gateway() {}

}  // namespace qm
