#include "gateway6/state.h"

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

// The traffic record watches every transaction until it finds it has nothing to record.
void start_gateway() {
  static record::Recorder& recorder = *new record::Recorder(compounds, warn);
  channel().watcher = &recorder;
}

// Everything the Scilab 6 gateway holds ends with the library's static lifetime.
void release_gateway() {}

}  // namespace qm
