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

// The traffic record. Never destroyed: the unload hook may run after static destructors.
std::optional<record::Recorder>& recorder() {
  static std::optional<record::Recorder>& instance = *new std::optional<record::Recorder>;
  return instance;
}

}  // namespace

// A fresh traffic record at each load: it watches every transaction until it finds that it has
// nothing to record.
void start_gateway() { channel().watcher = &recorder().emplace(compounds, warn); }

// The record's file is closed; everything else the Scilab 6 gateway holds ends with the library's
// static lifetime.
void release_gateway() {
  channel().watcher = nullptr;
  recorder().reset();
}

}  // namespace qm
