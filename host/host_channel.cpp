#include "host/host_channel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qm::host {

HostChannel::HostChannel(const std::string& workdir, std::size_t mailbox_size)
    : name_(os::unique_channel_name()), id_path_(workdir + "/ID") {
  try {
    mapping_ = os::create_mapping(name_, mailbox_size);
    if (!mapping_) throw std::runtime_error("cannot create the shared memory object " + name_);
    view_ = os::map_view(mapping_);
    if (!view_) throw std::runtime_error("cannot map the shared memory object " + name_);
    request_ = os::create_event(name_ + "_in");
    reply_ = os::create_event(name_ + "_out");
    if (!request_ || !reply_) throw std::runtime_error("cannot create the events of " + name_);
    std::FILE* id = std::fopen(id_path_.c_str(), "wb");
    if (!id) throw std::runtime_error("cannot write " + id_path_);
    bool written = std::fprintf(id, "%s\r\n", name_.c_str()) > 0;
    written = std::fclose(id) == 0 && written;
    if (!written) throw std::runtime_error("cannot write " + id_path_);
  } catch (...) {
    remove();
    throw;
  }
}

HostChannel::~HostChannel() { remove(); }

void HostChannel::remove() {
  std::remove(id_path_.c_str());
  view_.unmap();
  mapping_.close();
  request_.close();
  reply_.close();
  os::remove_mapping_name(name_);
  os::remove_event_name(name_ + "_in");
  os::remove_event_name(name_ + "_out");
}

void write_error(Mailbox mb, std::int32_t status, const std::string& text) {
  if (mb.size < 5) return;
  std::memcpy(mb.base, &status, 4);
  std::size_t length = std::min(text.size(), mb.size - 5);
  std::memcpy(mb.base + 4, text.data(), length);
  mb.base[4 + length] = 0;
}

}  // namespace qm::host
