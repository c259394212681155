#include "host/host_channel.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qm::host {

HostChannel::HostChannel(const std::string& workdir, std::size_t mailbox_size)
    : name_(os::unique_channel_name()), id_path_(workdir + "/ID") {
  claim(workdir);
  wrote_id_ = true;
  os::Error error;
  auto fail = [&](const std::string& what) { return std::runtime_error(what + ": " + error.reason()); };
  try {
    mapping_ = os::create_mapping(name_, mailbox_size, &error);
    if (!mapping_) throw fail("cannot create the shared memory object " + name_);
    view_ = os::map_view(mapping_, &error);
    if (!view_) throw fail("cannot map the shared memory object " + name_);
    request_ = os::create_event(name_ + "_in", &error);
    if (request_) reply_ = os::create_event(name_ + "_out", &error);
    if (!request_ || !reply_) throw fail("cannot create the events of " + name_);
  } catch (...) {
    remove();
    throw;
  }
}

HostChannel::~HostChannel() { remove(); }

void HostChannel::claim(const std::string& workdir) {
  // "ID" first and only where there is none: a second host in the same directory is refused
  // before it creates anything, and the library of the first never sees another channel's name.
  // One left by an ended host is removed by one of the hosts that find it, the others then find
  // the winner's; the loop ends within the bound however the others hold the file.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  os::Error error;
  for (;;) {
    switch (os::write_new_file(id_path_, name_ + "\r\n", &error)) {
      case os::NewFile::written: return;
      case os::NewFile::exists: break;
      case os::NewFile::failed: throw std::runtime_error("cannot write " + id_path_ + ": " + error.reason());
    }
    std::string other;
    switch (os::remove_stale_id(id_path_, other, &error)) {
      case os::Stale::removed: replaced_ = other; break;
      case os::Stale::gone: break;
      case os::Stale::busy: std::this_thread::sleep_for(std::chrono::milliseconds(1)); break;
      case os::Stale::kept:
        throw std::runtime_error("the working directory " + workdir + " is in use: its ID file names the channel \"" +
                                 other + "\" of another run (give another --workdir, or remove " + id_path_ +
                                 " if no run uses it)");
      case os::Stale::failed: throw std::runtime_error("cannot replace " + id_path_ + ": " + error.reason());
    }
    if (std::chrono::steady_clock::now() > give_up)
      throw std::runtime_error("cannot write " + id_path_ + ": other runs keep replacing it");
  }
}

void HostChannel::remove() {
  // Only our own "ID": one that someone put in its place names another channel.
  std::error_code ignored;
  if (wrote_id_ && read_id_name(id_path_) == name_) std::filesystem::remove(std::filesystem::u8path(id_path_), ignored);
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
  std::ifstream id(std::filesystem::u8path(path), std::ios::binary);
  std::string line;
  std::getline(id, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}


}  // namespace qm::host
