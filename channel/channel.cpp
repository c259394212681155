#include "channel/channel.h"

#include <cstdio>

#include "channel/catalogue.h"
#include "messages.h"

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
    ch.init_error = messages::kNoIdFile;
    return;
  }
  ch.mapping = os::open_mapping(name);
  if (!ch.mapping) {
    ch.init_error = messages::kNoMailbox;
    return;
  }
  ch.view = os::map_view(ch.mapping);
  if (!ch.view) {
    ch.init_error = messages::kNoView;
    return;
  }
  ch.request = os::open_event(name + "_in");
  ch.reply = os::open_event(name + "_out");
  if (!ch.request || !ch.reply)
    ch.init_error = messages::kNoEvents;
}

void shut_down(Channel& ch) {
  ch.draft.release();
  ch.view.close();
  ch.mapping.close();
  ch.request.close();
  ch.reply.close();
}

namespace {

// Waits for the reply event, asking after each time-out whether to wait again. False on Cancel,
// with the cancel message in call_error.
bool await_reply(Channel& ch, const Waiting& waiting) {
  while (os::wait_event(ch.reply, waiting.timeout_ms) == os::Wait::timed_out) {
    if (!waiting.retry(messages::kNotResponding, messages::kPromptCaption)) {
      ch.call_error = kCancelMessage;
      return false;
    }
  }
  return true;
}

}  // namespace

bool settle(Channel& ch, const Waiting& waiting) {
  if (!ch.reply_owed) return true;
  if (!await_reply(ch, waiting)) return false;
  ch.reply_owed = false;
  return true;
}

namespace {

bool exchange(Channel& ch, const Waiting& waiting) {
  // No request is owed a reply now: a signal already there is stray and must not pass for ours.
  os::clear_event(ch.reply);
  ch.draft.sent();
  os::set_event(ch.request);
  if (!await_reply(ch, waiting)) {
    ch.reply_owed = true;
    return false;
  }
  return reply::status(ch.mailbox(), ch.call_error);
}

// The watcher may stop watching when it first sees a request (nothing to record).
bool watched(Channel& ch, const Waiting& waiting) {
  ch.watcher->sending(ch);
  const bool ok = exchange(ch, waiting);
  if (ch.watcher) ch.watcher->answered(ch, ok);
  return ok;
}

}  // namespace

bool call(Channel& ch, const Waiting& waiting) {
  if (ch.watcher) return watched(ch, waiting);
  return exchange(ch, waiting);
}

}  // namespace qm
