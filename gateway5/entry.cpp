/*
 * Binds a Scilab 5 gateway call to the interpreter's stack. An Entry checks the argument and
 * output counts, reads the arguments in call order from slots first_ to last_, and then converts
 * integers and texts in place in one convert() pass. Each step does nothing once ok_ is false, so
 * a chain of reads stops at the first refusal. Holders are new variables above the arguments for
 * the call to fill. give() or give_nothing() comes last, because it puts the outputs where the
 * arguments were.
 */
#include "gateway5/entry.h"

#include <cstdio>
#include <cstring>

#include "gateway5/scilab5.h"
#include "gateway5/state.h"
#include "messages.h"

namespace qm::gateway5 {

using scilab5::iadr;
using scilab5::istk;
using scilab5::stk;

int Integer::value() const { return *istk(iadr(lr)); }
double Real::value() const { return *stk(lr); }
RealSpan Vector::span() const { return RealSpan{stk(lr), static_cast<std::size_t>(count)}; }

int* Holder::i32() const { return istk(iadr(lr)); }
double* Holder::real() const { return stk(lr); }
const void** Holder::address() const { return reinterpret_cast<const void**>(stk(lr)); }
const char** Holder::chars() const { return reinterpret_cast<const char**>(stk(lr)); }

Entry::Entry(const Signature& signature)
    : name_(const_cast<char*>(signature.name)),
      name_length_(static_cast<unsigned long>(std::strlen(signature.name))) {
  // A negative right-hand count is taken as none, so first_ becomes top + 1 and no argument slot
  // lies below it.
  if (com_.rhs < 0) com_.rhs = 0;
  int inputs = signature.inputs, max_outputs = signature.max_outputs, one = 1;
  // Exactly signature.inputs arguments are required, and between one and max_outputs outputs.
  ok_ = checkrhs_(name_, &inputs, &inputs, name_length_) && checklhs_(name_, &one, &max_outputs, name_length_);
  // The arguments are the rhs topmost variables: with top 10 and rhs 3, they fill slots 8 to 10.
  first_ = vstk_.top - com_.rhs + 1;
  last_ = vstk_.top;
}

// Each read takes the next slot in call order, whether or not its fetch succeeds.
int Entry::next_argument() { return first_ + read_++; }

Entry& Entry::read(Text& arg) {
  if (!ok_) return *this;
  int position = next_argument(), m = 0, n = 0, row = 1, column = 1;
  ok_ = getsmat_(name_, &vstk_.top, &position, &m, &n, &row, &column, &arg.lr, &arg.nlr, name_length_);
  int elements = m * n, one = 1;
  // Only a single text, a 1 by 1 string matrix, is accepted.
  ok_ = ok_ && checkval_(name_, &elements, &one, name_length_);
  // Its characters are fetched later by convert(), once every argument has been read.
  if (ok_) texts_[text_count_++] = &arg;
  return *this;
}

// Inline: built -fPIC, an ordinary member could be interposed, and GCC would call it through the PLT.
inline bool Entry::read_scalar(int& lr) {
  if (!ok_) return false;
  int position = next_argument();
  return ok_ = getscalar_(name_, &vstk_.top, &position, &lr, name_length_);
}

// An integer is read as a real scalar and converted in place with the others by convert().
Entry& Entry::read(Integer& arg) {
  // The 1-based position of the argument, used in the error message: the first argument gives 1.
  arg.argument = read_ + 1;
  if (read_scalar(arg.lr)) integers_[integer_count_++] = &arg;
  return *this;
}

Entry& Entry::read(Real& arg) {
  read_scalar(arg.lr);
  return *this;
}

Entry& Entry::read(Vector& arg) {
  if (!ok_) return *this;
  int position = next_argument(), it = 0, m = 0, n = 0, lc = 0;
  ok_ = getvect_(name_, &vstk_.top, &position, &it, &m, &n, &arg.lr, &lc, name_length_);
  arg.count = m * n;
  return *this;
}

bool Entry::convert() {
  if (!ok_) return false;
  // entier_ makes INT_MIN of a NaN, an infinity or a value beyond int32, which would be sent on.
  for (int i = 0; i < integer_count_; ++i) {
    double value = *stk(integers_[i]->lr);
    // Every value is checked before any is converted, so a refusal leaves no argument half
    // converted. A NaN fails both comparisons.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
      char text[sizeof messages::kScilab5IntegerValue + 16];
      std::snprintf(text, sizeof text, messages::kScilab5IntegerValue, integers_[i]->argument);
      raise(text);
      return ok_ = false;
    }
  }
  for (int i = 0; i < integer_count_; ++i) {
    int one = 1, lr = integers_[i]->lr;
    // The int is written over the same slot that held the double.
    entier_(&one, stk(lr), istk(iadr(lr)));
  }
  for (int i = 0; i < text_count_; ++i) {
    Text& text = *texts_[i];
    int first = 0, last = 0;
    if (!(ok_ = bufstore_(name_, &lbuf_, &first, &last, &text.lr, &text.nlr, name_length_))) return false;
    // bufstore_ gives a 1-based index into the buffer.
    text.chars = &cha1_.buf[first - 1];
  }
  return true;
}

