// The floor of the benchmarks' hosts: a host that answers a temperature-dependent property with n
// values prepared once and copied in, and any other request with status 0 alone, until told to
// stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "channel/catalogue.h"
#include "host/host_channel.h"

inline void serve_bare(qm::host::HostChannel& channel, std::int32_t n, const std::atomic<bool>& stop) {
  std::vector<unsigned char> reply(4 + 8 * static_cast<std::size_t>(n));
  qm::Writer w(reply.data(), reply.size());
  w.i32(0);
  for (int i = 0; i < n; ++i) w.real(1000.5 + i);
  while (!stop) {
    if (channel.wait_request(10) != qm::os::Wait::signalled) continue;
    qm::Mailbox mb = channel.mailbox();
    std::int32_t code;
    std::memcpy(&code, mb.base, 4);
    std::memcpy(mb.base, reply.data(), code == qm::kTDependentProperty ? reply.size() : 4);
    channel.send_reply();
  }
}
