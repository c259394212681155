// Scilab's data stack: the gateway sees `struct { double Stk[2]; } stack_` and, as Scilab does,
// indexes far past Stk[2] into the memory that lies behind it. Here that memory is the common
// block itself, made large. This file must not see the gateway's declaration of stack_.
#include "tests/gateway5/stack_size.h"

extern "C" {
alignas(16) double stack_[standin::kStackDoubles];
}
