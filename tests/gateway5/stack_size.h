#pragma once

namespace standin {
// Doubles in the stand-in's data stack.
constexpr int kStackDoubles = 1 << 18;
}  // namespace standin
