// Ownership of one native handle (a mapping, a view, an event, a Toolhelp snapshot): one
// template, a type per kind of handle, each naming the function that closes it.
#pragma once

#include <type_traits>
#include <utility>

namespace qm::os {

struct Nothing {};

// Owns one native object and closes it with Close exactly once: when the owner goes, is closed or
// is assigned another. Moves, never copies. State travels with the object (a view's size, an
// event's waits' history) and is handed to Close when Close takes it.
template <auto Close, class State = Nothing>
class Owned {
 public:
  Owned() = default;
  // Takes native, which the caller no longer closes; null: nothing.
  explicit Owned(void* native) : native_(native) {}
  ~Owned() { close(); }
  Owned(Owned&& other) noexcept { swap(other); }
  Owned& operator=(Owned&& other) noexcept { Owned(std::move(other)).swap(*this); return *this; }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  explicit operator bool() const { return native_ != nullptr; }
  void close() {
    if (native_) {
      if constexpr (std::is_invocable_v<decltype(Close), void*, const State&>)
        Close(native_, state_);
      else
        Close(native_);
    }
    native_ = nullptr;
    state_ = State{};
  }

 protected:
  void* native() const { return native_; }
  const State& state() const { return state_; }

 private:
  friend struct Access;  // the platform files fill the owners they create
  void swap(Owned& other) noexcept {
    std::swap(native_, other.native_);
    std::swap(state_, other.state_);
  }
  void* native_ = nullptr;
  State state_{};
};

}  // namespace qm::os
