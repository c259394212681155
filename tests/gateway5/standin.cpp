/*
 * Emulates the Scilab 5 runtime that the gateway's qmfuncs_ calls into. It defines the common
 * blocks, builds variables on the data stack in Scilab's layout, and implements the stack, string
 * and conversion routines with Scilab's checks and error numbers. A test calls reset, pushes
 * arguments made by text, real, reals, texts or boolean, runs call, then reads results, top,
 * below_intact, errors, printed and checked_name. Lstk(k) holds the first stk index of variable k,
 * and each routine sets Lstk(k + 1) to where the next variable starts. A failing routine sets
 * iop_.err and records an Error, so tests see both.
 */
#include "tests/gateway5/standin.h"

#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gateway5/scilab5.h"
#include "tests/gateway5/stack_storage.h"

using qm::scilab5::iadr;
using qm::scilab5::Lstk;
using qm::scilab5::sadr;

namespace {
// The stack as the runtime itself defines it (stack_storage.cpp), not as the gateway declares it.
double* stk(int l) { return standin::stack_base() + l - 1; }
// An int view of the same memory, 1-based like stk. iadr and sadr move between the two kinds of
// index for one variable.
int* istk(int l) { return reinterpret_cast<int*>(standin::stack_base()) + l - 1; }
}  // namespace

extern "C" {
Scilab5Vstk vstk_;
Scilab5Iop iop_;
Scilab5Errgst errgst_;
Scilab5Com com_;
Scilab5Cha1 cha1_;
int qmfuncs_();
}

