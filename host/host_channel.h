// The host's end of the channel: writes the ID file into the working directory (refused where one
// of a running host, or one that no host wrote, exists; one of an ended host is replaced), creates the mailbox and both events under a fresh name, serves one request at a time,
// and removes everything when it goes away (also when its creation fails half-way).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "channel/mailbox.h"
#include "channel/os.h"

namespace qm::host {

class HostChannel {
 public:
  // Throws std::runtime_error naming what could not be made, or the run whose ID holds workdir.
  HostChannel(const std::string& workdir, std::size_t mailbox_size);
  ~HostChannel();
  HostChannel(const HostChannel&) = delete;
  HostChannel& operator=(const HostChannel&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id_path() const { return id_path_; }
  // The channel named by the ID of an ended host that this one replaced, or empty.
  const std::string& replaced() const { return replaced_; }
  Mailbox mailbox() const { return Mailbox{view_.data(), view_.size()}; }

  // Waits for the library's "_in" event.
  os::Wait wait_request(std::uint32_t timeout_ms) { return os::wait_event(request_, timeout_ms); }
  // Sets the "_out" event once the reply is in the mailbox.
  void send_reply() { os::set_event(reply_); }

 private:
  void claim(const std::string& workdir);
  void remove();

  std::string name_;
  std::string id_path_;
  std::string replaced_;
  bool wrote_id_ = false;
  os::Mapping mapping_;
  os::View view_;
  os::Event request_, reply_;
};

// The channel name on the first line of an ID file (without its line end); empty when unreadable.
std::string read_id_name(const std::string& path);

}  // namespace qm::host
