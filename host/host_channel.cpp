#include "host/host_channel.h"

#include <cstdio>
#include <fstream>

namespace qm::host {

HostChannel::HostChannel(const std::string& workdir, std::size_t mailbox_size)
    : name_(os::unique_channel_name()), id_path_(workdir + "/ID") {
  // "ID" first and only where there is none: a second host in the same directory is refused
  // before it creates anything, and the library of the first never sees another channel's name.
  switch (os::write_new_file(id_path_, name_ + "\r\n")) {
    case os::NewFile::written: break;
    case os::NewFile::exists: throw std::runtime_error(id_path_ + " exists: another host uses this working directory");
    case os::NewFile::failed: throw std::runtime_error("cannot write " + id_path_);
  }
  wrote_id_ = true;
  try {
    mapping_ = os::create_mapping(name_, mailbox_size);
    if (!mapping_) throw std::runtime_error("cannot create the shared memory object " + name_);
    view_ = os::map_view(mapping_);
    if (!view_) throw std::runtime_error("cannot map the shared memory object " + name_);
    request_ = os::create_event(name_ + "_in");
    reply_ = os::create_event(name_ + "_out");
    if (!request_ || !reply_) throw std::runtime_error("cannot create the events of " + name_);
  } catch (...) {
    remove();
    throw;
  }
}

HostChannel::~HostChannel() { remove(); }

void HostChannel::remove() {
  // Only our own "ID": one that someone put in its place names another channel.
  if (wrote_id_ && read_id_name(id_path_) == name_) std::remove(id_path_.c_str());
  wrote_id_ = false;
  view_.close();
  mapping_.close();
  request_.close();
  reply_.close();
  os::remove_mapping_name(name_);
  os::remove_event_name(name_ + "_in");
  os::remove_event_name(name_ + "_out");
}

std::string read_id_name(const std::string& path) {
  std::ifstream id(path, std::ios::binary);
  std::string line;
  std::getline(id, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}


}  // namespace qm::host
