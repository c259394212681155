// The operating-system seam of the channel: named shared memory, named auto-reset events and the
// Retry/Cancel prompt, once for Win32 (os_win32.cpp) and once for POSIX (os_posix.cpp). Nothing
// else in the library sees a platform header. Each owner type closes its object exactly once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm::os {

// A named shared-memory object (Win32 file mapping, POSIX shm file descriptor).
class Mapping {
 public:
  Mapping() = default;
  ~Mapping() { close(); }
  Mapping(Mapping&& other) noexcept { swap(other); }
  Mapping& operator=(Mapping&& other) noexcept { Mapping(std::move(other)).swap(*this); return *this; }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  explicit operator bool() const { return native_ != nullptr; }
  void close();

 private:
  friend struct Access;
  void swap(Mapping& other) noexcept { std::swap(native_, other.native_); }
  void* native_ = nullptr;
};

// A mapped view of a whole Mapping, with the size the system reports for it.
class View {
 public:
  View() = default;
  ~View() { unmap(); }
  View(View&& other) noexcept { swap(other); }
  View& operator=(View&& other) noexcept { View(std::move(other)).swap(*this); return *this; }
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  explicit operator bool() const { return base_ != nullptr; }
  unsigned char* data() const { return base_; }
  std::size_t size() const { return size_; }
  void unmap();

 private:
  friend struct Access;
  void swap(View& other) noexcept { std::swap(base_, other.base_); std::swap(size_, other.size_); }
  unsigned char* base_ = nullptr;
  std::size_t size_ = 0;
};

// What the waits on an event learnt about its peer: whether the next wait polls before it blocks
// (see wait_spin.h).
struct WaitHistory {
  std::uint16_t back_off = 0;  // waits that block at once after the latest poll
  std::uint16_t skip = 0;      // of those, still to come
};

// A named auto-reset event (Win32 event, POSIX named semaphore kept at 0 or 1), with its waits'
// history.
class Event {
 public:
  Event() = default;
  ~Event() { close(); }
  Event(Event&& other) noexcept { swap(other); }
  Event& operator=(Event&& other) noexcept { Event(std::move(other)).swap(*this); return *this; }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  explicit operator bool() const { return native_ != nullptr; }
  void close();

 private:
  friend struct Access;
  void swap(Event& other) noexcept {
    std::swap(native_, other.native_);
    std::swap(history_, other.history_);
  }
  void* native_ = nullptr;
  WaitHistory history_;
};

// How os_win32.cpp and os_posix.cpp reach the handles inside the owners.
struct Access {
  static void*& native(Mapping& m) { return m.native_; }
  static void* native(const Mapping& m) { return m.native_; }
  static void*& native(Event& e) { return e.native_; }
  static WaitHistory& history(Event& e) { return e.history_; }
  static unsigned char*& base(View& v) { return v.base_; }
  static std::size_t& size(View& v) { return v.size_; }
};

enum class Wait { signalled, timed_out, failed };

// Library side: open what the host created. A failure leaves the owner empty.
Mapping open_mapping(const std::string& name);
View map_view(const Mapping& mapping);
Event open_event(const std::string& name);

bool set_event(Event& event);
// Polls briefly, then blocks, for at most timeout_ms in all (see wait_spin.h).
Wait wait_event(Event& event, std::uint32_t timeout_ms);
// Takes a pending signal without waiting, so that the event is left not set; true when one was there.
bool clear_event(Event& event);

// Shows the time-out prompt; true only when the user answers Retry. A prompt that cannot be shown
// counts as no Retry.
bool ask_retry(const char* text, const char* caption);

// Host side: create fresh objects under unique names and remove their names when done.
Mapping create_mapping(const std::string& name, std::size_t size);
Event create_event(const std::string& name);
void remove_mapping_name(const std::string& name);
void remove_event_name(const std::string& name);

// Host side: writes a file that must not exist yet (the ID file), so that two hosts never share
// one working directory.
enum class NewFile { written, exists, failed };
NewFile write_new_file(const std::string& path, const std::string& text);

// A name for a new channel that no other running host uses: "qm_<process id>_..." with the id of
// the process that creates the channel, so that the objects of a host that died can be told.
std::string unique_channel_name();

// True when name is one that unique_channel_name makes and the process it names has ended.
bool channel_owner_ended(const std::string& name);
// Removes the objects of channels whose creating process has ended (a host killed before it could
// remove them) and returns their names. On Windows there are none: named objects go with their
// last handle.
std::vector<std::string> remove_ended_channels();

}  // namespace qm::os
