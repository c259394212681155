// A host that answers at once, for the bench: it starts Scilab on a script in WORKDIR and answers
// getTDependentProperty (request 7) with the reals 1..N, N taken from the property name "n<N>".
// Its reply is prepared once per N; for a repeated N only the bytes the request overwrote are
// written again, so that the figures show the library and Scilab, not the host.
//   calls-host WORKDIR SCRIPT.sce
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "channel/catalogue.h"
#include "host/host_channel.h"

namespace {

constexpr std::size_t kMailbox = 1 << 20;
constexpr std::size_t kRequestBytes = 64;  // more than any request 7 of the bench

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: calls-host WORKDIR SCRIPT.sce\n");
    return 2;
  }
  qm::host::HostChannel channel(argv[1], kMailbox);
  std::string code = "exec(" + quoted(QM_GATEWAY_DIR "/loader.sce") + ", -1); exec(" + quoted(argv[2]) + ", -1);";
  pid_t scilab = fork();
  if (scilab == 0) {
    if (chdir(argv[1]) != 0) _exit(127);
    execlp("scilab-cli", "scilab-cli", "-nwni", "-quit", "-e", code.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  qm::Mailbox mb = channel.mailbox();
  std::vector<unsigned char> reply;
  long n = -1;
  int status = 0;
  for (;;) {
    qm::os::Wait w = channel.wait_request(50);
    if (w == qm::os::Wait::timed_out) {
      if (waitpid(scilab, &status, WNOHANG) == scilab) break;
      continue;
    }
    if (w == qm::os::Wait::failed) break;
    std::int32_t request = 0;
    std::memcpy(&request, mb.base, 4);
    const char* name = reinterpret_cast<const char*>(mb.base + 12);
    long asked = request == 7 && name[0] == 'n' ? std::strtol(name + 1, nullptr, 10) : -1;
    if (asked < 0 || 4 + 8 * static_cast<std::size_t>(asked) > mb.size) {
      qm::reply::error(mb, 1, "calls-host: only request 7 with a property n<N>");
    } else if (asked == n) {
      std::memcpy(mb.base, reply.data(), std::min(reply.size(), kRequestBytes));
    } else {
      n = asked;
      reply.assign(4 + 8 * n, 0);
      for (long i = 0; i < n; ++i) {
        double value = static_cast<double>(i + 1);
        std::memcpy(reply.data() + 4 + 8 * i, &value, 8);
      }
      std::memcpy(mb.base, reply.data(), reply.size());
    }
    channel.send_reply();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
