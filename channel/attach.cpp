/*
 * At load, sets up the channel before the gateway; at unload, releases the gateway before the
 * channel.
 */
#include "channel/attach.h"

#include "channel/channel.h"

namespace qm {

void on_load() {
  set_up(channel());
  start_gateway();
}

void on_unload() {
  release_gateway();
  shut_down(channel());
}

}  // namespace qm
