/*
 * Replaces the global allocation operators so that a test can make chosen allocations fail. While
 * a Failing object is alive, the file-level armed flag and current Failure decide, from the
 * requested size and whether it is new[], whether new throws or returns null. Every new draws on
 * malloc and every delete calls free.
 */
#include "tests/gateway5/allocation.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace allocation {

namespace {
bool armed = false;
Failure current;

bool fails(std::size_t size, bool array) {
  return armed && size >= current.at_least && (array || !current.arrays_only);
}

void* allocate(std::size_t size, bool array) {
  if (fails(size, array)) {
    if (current.bad_alloc) throw std::bad_alloc();
    throw std::length_error("allocation refused by the test");
  }
  // A zero-byte request still gets a distinct non-null pointer, as operator new must return.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* allocate_or_null(std::size_t size, bool array) noexcept {
  // The nothrow forms report a refused allocation as null, whatever bad_alloc says.
  if (fails(size, array)) return nullptr;
  return std::malloc(size ? size : 1);
}
}  // namespace

Failing::Failing(Failure failure) {
  current = failure;
  armed = true;
}
// Disarms outright; settings of an enclosing Failing are not restored.
Failing::~Failing() { armed = false; }

}  // namespace allocation

void* operator new(std::size_t size) { return allocation::allocate(size, false); }
void* operator new[](std::size_t size) { return allocation::allocate(size, true); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocation::allocate_or_null(size, false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocation::allocate_or_null(size, true); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
