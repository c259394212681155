// Our own declarations of the Scilab 5 routines and common blocks that the interface routine uses.
// Scilab 5's headers have no C++ guard and differ between releases; these match the calling
// convention and memory layout that every release from 5.1 to 5.5 shares:
// - C routines are __cdecl; Fortran-style routines take every argument by address and one hidden
//   `unsigned long` length per character argument, after all the others, in the same order.
// - Common blocks are plain structs of int (char and double where noted), without padding, the same
//   on 32-bit and 64-bit Windows. On Windows they are data exported from Scilab's DLLs, so they are
//   imported with __declspec(dllimport); elsewhere they are ordinary external data.
// - The data stack's common block differs by platform, as Scilab 5's stack-def.h has it. Windows
//   builds of Scilab are MSVC builds, where the block is the array `Stk[2]`: Scilab indexes it far
//   beyond its declared bounds, into the memory it allocated behind it, so there it must never be
//   declared as a pointer. On 64-bit Linux (every 5.x release; 32-bit Linux only from 5.5) the
//   block's first member is a pointer to the stack, which Scilab allocates apart and reallocates
//   when its size changes, so the pointer is read at every access, never kept.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#define QM_SCILAB5_CALL __cdecl
#ifndef QM_SCILAB5_DATA  // the stand-in core.dll of the Wine tests defines the blocks itself
#define QM_SCILAB5_DATA __declspec(dllimport)
#endif
#define QM_SCILAB5_EXPORT __declspec(dllexport)
#else
#define QM_SCILAB5_CALL
#define QM_SCILAB5_DATA
#define QM_SCILAB5_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Sizes of Scilab 5's fixed tables.
enum {
  kScilab5Nsiz = 6,      // ints per variable name
  kScilab5Isizt = 10000, // variables on the stack
  kScilab5Lsiz = 65536,  // command-line codes
  kScilab5Csiz = 63,     // character-code table
  kScilab5Bsiz = 4096,   // character buffer
};

#if defined(_WIN32)
struct Scilab5Stack {
  double Stk[2];
};
#else
// Only the first member; the rest of the block (272 bytes in all) is the Fortran side's pointers
// into the same memory.
struct Scilab5Stack {
  double* Stk;
};
#endif

struct Scilab5Vstk {
  int bot;
  int top;
  int idstk[kScilab5Nsiz * kScilab5Isizt];
  int lstk[kScilab5Isizt];
  int leps;
  int bbot;
  int bot0;
  int infstk[kScilab5Isizt];
  int gbot;
  int gtop;
  int isiz;
};

// Only `err` is used; the tail of the block differs between 5.1 and 5.2, so it is left undeclared.
struct Scilab5Iop {
  int ddt;
  int err;
};

struct Scilab5Errgst {
  int err1;
  int err2;
  int errct;
  int toperr;
  int errpt;
  int ieee;
  int errcatch;
};

struct Scilab5Com {
  int sym;
  int syn[kScilab5Nsiz];
  int char1;
  int fin;  // the called name's position in the interface's name list, from 1
  int fun;
  int lhs;  // outputs asked for
  int rhs;  // inputs given
  int ran[2];
  int comp[3];
};

struct Scilab5Cha1 {
  char alfa[kScilab5Csiz];
  char alfb[kScilab5Csiz];
  char buf[kScilab5Bsiz];
};

extern QM_SCILAB5_DATA Scilab5Stack stack_;
extern QM_SCILAB5_DATA Scilab5Vstk vstk_;
extern QM_SCILAB5_DATA Scilab5Iop iop_;
extern QM_SCILAB5_DATA Scilab5Errgst errgst_;
extern QM_SCILAB5_DATA Scilab5Com com_;
extern QM_SCILAB5_DATA Scilab5Cha1 cha1_;

// Stack routines (core; LibScilab before 5.4). All return 1 on success, 0 after raising an error.
int QM_SCILAB5_CALL checkrhs_(char* fname, int* imin, int* imax, unsigned long fname_len);
int QM_SCILAB5_CALL checklhs_(char* fname, int* imin, int* imax, unsigned long fname_len);
int QM_SCILAB5_CALL getsmat_(char* fname, int* topk, int* lw, int* m, int* n, int* i, int* j, int* lr, int* nlr,
                             unsigned long fname_len);
