// The fixed pattern of an interface entry, after Scilab 5's interface generator (intersci): check
// the counts, read and convert the arguments, create the holders that the channel operation fills,
// then create the results that the caller asked for and move them down onto the arguments.
#pragma once

#include <initializer_list>

#include "channel/mailbox.h"

namespace qm::gateway5 {

// Arguments, as read from the stack (the stk or istk index of their data) and converted.
struct Text {
  int lr = 0, nlr = 0;
  const char* chars = nullptr;  // in Scilab's character buffer, once converted
};
struct Integer {
  int lr = 0;
  int argument = 0;   // its position among the entry's arguments, from 1
  int value() const;  // once converted in place
};
struct Real {
  int lr = 0;
  double value() const;
};
struct Vector {
  int lr = 0, count = 0;
  RealSpan span() const;  // the real parts
};

// A 1 by 1 cell above the arguments for one value that the channel operation hands back.
struct Holder {
  int lr = 0;
  int* i32() const;
  double* real() const;
  const void** address() const;
  const char** chars() const;
};

// One result: what it is made of and its dimensions (the length, for a text).
struct Result {
  enum class Kind { reals, int_as_real, real, ints_as_reals, text } kind;
  int* rows;
  int* cols;
  Holder from;

  static Result reals(int* rows, int* cols, Holder data) { return {Kind::reals, rows, cols, data}; }
  static Result int_as_real(Holder value) { return {Kind::int_as_real, nullptr, nullptr, value}; }
  static Result real(Holder value) { return {Kind::real, nullptr, nullptr, value}; }
  static Result ints_as_reals(int* rows, Holder data) { return {Kind::ints_as_reals, rows, nullptr, data}; }
  static Result text(int* length, Holder chars) { return {Kind::text, length, nullptr, chars}; }
};

// An entry's name, as Scilab's messages show it, and its argument counts.
struct Signature {
  const char* name;
  int inputs;       // exactly
  int max_outputs;  // from 1
};

class Entry {
 public:
  // Checks the input and output counts.
  explicit Entry(const Signature& signature);

  // Each reads the next argument; once one fails the others are not looked at.
  Entry& read(Text& arg);
  Entry& read(Integer& arg);
  Entry& read(Real& arg);
  Entry& read(Vector& arg);
  // Integers in place, texts into Scilab's character buffer; false if anything failed so far. A
  // real that is not finite, or outside the int32 range once its fraction is dropped, is refused
  // before anything is converted.
  bool convert();

  Holder holder();          // a 1 by 1 real matrix: an int32, a double or an address
  Holder pointer_holder();  // a pointer variable: a text's address
  bool ok() const { return ok_; }

  // Scilab's error flag or error-catch state: the channel operation (or a routine) raised an error.
  static bool raised();

  // Creates the first Lhs of the results above the holders, moves them down onto the argument
  // positions and sets the stack top to the last one.
  void give(std::initializer_list<Result> results);
  // The empty matrix, for the functions that return nothing.
  void give_nothing();

 private:
  bool create(const Result& result, int position);
  int next_argument();
  bool read_scalar(int& lr);  // the next argument as a real scalar (its stk index into lr)

  char* name_;
  unsigned long name_length_;
  int first_;  // position of argument 1 (of the first result, at the end)
  int last_;   // the last position in use: arguments, then holders
  int read_ = 0;
  int lbuf_ = 1;  // next free place in the character buffer
  bool ok_ = false;
  Text* texts_[8] = {};
  Integer* integers_[8] = {};
  int text_count_ = 0, integer_count_ = 0;
};

}  // namespace qm::gateway5