Holder Entry::holder() {
  Holder h;
  if (!ok_) return h;
  // Each holder takes the next slot above the arguments and any earlier holders, so it never
  // overlaps an argument.
  int position = ++last_, it = 0, one = 1, lc = 0;
  ok_ = cremat_(name_, &position, &it, &one, &one, &h.lr, &lc, name_length_);
  return h;
}

Holder Entry::pointer_holder() {
  Holder h;
  if (!ok_) return h;
  int position = ++last_;
  ok_ = crepointer_(name_, &position, &h.lr, name_length_);
  return h;
}

bool Entry::raised() { return iop_.err > 0 || errgst_.err1 > 0; }

bool Entry::create(const Result& result, int position) {
  int it = 0, one = 1, backwards = -1, lr = 0, lc = 0;
  switch (result.kind) {
    case Result::Kind::reals: {
      if (!cremat_(name_, &position, &it, result.rows, result.cols, &lr, &lc, name_length_)) return false;
      int count = *result.rows * *result.cols;
      cdouble_(&count, reinterpret_cast<double**>(result.from.real()), stk(lr));
      return true;
    }
    case Result::Kind::int_as_real:
      if (!cremat_(name_, &position, &it, &one, &one, &lr, &lc, name_length_)) return false;
      int2db_(&one, result.from.i32(), &backwards, stk(lr), &backwards);
      return true;
    case Result::Kind::real:
      if (!cremat_(name_, &position, &it, &one, &one, &lr, &lc, name_length_)) return false;
      std::memcpy(stk(lr), result.from.real(), sizeof(double));  // bit for bit, NaNs too
      return true;
    case Result::Kind::ints_as_reals:
      if (!cremat_(name_, &position, &it, result.rows, &one, &lr, &lc, name_length_)) return false;
      cint_(result.rows, reinterpret_cast<int**>(result.from.real()), stk(lr));
      return true;
    case Result::Kind::text:
      if (!crestring_(name_, &position, result.rows, &lr, name_length_)) return false;
      cchar_(result.rows, reinterpret_cast<char**>(result.from.real()), istk(lr));
      return true;
  }
  // Reached only for a kind that the switch does not list.
  return false;
}

void Entry::give(std::initializer_list<Result> results) {
  int outputs = com_.lhs, below = first_ - 1, above = last_;
  const Result* result = results.begin();
  // results needs at least com_.lhs entries, and one is taken per output.
  for (int j = 1; j <= outputs; ++j, ++result) {
    // Each output is built above last_, so a result that reads from a holder or an argument is not
    // overwritten while later outputs are made.
    vstk_.top = above + j;
    // If a creation fails, the copies are skipped and top stays at the failed slot.
    if (!create(*result, vstk_.top)) return;
  }
  for (int j = 1; j <= outputs; ++j) {
    int from = above + j, to = below + j;
    // The j-th output then moves down into the j-th argument's slot. For example, with first_ at
    // 8, two outputs end in slots 8 and 9.
    copyobj_(name_, &from, &to, name_length_);
  }
  vstk_.top = below + outputs;
}

void Entry::give_nothing() {
  // With no outputs, an empty object takes the first argument's slot.
  vstk_.top = first_;
  objvide_(name_, &vstk_.top, name_length_);
}

}  // namespace qm::gateway5