namespace standin {

namespace {

constexpr int kBot = 9000;         // first position of named variables; temporaries stay below it
constexpr int kBelow = 1;          // the unrelated variable under the arguments
constexpr double kBelowValue = -42.5;

// Filled by fail and cerro, and emptied only by reset.
std::vector<Error> error_log;
std::string console;  // what sciprint printed
std::string last_name;
// Counts the arguments pushed since reset. call hands this count to the gateway as Rhs.
int pushed = 0;

// These return references into the common blocks, so an assignment through them sets the block the
// gateway reads.
int& Top() { return vstk_.top; }
int& Rhs() { return com_.rhs; }
int& Err() { return iop_.err; }

// Scilab's Scierror: the error flag goes above 0.
int fail(int code, const std::string& text) {
  // Returns 0, so a routine can end with return fail(...) and give the gateway its failure result
  // in the same statement.
  Err() = code;
  error_log.push_back({code, text});
  return 0;
}

std::string name_of(const char* fname, unsigned long length) { return std::string(fname, length); }
// Gives the 1-based argument number from the distance between lw and topk. With Rhs 3, *topk at
// Top and *lw at Top - 1, this gives 3 + (-1) = 2.
int argument_number(int* topk, int* lw) { return Rhs() + (*lw - *topk); }

// Scilab's character codes: digits 0-9, letters 10-35 (capitals negative), any other byte 100 + byte.
int code_of(unsigned char c) {
  // For example, 'b' gives 11, 'B' gives -11 and '-' (45) gives 145. char_of maps each of these
  // back.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
  if (c >= 'A' && c <= 'Z') return -(10 + (c - 'A'));
  return 100 + c;
}
char char_of(int code) {
  if (code >= 0 && code <= 9) return static_cast<char>('0' + code);
  if (code >= 10 && code <= 35) return static_cast<char>('a' + code - 10);
  if (code <= -10 && code >= -35) return static_cast<char>('A' + (-code) - 10);
  return static_cast<char>(code - 100);
}

// The header of variable k, following a reference as Scilab's readers do.
int header(int lw_value) {
  int il = iadr(lw_value);
  // A negative type marks a reference. The next int holds the stk index of the referenced
  // variable, and that variable's header is read instead.
  if (*istk(il) < 0) il = iadr(*istk(il + 1));
  return il;
}

// Reads a real or complex matrix header (type 1) and fails with 201 for any other type.
int matrix_header(char* fname, unsigned long len, int* topk, int* lw, int* it, int* m, int* n, int* lr, int* lc) {
  int il = header(*Lstk(*lw));
  if (*istk(il) != 1)
    return fail(201, name_of(fname, len) + ": Wrong type for argument " +
                         std::to_string(argument_number(topk, lw)) + ": Real or complex matrix expected.");
  *m = *istk(il + 1);
  *n = *istk(il + 2);
  *it = *istk(il + 3);
  *lr = sadr(il + 4);
  // lc is set only for a complex matrix, where the imaginary parts follow the m*n real parts. For
  // a 2x3 complex matrix with lr = L, lc is L + 6.
  if (*it == 1) *lc = *lr + *m * *n;
  return 1;
}

}  // namespace

void reset() {
  // Moves the stack before anything else, so an address kept from an earlier test no longer
  // reaches live data.
  move_stack();
  std::memset(&vstk_, 0, sizeof vstk_);
  std::memset(&iop_, 0, sizeof iop_);
  std::memset(&errgst_, 0, sizeof errgst_);
  std::memset(&com_, 0, sizeof com_);
  std::memset(&cha1_, 0, sizeof cha1_);
  // Named variables start at kBot. Lstk(1) = 1 puts the first variable at stk(1), and Lstk(kBot)
  // marks the top of the room left for temporaries.
  vstk_.bot = kBot;
  vstk_.isiz = kScilab5Isizt;
  *Lstk(1) = 1;
  *Lstk(kBot) = kStackDoubles - 16;
  error_log.clear();
  console.clear();
  last_name.clear();
  pushed = 0;
  // Top is 0 after the memset, so this push lands at position 1 (kBelow). pushed is then cleared
  // so that this variable is not counted as an argument.
  push(real(kBelowValue));
  pushed = 0;
}

// For example, with the first free double at stk 100 and doubles = 10, the limit becomes 110.
// cremat_ and the other creators then have only 10 doubles to use.
void limit_room(int doubles) { *Lstk(kBot) = *Lstk(Top() + 1) + doubles; }

void push(const Value& value) {
  // The new variable goes at the next position, starting where the previous one ended. Each case
  // sets Lstk(k + 1) so that the next push follows it.
  int k = ++Top();
  ++pushed;
  int il = iadr(*Lstk(k));
  *istk(il) = value.type;
  switch (value.type) {
    case 1: {
      int elements = value.rows * value.cols;
      // The matrix is complex only when reals holds exactly twice rows*cols values: all real
      // parts, then all imaginary parts. A 1x2 given 4 values is complex, a 1x2 given 2 values is
      // real, and an empty matrix is always real.
      int it = elements > 0 && static_cast<int>(value.reals.size()) == 2 * elements ? 1 : 0;
      *istk(il + 1) = value.rows;
      *istk(il + 2) = value.cols;
      *istk(il + 3) = it;
      int lr = sadr(il + 4);
      for (std::size_t i = 0; i < value.reals.size(); ++i) *stk(lr + static_cast<int>(i)) = value.reals[i];
      *Lstk(k + 1) = lr + static_cast<int>(value.reals.size());
      break;
    }
    // Layout: type, rows, cols, 0, then mn + 1 offsets that start at 1, then one code per
    // character. For "ab" and "c" as 2x1, the offsets are 1, 3 and 4, and the codes start at il +
    // 7. value.text must split into at least rows*cols pieces.
    case 10: {
      // value.text holds the elements separated by '\n'.
      std::vector<std::string> elements;
      std::string::size_type start = 0, end;
      while ((end = value.text.find('\n', start)) != std::string::npos) {
        elements.push_back(value.text.substr(start, end - start));
        start = end + 1;
      }
      elements.push_back(value.text.substr(start));
      int mn = value.rows * value.cols;
      *istk(il + 1) = value.rows;
      *istk(il + 2) = value.cols;
      *istk(il + 3) = 0;
      *istk(il + 4) = 1;
      int codes = il + 5 + mn;
      for (int e = 0; e < mn; ++e) {
        const std::string& s = elements[static_cast<std::size_t>(e)];
        *istk(il + 5 + e) = *istk(il + 4 + e) + static_cast<int>(s.size());
        for (unsigned char c : s) *istk(codes++) = code_of(c);
      }
      *Lstk(k + 1) = sadr(codes);
      break;
    }
    // A 1x1 boolean whose only value is 1 (true).
    case 4:
      *istk(il + 1) = 1;
      *istk(il + 2) = 1;
      *istk(il + 3) = 1;
      *Lstk(k + 1) = sadr(il + 3 + 1 + 2);
      break;
  }
}

Value text(const std::string& s) { return texts(1, 1, {s}); }
Value real(double x) { return reals(1, 1, {x}); }
Value reals(int rows, int cols, std::vector<double> values) {
  Value v;
  v.type = 1;
  v.rows = rows;
  v.cols = cols;
  v.reals = std::move(values);
  return v;
}
Value texts(int rows, int cols, const std::vector<std::string>& values) {
  Value v;
  v.type = 10;
  v.rows = rows;
  v.cols = cols;
  for (std::size_t i = 0; i < values.size(); ++i) v.text += (i ? "\n" : "") + values[i];
  return v;
}
Value boolean() {
  Value v;
  v.type = 4;
  return v;
}

// Sets the interface index in fin and the output count, takes the input count from pushed, and
// clears both error flags before the call. An error therefore comes from this call only.
void call(int index, int lhs) {
  com_.fin = index;
  com_.lhs = lhs;
  Rhs() = pushed;
  Err() = 0;
  errgst_.err1 = 0;
  qmfuncs_();
}

std::vector<Value> results() {
  std::vector<Value> out;
  // Starts at the first argument's position, just above kBelow, and runs up to Top. The list shows
  // whatever the gateway left there, including arguments it did not replace.
  for (int k = kBelow + 1; k <= Top(); ++k) {
    Value v;
    int il = header(*Lstk(k));
    v.type = *istk(il);
    if (v.type == 1 || v.type == 10) {
      v.rows = *istk(il + 1);
      v.cols = *istk(il + 2);
    }
    if (v.type == 1) {
      // A complex matrix has twice the values: the istk(il + 3) flag is 0 or 1, so count is
      // rows*cols or 2*rows*cols.
      int count = v.rows * v.cols * (*istk(il + 3) + 1);
      for (int i = 0; i < count; ++i) v.reals.push_back(*stk(sadr(il + 4) + i));
    } else if (v.type == 10) {
      int mn = v.rows * v.cols;
      // Reads only the first element of a string matrix, from the difference of its first two
      // offsets. This matches Value holding one text.
      int first = il + 4 + mn + *istk(il + 4);
      for (int i = 0; i < *istk(il + 5) - *istk(il + 4); ++i) v.text += char_of(*istk(first + i));
    }
    out.push_back(v);
  }
  return out;
}

// Returns 0 after reset, because position kBelow holds the unrelated variable.
int top() { return Top() - kBelow; }

bool below_intact() {
  int il = iadr(*Lstk(kBelow));
  // Checks that position kBelow still holds a 1x1 real matrix with exactly kBelowValue, so a
  // gateway that wrote below its arguments is caught.
  return *istk(il) == 1 && *istk(il + 1) == 1 && *istk(il + 2) == 1 && *stk(sadr(il + 4)) == kBelowValue;
}

const std::vector<Error>& errors() { return error_log; }
const std::string& printed() { return console; }
const std::string& checked_name() { return last_name; }

}  // namespace standin

