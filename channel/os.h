// The operating-system seam of the channel: named shared memory, named auto-reset events and the
// Retry/Cancel prompt, once for Win32 (os_win32.cpp) and once for POSIX (os_posix.cpp). Nothing
// else in the library sees a platform header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "channel/owned.h"

namespace qm::os {

// Why a call of the system failed, in one form on every platform: a small portable code, with the
// system's own number (errno; GetLastError() on Windows) and its own text (strerror; FormatMessageW,
// in UTF-8). Each platform file translates its numbers; an error of a kind not named here is
// `other`, and its system text says what it was. A time-out is a result, never an Error.
enum class Errc {
  none,
  not_found,       // no such file, folder or named object
  permission,      // access denied
  exists,          // the name is taken
  not_directory,   // a part of the path is a file
  is_directory,
  busy,            // in use, locked, or shared without the access asked for
  no_space,
  read_only,       // a read-only file system or medium
  too_many_files,  // of this process or of the system
  no_memory,
  name_too_long,
  other,
};

struct Error {
  Errc code = Errc::none;
  long system = 0;   // errno, or GetLastError()
  std::string text;  // the system's words for it

  explicit operator bool() const { return code != Errc::none; }
  // What a message says after its ": ": the portable code's words ("permission denied"), or for
  // `other` the system's text and number.
  std::string reason() const;
};

// The portable words of a code, the same on every platform ("permission denied").
const char* words(Errc code);
// An errno value (the C library's and std::generic_category()'s numbers, on every platform).
Error errno_error(int number);
// This platform's number for the error of a system call: errno on POSIX, GetLastError() on Windows.
Error system_error(long number);
// The error of the system call that has just failed on this thread.
Error last_error();
// An error that the standard library reported (std::filesystem, for instance).
Error error_from(const std::error_code& ec);

// What the waits on an event learnt about its peer: whether the next wait polls before it blocks
// (see wait_spin.h).
struct WaitHistory {
  std::uint16_t back_off = 0;  // waits that block at once after the latest poll
  std::uint16_t skip = 0;      // of those, still to come
};

// The close functions of each platform file.
void close_mapping(void* native);
void unmap_view(void* base, const std::size_t& size);
void close_event(void* native);

// A named shared-memory object (Win32 file mapping, POSIX shm file descriptor).
using Mapping = Owned<&close_mapping>;

// A mapped view of a whole Mapping, with the size the system reports for it.
class View : public Owned<&unmap_view, std::size_t> {
 public:
  unsigned char* data() const { return static_cast<unsigned char*>(native()); }
  std::size_t size() const { return state(); }
};

// A named auto-reset event (Win32 event, POSIX named semaphore kept at 0 or 1), with its waits'
// history.
using Event = Owned<&close_event, WaitHistory>;

// How os_win32.cpp and os_posix.cpp reach the handles inside the owners.
struct Access {
  template <auto Close, class State>
  static void*& native(Owned<Close, State>& owner) { return owner.native_; }
  template <auto Close, class State>
  static void* native(const Owned<Close, State>& owner) { return owner.native_; }
  static WaitHistory& history(Event& event) { return event.state_; }
  static std::size_t& size(View& view) { return view.state_; }
};

enum class Wait { signalled, timed_out, failed };

// Library side: open what the host created. A failure leaves the owner empty.
Mapping open_mapping(const std::string& name);
View map_view(const Mapping& mapping, Error* error = nullptr);
Event open_event(const std::string& name);

bool set_event(Event& event);
// Polls briefly, then blocks, for at most timeout_ms in all (see wait_spin.h).
Wait wait_event(Event& event, std::uint32_t timeout_ms);
// Takes a pending signal without waiting, so that the event is left not set; true when one was there.
bool clear_event(Event& event);

// Shows the time-out prompt; true only when the user answers Retry. A prompt that cannot be shown
// counts as no Retry.
bool ask_retry(const char* text, const char* caption);

// Host side: create fresh objects under unique names and remove their names when done. A failure
// leaves the owner empty and, when `error` is given, says why there (so does map_view's).
Mapping create_mapping(const std::string& name, std::size_t size, Error* error = nullptr);
Event create_event(const std::string& name, Error* error = nullptr);
void remove_mapping_name(const std::string& name);
void remove_event_name(const std::string& name);

// Host side: writes a file that must not exist yet (the ID file), so that two hosts never share
// one working directory. The file appears whole or not at all (it is written under a name of its
// own beside it first): a host that reads it never sees it half-written. Paths here are UTF-8.
// `failed` says why in `error`, when given.
enum class NewFile { written, exists, failed };
NewFile write_new_file(const std::string& path, const std::string& text, Error* error = nullptr);

// Host side: removes the ID file at path when its first line (in `name`) names a channel whose
// host has ended. The file is held from the reading to the removal (POSIX: an flock, and the path
// must still name the file read; Windows: opened so that nobody can change or delete it), so that
// of several hosts that find the same stale file one removes it, and the others find it gone or
// replaced by the winner's.
enum class Stale {
  removed,  // it named an ended host's channel
  kept,     // it names a running host's channel, or is not one that a host wrote
  gone,     // no file there any more, or another in its place: look again
  busy,     // another host holds it: look again shortly
  failed,   // it cannot be read or removed: why, in `error` when given
};
Stale remove_stale_id(const std::string& path, std::string& name, Error* error = nullptr);

// A name for a new channel that no other running host uses: "qm_<process id>_..." with the id of
// the process that creates the channel, so that the objects of a host that died can be told.
std::string unique_channel_name();

// True when no process has the id `pid` (one that we may not look at still runs).
bool process_ended(unsigned long pid);
// True when name is one that unique_channel_name makes and the process it names has ended.
bool channel_owner_ended(const std::string& name);
// Removes the objects of channels whose creating process has ended (a host killed before it could
// remove them) and returns their names. On Windows there are none: named objects go with their
// last handle.
std::vector<std::string> remove_ended_channels();

// The value of the process's environment variable `name` in UTF-8 (Windows: the process
// environment that SetEnvironmentVariable changes, read in UTF-16); false when it is not set.
bool environment(const char* name, std::string& value);

// The C runtime's fopen for a UTF-8 path (Windows: _wfopen of it in UTF-16); null with errno set
// when it cannot be opened.
std::FILE* open_file(const std::string& path, const char* mode);

}  // namespace qm::os
