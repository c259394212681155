// The library's end of the channel: the state opened at load from the ID file, and the call
// transaction that every host request goes through.
#pragma once

#include <cstdint>
#include <string>

#include "channel/draft.h"
#include "channel/mailbox.h"
#include "channel/os.h"

namespace qm {

struct Channel;

// Sees every transaction of the channel: the gateway's traffic record (record/recorder.h).
class Watcher {
 public:
  // The request lies in the mailbox and the host has not been signalled yet.
  virtual void sending(Channel& ch) = 0;
  // The transaction ended: ok as call() returns it; otherwise call_error says why, and a reply
  // still owed means the user cancelled.
  virtual void answered(Channel& ch, bool ok) = 0;

 protected:
  ~Watcher() = default;
};

struct Channel {
  std::string init_error;  // empty while the channel is usable; once set, it stays set
  os::Mapping mapping;
  os::View view;
  os::Event request;  // name + "_in", set by us when a request is ready
  os::Event reply;    // name + "_out", set by the host when the reply is ready
  std::string call_error;  // the text of the latest failed transaction
  // A cancelled request is still with the host, whose reply to it may come at any time.
  bool reply_owed = false;
  Draft draft;  // what the request written and not yet sent covered
  // Sees the transactions while not null; a transaction nobody watches costs one test of it.
  Watcher* watcher = nullptr;

  // Requests written into it keep what they cover in the draft.
  Mailbox mailbox() { return Mailbox{view.data(), view.size(), &draft}; }
};

// The library's one channel, alive from load to unload.
Channel& channel();

// The mailbox name from the ID file: the bytes up to the first one that, taken as a signed 8-bit
// value, is below 32 (a line end, a control character or any byte from 0x80), or to the end.
// False when the file cannot be opened.
bool read_id_file(const char* path, std::string& name);

// Opens the channel named by the ID file; a failure is recorded in init_error, never raised.
void set_up(Channel& ch, const char* id_path = "ID");
// Closes whatever set-up opened (each owner at most once).
void shut_down(Channel& ch);

// Ends every gateway call, however it ended: a request written and not sent (the call failed
// before it signalled the host) is taken back, so the mailbox is as the call found it.
inline void withdraw(Channel& ch) { ch.draft.withdraw(ch.view.data()); }

// How a transaction waits: the host gets timeout_ms per wait; after each time-out the prompt is
// asked whether to wait again. The shipped library always uses the defaults.
struct Waiting {
  std::uint32_t timeout_ms = 60000;
  bool (*retry)(const char* text, const char* caption) = os::ask_retry;
};

// Every call that talks to the host settles the channel before it writes its request: while a
// cancelled request's reply is owed, that reply is waited for (same wait and prompt as a call)
// and dropped, so that it can neither overwrite the new request nor pass for its reply. False when
// the user cancels that wait: call_error holds the cancel message and nothing may be written.
bool settle(Channel& ch, const Waiting& waiting = Waiting{});

// Runs one request/reply exchange for the request already in the mailbox of a settled channel
// (once signalled, it is the host's and no longer withdrawn).
// True when the host answered with status 0; otherwise call_error holds the host's text or the
// cancel message, and the caller reports it. A Cancel leaves the reply owed.
bool call(Channel& ch, const Waiting& waiting = Waiting{});

// The cancel message of this build's spelling ("canceled" or "cancelled").
extern const char* const kCancelMessage;

}  // namespace qm
