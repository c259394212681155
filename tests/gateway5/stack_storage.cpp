// Scilab 5's data stack, behind the common block `stack_` as each platform's Scilab 5 has it. This
// file must not see the gateway's declaration of stack_.
#include "tests/gateway5/stack_storage.h"

#include <cstring>

#if defined(_WIN32)

// MSVC-built Scilab: the block is `double Stk[2]`, which Scilab indexes far past its bounds into the
// memory behind it. Here that memory is the block itself, made large.
extern "C" {
alignas(16) double stack_[standin::kStackDoubles];
}

namespace standin {
double* stack_base() { return stack_; }
void move_stack() {}
bool stack_block_intact() { return true; }
}  // namespace standin

#else

// Linux: a 272-byte block whose first member is the address of the stack, allocated apart; the
// rest holds the Fortran side's pointers into the same memory (gfortran's array descriptors).
struct StackBlock {
  double* Stk;
  unsigned char fortran_pointers[264];
};
static_assert(sizeof(StackBlock) == 272, "Scilab 5's stack_ on Linux");

extern "C" {
StackBlock stack_;
}

namespace standin {

namespace {

constexpr unsigned char kFortranPattern = 0x5A;
// Two stacks that take turns, so that each move goes to another address.
alignas(16) double stacks[2][kStackDoubles];
int current = 0;

void set_block() {
  stack_.Stk = stacks[current];
  std::memset(stack_.fortran_pointers, kFortranPattern, sizeof stack_.fortran_pointers);
}

}  // namespace

double* stack_base() { return stacks[current]; }

void move_stack() {
  double* left = stacks[current];
  current = 1 - current;
  std::memcpy(stacks[current], left, sizeof stacks[0]);
  std::memset(left, 0xFF, sizeof stacks[0]);  // NaNs, and -1 as ints
  set_block();
}

bool stack_block_intact() {
  if (stack_.Stk != stacks[current]) return false;
  for (unsigned char byte : stack_.fortran_pointers)
    if (byte != kFortranPattern) return false;
  return true;
}

}  // namespace standin

#endif
