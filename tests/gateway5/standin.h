// A stand-in for the part of Scilab 5 that the gateway calls: the common blocks, a variable stack
// laid out as Scilab's (stk/istk indices, Lstk, Top and Rhs positions), the stack routines with the
// checks and error flag of the real ones, intersci's and the elementary conversions, cerro and sciprint.
// Tests push arguments, set the interface index and counts, call qmfuncs_ and read the results.
#pragma once

#include <string>
#include <vector>

namespace standin {

// An error raised through the stand-in: by a stack routine (its Scilab error number) or by cerro
// (0, with the text as the script would see it after printf-style formatting).
struct Error {
  int code;
  std::string text;
};

// A variable on the stack as a test sees it.
struct Value {
  int type = -1;  // 1 real matrix, 10 strings, 4 boolean, 128 pointer, 0 empty result
  int rows = 0, cols = 0;
  std::vector<double> reals;  // column-major
  std::string text;           // a 1 by 1 string
};

// Empties the stack but for one unrelated variable at position 1, clears the error flags and logs.
// On Linux the stack moves at each reset (stack_storage.h), so nothing may keep its address from a call.
void reset();
// Lowers the room for temporaries to this many doubles above the first free one (a nearly full stack).
void limit_room(int doubles);

// Arguments, pushed in order on top of the stack.
void push(const Value& value);
Value text(const std::string& s);
Value real(double x);
Value reals(int rows, int cols, std::vector<double> values);
Value texts(int rows, int cols, const std::vector<std::string>& values);
Value boolean();

// Calls qmfuncs_ with the interface index and the output count; the input count is the number of
// arguments pushed since reset().
void call(int index, int lhs);

// After a call: the variables from the first argument's position up to Top.
std::vector<Value> results();
// Top relative to the position of the first argument, minus one (0 before anything was pushed).
int top();
// The unrelated variable below the arguments is untouched.
bool below_intact();

const std::vector<Error>& errors();
// What sciprint printed on the console since reset().
const std::string& printed();
// The last name given to checkrhs_, with its exact length.
const std::string& checked_name();

}  // namespace standin
