// The first and the last few of a long series, and how many there were: what the summary shows of
// a script that logs or reports in a loop, in memory that does not grow with the loop.
#pragma once

#include <cstddef>
#include <vector>

namespace qm::host {

template <class T>
class Sample {
 public:
  static constexpr std::size_t kKeep = 8;  // at each end

  // The place of the next item: kept among the first, or over the oldest of the last.
  T& add() {
    ++total_;
    if (first_.size() < kKeep) return first_.emplace_back();
    if (last_.size() < kKeep) return last_.emplace_back();
    T& slot = last_[next_];
    next_ = (next_ + 1) % kKeep;
    return slot;
  }

  std::size_t total() const { return total_; }
  bool empty() const { return total_ == 0; }
  const std::vector<T>& first() const { return first_; }
  // The last ones kept after the first, oldest first.
  std::vector<const T*> last() const {
    std::vector<const T*> out;
    for (std::size_t i = 0; i < last_.size(); ++i) out.push_back(&last_[(next_ + i) % last_.size()]);
    return out;
  }
  // The latest item; null when there is none.
  const T* latest() const {
    if (!last_.empty()) return &last_[(next_ + last_.size() - 1) % last_.size()];
    return first_.empty() ? nullptr : &first_.back();
  }
  // How many between the first and the last are not kept.
  std::size_t left_out() const { return total_ - first_.size() - last_.size(); }

 private:
  std::vector<T> first_, last_;
  std::size_t next_ = 0;  // the oldest of last_ once it is full
  std::size_t total_ = 0;
};

}  // namespace qm::host
