// A real unit-operation host in a child process: it creates the channel, answers each request with
// the next scripted reply (or with an error once the script is spent) and sends back a copy of the
// mailbox as each request arrived, so tests prove request bytes from the host's side.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/unit/bytes.h"

namespace gateway5_test {

using qmtest::Bytes;

class ScriptedHost {
 public:
  // A racing host (races) writes over the mailbox's last byte right after each reply is signalled,
  // as a peer that breaks the contract may.
  ScriptedHost(std::vector<Bytes> replies, std::size_t mailbox_size, bool races = false);
  ~ScriptedHost();
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  const std::string& id_path() const { return id_path_; }
  // Ends the host and returns the mailbox as each request arrived (up to kSnapshot bytes each).
  std::vector<Bytes> finish();

  static constexpr std::size_t kSnapshot = 2304;

 private:
  std::string dir_, id_path_;
  pid_t child_ = -1;
  int done_ = -1;      // closed by us: the host ends
  int requests_ = -1;  // the host's snapshots
};

}  // namespace gateway5_test
