// The stand-in's data stack and the common block `stack_` that leads to it, laid out as the
// platform's Scilab 5 lays them out. The runtime reaches its stack only through these, never
// through the gateway's declaration of the block, so a gateway that declares it otherwise reads
// and writes the wrong memory here as it would in Scilab.
#pragma once

namespace standin {

// Doubles in the stand-in's data stack.
constexpr int kStackDoubles = 1 << 18;

// The address of stk(1).
double* stack_base();

// Moves the data stack, as Scilab does when it changes the stack's size, and spoils the memory it
// left. Where the block is the stack itself (Windows) it stays.
void move_stack();

// The block holds what the runtime put there: the stack's address, and its other members as set
// (Linux). Where the block is the stack itself (Windows) there is nothing else in it to check.
bool stack_block_intact();

}  // namespace standin