// The routines, as Scilab 5's stack1.c, stack2.c, libinter.c and the elementary functions
// behave for the calls the gateway makes.
extern "C" {

using standin::fail;
using standin::name_of;

int checkrhs_(char* fname, int* imin, int* imax, unsigned long fname_len) {
  // The name is recorded before the count check, so checked_name is set even when checkrhs_ fails.
  standin::last_name = name_of(fname, fname_len);
  if (com_.rhs < *imin || com_.rhs > *imax) return fail(77, name_of(fname, fname_len) + ": Wrong number of input arguments.");
  return 1;
}

int checklhs_(char* fname, int* imin, int* imax, unsigned long fname_len) {
  if (com_.lhs < *imin || com_.lhs > *imax) return fail(78, name_of(fname, fname_len) + ": Wrong number of output arguments.");
  return 1;
}

int getsmat_(char* fname, int* topk, int* lw, int* m, int* n, int* i, int* j, int* lr, int* nlr,
             unsigned long fname_len) {
  int il = standin::header(*Lstk(*lw));
  if (*istk(il) != 10)
    return fail(201, name_of(fname, fname_len) + ": Wrong type for argument " +
                         std::to_string(standin::argument_number(topk, lw)) + ": String matrix expected.");
  *m = *istk(il + 1);
  *n = *istk(il + 2);
  // Column-major index of element (i, j). With m = 2, element (2, 1) gives k = 1, and its codes
  // run between offsets k and k + 1.
  int k = *i - 1 + (*j - 1) * *m;
  *lr = il + 4 + *m * *n + *istk(il + 4 + k);
  *nlr = *istk(il + 5 + k) - *istk(il + 4 + k);
  return 1;
}

int checkval_(char* fname, int* ival1, int* ival2, unsigned long fname_len) {
  if (*ival1 != *ival2) return fail(999, name_of(fname, fname_len) + ": Incompatible sizes.");
  return 1;
}

// Places the text's characters at 1-based positions lbufi through lbuff of cha1_.buf and moves
// lbuf past one separator byte. With lbuf = 1 and nlr = 5, this gives lbufi 1, lbuff 5 and lbuf 7.
// Text that would end past kScilab5Bsiz fails with 999, and nothing is copied.
int bufstore_(char* fname, int* lbuf, int* lbufi, int* lbuff, int* lr, int* nlr, unsigned long fname_len) {
  *lbufi = *lbuf;
  *lbuff = *lbufi + *nlr - 1;
  *lbuf = *lbuff + 2;
  if (*lbuff > kScilab5Bsiz) return fail(999, name_of(fname, fname_len) + ": No more space to store string arguments.");
  for (int c = 0; c < *nlr; ++c) cha1_.buf[*lbufi - 1 + c] = standin::char_of(*istk(*lr + c));
  // As Scilab's: a text ending exactly at the end of the buffer gets its zero one byte past it,
  // which in the common block is the next variable; here it is the block's own end.
  if (*lbuff < kScilab5Bsiz) cha1_.buf[*lbuff] = '\0';
  return 1;
}

int getscalar_(char* fname, int* topk, int* lw, int* lr, unsigned long fname_len) {
  int it = 0, m = 0, n = 0, lc = 0;
  // Checks come in Scilab's order: wrong type (201), then complex (202), then not 1x1 (204). A 1x2
  // complex argument therefore reports 202.
  if (!standin::matrix_header(fname, fname_len, topk, lw, &it, &m, &n, lr, &lc)) return 0;
  std::string argument = std::to_string(standin::argument_number(topk, lw));
  if (it != 0) return fail(202, name_of(fname, fname_len) + ": Wrong type for argument " + argument + ": Real matrix expected.");
  if (m * n != 1) return fail(204, name_of(fname, fname_len) + ": Wrong type for argument " + argument + ": Scalar expected.");
  return 1;
}

int getvect_(char* fname, int* topk, int* lw, int* it, int* m, int* n, int* lr, int* lc, unsigned long fname_len) {
  if (!standin::matrix_header(fname, fname_len, topk, lw, it, m, n, lr, lc)) return 0;
  // A matrix passes when either of its dimensions is 1, so 1x1 and 1x0 both pass.
  if (*m != 1 && *n != 1)
    return fail(214, name_of(fname, fname_len) + ": Wrong type for argument " +
                         std::to_string(standin::argument_number(topk, lw)) + ": Vector expected.");
  return 1;
}

// Like Scilab's creators, these leave Err as scratch: at or below 0 on success.
int cremat_(char* fname, int* lw, int* it, int* m, int* n, int* lr, int* lc, unsigned long fname_len) {
  // The new variable at lw + 1 must stay below bot, where named variables begin.
  if (*lw + 1 >= vstk_.bot) return fail(18, name_of(fname, fname_len) + ": Too many names.");
  double size = static_cast<double>(*m) * *n * (*it + 1);
  int il = iadr(*Lstk(*lw));
  // err is where the data would start minus the room limit, so it is negative when there is room.
  // With data at 100 and a limit of 110, err is -10. A 3x4 real matrix (12 doubles) then fails
  // with 17, and 2x5 fits. The size is computed in double. Each dimension written is capped at
  // m*n, so a 3x0 matrix is stored as 0x0.
  iop_.err = sadr(il + 4) - *Lstk(vstk_.bot);
  if (static_cast<double>(iop_.err) > -size) return fail(17, name_of(fname, fname_len) + ": stack size exceeded.");
  *istk(il) = 1;
  *istk(il + 1) = *m < *m * *n ? *m : *m * *n;
  *istk(il + 2) = *n < *m * *n ? *n : *m * *n;
  *istk(il + 3) = *it;
  *lr = sadr(il + 4);
  *lc = *lr + *m * *n;
  *Lstk(*lw + 1) = *lr + *m * *n * (*it + 1);
  return 1;
}

int crestring_(char* fname, int* spos, int* nchar, int* ilrs, unsigned long fname_len) {
  int il = iadr(*Lstk(*spos));
  // A single 1x1 text needs the 6 header ints plus one int per character. It fails with 17 only
  // when that would pass the limit.
  iop_.err = sadr(il + 4 + (*nchar + 1)) - *Lstk(vstk_.bot);
  if (iop_.err > 0) return fail(17, name_of(fname, fname_len) + ": stack size exceeded.");
  *istk(il) = 10;
  *istk(il + 1) = 1;
  *istk(il + 2) = 1;
  *istk(il + 3) = 0;
  *istk(il + 4) = 1;
  *istk(il + 5) = 1 + *nchar;
  *ilrs = il + 6;
  *Lstk(*spos + 1) = sadr(*ilrs + *nchar);
  // An empty text still takes one double more than its bare header.
  if (*nchar == 0) *Lstk(*spos + 1) += 1;
  return 1;
}

int crepointer_(char* fname, int* lw, int* lr, unsigned long fname_len) {
  if (*lw + 1 >= vstk_.bot) return fail(18, name_of(fname, fname_len) + ": Too many names.");
  int il = iadr(*Lstk(*lw));
  // A pointer variable is type 128 with two doubles of data after its header.
  iop_.err = sadr(il + 4) + 2 - *Lstk(vstk_.bot);
  if (iop_.err > 0) return fail(17, name_of(fname, fname_len) + ": stack size exceeded.");
  *istk(il) = 128;
  *istk(il + 1) = 1;
  *istk(il + 2) = 1;
  *istk(il + 3) = 0;
  *lr = sadr(il + 4);
  *Lstk(*lw + 1) = *lr + 2;
  return 1;
}

int objvide_(char*, int* lw, unsigned long) {
  // Returns 0 like the other non-checking routines. The empty variable takes two doubles from its
  // start.
  if (*lw == 0 || com_.rhs < 0) ++*lw;
  *istk(iadr(*Lstk(*lw))) = 0;
  *Lstk(*lw + 1) = *Lstk(*lw) + 2;
  return 0;
}

int copyobj_(char*, int* lw, int* lwd, unsigned long) {
  int from = *Lstk(*lw), to = *Lstk(*lwd), count = *Lstk(*lw + 1) - from;
  // memmove, because a result copied down onto an argument's slot can overlap its source. The
  // count is the source's full extent up to Lstk(lw + 1).
  std::memmove(stk(to), stk(from), static_cast<std::size_t>(count) * sizeof(double));
  *Lstk(*lwd + 1) = to + count;
  return 0;
}

void cchar_(int* n, char** ip, int* op) {
  for (int i = 0; i < *n; ++i) op[i] = standin::code_of(static_cast<unsigned char>((*ip)[i]));
}

void cdouble_(int* n, double** ip, double* op) {
  // The gateway hands addresses into the mailbox, where reals need not be aligned.
  if (*n > 0) std::memcpy(op, *ip, static_cast<std::size_t>(*n) * sizeof(double));
}

void cint_(int* n, int** ip, double* op) {
  for (int i = 0; i < *n; ++i) op[i] = (*ip)[i];
}

int entier_(int* n, double* d, int* s) {
  // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  for (int i = 0; i < *n; ++i) s[i] = static_cast<int>(d[i]);
  return 0;
}

int int2db_(int* n, int* dx, int* incx, double* dy, int* incy) {
  // A zero or negative count copies nothing.
  if (*n <= 0) return 0;
  int ix = 1, iy = (1 - *n) * *incy + 1;
  if (*incx < 0) ix = (1 - *n) * *incx + 1;
  for (int i = 0; i < *n; ++i, ix += *incx, iy += *incy) dy[iy - 1] = dx[ix - 1];
  return 0;
}

// Scilab reads the text as a printf format with no arguments: "%%" prints '%', any other
// conversion reads an argument that is not there, which is recorded as such.
void cerro(char* str) {
  // For example, "50%% done" is logged as "50% done". Any other conversion, such as "%d", replaces
  // the whole text with a marker quoting the raw string.
  std::string shown;
  for (const char* p = str; *p; ++p) {
    if (*p != '%') {
      shown += *p;
    } else if (p[1] == '%') {
      shown += '%';
      ++p;
    } else {
      shown = "<format read an argument: " + std::string(str) + ">";
      break;
    }
  }
  // The error is logged with code 0, which tells it apart from the stack routines' numbered
  // errors.
  iop_.err = 9999;
  standin::error_log.push_back({0, shown});
}

void sciprint(char* fmt, ...) {
  char text[4096];
  va_list args;
  va_start(args, fmt);
  // Output longer than 4095 characters is cut by vsnprintf, and only the cut text reaches console.
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  standin::console += text;
}

}  // extern "C"
