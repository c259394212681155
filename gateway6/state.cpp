#include "gateway6/state.h"

#include "channel/attach.h"

namespace qm {

gw::GatewayState& gw::state() {
  static GatewayState instance;
  return instance;
}

// Everything the Scilab 6 gateway holds ends with the library's static lifetime.
void release_gateway() {}

}  // namespace qm
