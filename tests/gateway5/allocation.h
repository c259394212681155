// Allocation failures on demand. The test program replaces every global operator new and delete
// (scalar and array, throwing and nothrow, sized), all on malloc and free, so that each delete
// matches its new, under AddressSanitizer too.
#pragma once

#include <cstddef>

namespace allocation {

struct Failure {
  std::size_t at_least = 0;  // allocations of this many bytes or more fail
  bool arrays_only = false;  // only new[] fails
  // How a throwing new fails: std::bad_alloc, or another exception, as any other failure of the
  // standard library in the call path would show.
  bool bad_alloc = true;
};

// While it lives, allocations fail as `failure` says.
class Failing {
 public:
  explicit Failing(Failure failure);
  ~Failing();
  Failing(const Failing&) = delete;
  Failing& operator=(const Failing&) = delete;
};

}  // namespace allocation