int QM_SCILAB5_CALL checkval_(char* fname, int* ival1, int* ival2, unsigned long fname_len);
int QM_SCILAB5_CALL bufstore_(char* fname, int* lbuf, int* lbufi, int* lbuff, int* lr, int* nlr,
                              unsigned long fname_len);
int QM_SCILAB5_CALL getscalar_(char* fname, int* topk, int* lw, int* lr, unsigned long fname_len);
int QM_SCILAB5_CALL getvect_(char* fname, int* topk, int* lw, int* it, int* m, int* n, int* lr, int* lc,
                             unsigned long fname_len);
int QM_SCILAB5_CALL cremat_(char* fname, int* lw, int* it, int* m, int* n, int* lr, int* lc,
                            unsigned long fname_len);
int QM_SCILAB5_CALL crestring_(char* fname, int* spos, int* nchar, int* ilrs, unsigned long fname_len);
int QM_SCILAB5_CALL crepointer_(char* fname, int* lw, int* lr, unsigned long fname_len);
int QM_SCILAB5_CALL objvide_(char* fname, int* lw, unsigned long fname_len);
// Copies the variable at position lw to position lwd, as intersci's generated code does to move
// results down onto the argument positions.
int QM_SCILAB5_CALL copyobj_(char* fname, int* lw, int* lwd, unsigned long fname_len);

// intersci's conversions: `ip` is the address of a cell that holds the address of the data.
void QM_SCILAB5_CALL cchar_(int* n, char** ip, int* op);
void QM_SCILAB5_CALL cdouble_(int* n, double** ip, double* op);
void QM_SCILAB5_CALL cint_(int* n, int** ip, double* op);

// Elementary functions: s(i) = int(d(i)), and int32 to double with increments.
int QM_SCILAB5_CALL entier_(int* n, double* d, int* s);
int QM_SCILAB5_CALL int2db_(int* n, int* dx, int* incx, double* dy, int* incy);

// Raises a Scilab error whose text is `str`, read as a printf format.
void QM_SCILAB5_CALL cerro(char* str);

// Prints on Scilab's console, as printf does (a warning that is not an error).
void QM_SCILAB5_CALL sciprint(char* fmt, ...);

}  // extern "C"

// The layouts that every Scilab 5 release has (on the platform built for).
#if defined(_WIN32)
static_assert(sizeof(Scilab5Stack) == 16, "stack_ is the fixed array Stk[2]");
#else
static_assert(offsetof(Scilab5Stack, Stk) == 0, "stack_ begins with the stack's address");
#endif
static_assert(offsetof(Scilab5Vstk, top) == 4, "vstk_.top");
static_assert(offsetof(Scilab5Vstk, lstk) == 240008, "vstk_.lstk");
static_assert(sizeof(Scilab5Vstk) == 320032, "vstk_ size");
static_assert(offsetof(Scilab5Iop, err) == 4, "iop_.err");
static_assert(offsetof(Scilab5Errgst, err1) == 0 && sizeof(Scilab5Errgst) == 28, "errgst_");
static_assert(offsetof(Scilab5Com, fin) == 32 && offsetof(Scilab5Com, fun) == 36, "com_.fin, com_.fun");
static_assert(offsetof(Scilab5Com, lhs) == 40 && offsetof(Scilab5Com, rhs) == 44, "com_.lhs, com_.rhs");
static_assert(sizeof(Scilab5Com) == 68, "com_ size");
static_assert(offsetof(Scilab5Cha1, buf) == 126 && sizeof(Scilab5Cha1) == 4222, "cha1_");

// Scilab 5's stack addressing (stack-c.h's macros): 1-based indices in doubles (stk), ints (istk),
// and the index conversions between them.
namespace qm::scilab5 {
inline double* stk(int l) { return stack_.Stk + l - 1; }
inline int* istk(int l) { return reinterpret_cast<int*>(stack_.Stk) + l - 1; }
inline int* Lstk(int k) { return vstk_.lstk + k - 1; }
inline int iadr(int l) { return l + l - 1; }
inline int sadr(int l) { return l / 2 + 1; }
}  // namespace qm::scilab5
