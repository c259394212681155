#include "channel/channel.h"

#include <cstdio>
#include <cstring>

namespace qm {

Channel& channel() {
  // Never destroyed: the unload hook may run after the library's static destructors.
  static Channel& instance = *new Channel;
  return instance;
}

bool read_id_file(const char* path, std::string& name) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return false;
  name.clear();
  for (int c; (c = std::fgetc(file)) != EOF && static_cast<signed char>(c) >= 32;) name += static_cast<char>(c);
  std::fclose(file);
  return true;
}

void set_up(Channel& ch, const char* id_path) {
  std::string name;
  if (!read_id_file(id_path, name)) {
    ch.init_error = "Internal error: Failed to open ID file";
    return;
  }
  ch.mapping = os::open_mapping(name);
  if (!ch.mapping) {
    ch.init_error = "Internal error: failed to open shared memory object to communicate with unit operation";
    return;
  }
  ch.view = os::map_view(ch.mapping);
  if (!ch.view) {
    ch.init_error = "Internal error: failed to map shared memory object to communicate with unit operation";
    return;
  }
  ch.request = os::open_event(name + "_in");
  ch.reply = os::open_event(name + "_out");
  if (!ch.request || !ch.reply)
    ch.init_error = "Internal error: failed to create events for communication with unit operation";
}

void shut_down(Channel& ch) {
  ch.view.unmap();
  ch.mapping.close();
  ch.request.close();
  ch.reply.close();
}

bool call(Channel& ch, const Waiting& waiting) {
  os::set_event(ch.request);
  for (;;) {
    if (os::wait_event(ch.reply, waiting.timeout_ms) != os::Wait::timed_out) break;
    if (!waiting.retry("Cape-Open interface is not responding.", "Quillmere:")) {
      ch.call_error = kCancelMessage;
      return false;
    }
  }
  Reader status_reader(ch.view.data(), ch.view.size(), 0);
  std::int32_t status = 0;
  if (status_reader.i32(status) && status == 0) return true;
  // The host's text, whole; a text that runs to the end of the mailbox is taken up to there.
  const unsigned char* text = ch.view.data() + 4;
  std::size_t room = ch.view.size() > 4 ? ch.view.size() - 4 : 0;
  const void* zero = std::memchr(text, 0, room);
  std::size_t length = zero ? static_cast<const unsigned char*>(zero) - text : room;
  ch.call_error.assign(reinterpret_cast<const char*>(text), length);
  return false;
}

}  // namespace qm
