/* The floors of a gateway call, as a Scilab 6 C gateway loaded with addinter:
 *   benchTrivial(name, t)  reads its arguments and returns the 1 x N row that
 *                          getTDependentProperty returns, with no IPC at all;
 *   benchSemTrip(name, t)  the same with a bare round trip on two named semaphores (post the
 *                          first, wait on the second), whose names are $QMBENCH_SEM + "_a" / "_b";
 *   benchN(n)              sets N;
 *   benchAllocations()     the count of heap allocations of the malloc-counting shim (-1 without). */
#include <dlfcn.h>
#include <fcntl.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Scierror.h"
#include "c_gateway_prototype.h"
#include "addfunction.h"
#include "api_scilab.h"

static double values[100000];
static int n_values = 10;

/* Checks what getTDependentProperty checks (a string, then a real scalar) and returns its row. */
static int row(char* fname, void* ctx) {
  int* addr = NULL;
  double t = 0;
  CheckInputArgument(ctx, 2, 2);
  CheckOutputArgument(ctx, 0, 1);
  if (getVarAddressFromPosition(ctx, 1, &addr).iErr || !isStringType(ctx, addr)) {
    Scierror(999, "%s: expected a string for input argument 1\n", fname);
    return 0;
  }
  if (getVarAddressFromPosition(ctx, 2, &addr).iErr || getScalarDouble(ctx, addr, &t)) {
    Scierror(999, "%s: expected a scalar for input argument 2\n", fname);
    return 0;
  }
  if (createMatrixOfDouble(ctx, nbInputArgument(ctx) + 1, 1, n_values, values).iErr) return 0;
  AssignOutputVariable(ctx, 1) = nbInputArgument(ctx) + 1;
  ReturnArguments(ctx);
  return 0;
}

static int sci_benchTrivial(char* fname, void* ctx) { return row(fname, ctx); }

static sem_t* open_sem(const char* suffix) {
  const char* base = getenv("QMBENCH_SEM");
  char name[256];
  if (!base) return SEM_FAILED;
  snprintf(name, sizeof name, "/%s_%s", base, suffix);
  return sem_open(name, 0);
}

static int sci_benchSemTrip(char* fname, void* ctx) {
  static sem_t* ping = SEM_FAILED;
  static sem_t* pong = SEM_FAILED;
  if (ping == SEM_FAILED) ping = open_sem("a");
  if (pong == SEM_FAILED) pong = open_sem("b");
  if (ping == SEM_FAILED || pong == SEM_FAILED) {
    Scierror(999, "%s: no semaphores (QMBENCH_SEM)\n", fname);
    return 0;
  }
  sem_post(ping);
  while (sem_wait(pong) != 0) {
  }
  return row(fname, ctx);
}

static int sci_benchN(char* fname, void* ctx) {
  int* addr = NULL;
  double n = 0;
  CheckInputArgument(ctx, 1, 1);
  if (getVarAddressFromPosition(ctx, 1, &addr).iErr || getScalarDouble(ctx, addr, &n) || n < 0 ||
      n > (double)(sizeof values / sizeof values[0])) {
    Scierror(999, "%s: expected a count up to %d\n", fname, (int)(sizeof values / sizeof values[0]));
    return 0;
  }
  n_values = (int)n;
  for (int i = 0; i < n_values; ++i) values[i] = i + 1;
  AssignOutputVariable(ctx, 1) = 0;
  ReturnArguments(ctx);
  return 0;
}

static int sci_benchAllocations(char* fname, void* ctx) {
  long long (*count)(void) = (long long (*)(void))dlsym(RTLD_DEFAULT, "qmbench_allocations");
  double value = count ? (double)count() : -1;
  (void)fname;
  if (createScalarDouble(ctx, nbInputArgument(ctx) + 1, value)) return 0;
  AssignOutputVariable(ctx, 1) = nbInputArgument(ctx) + 1;
  ReturnArguments(ctx);
  return 0;
}

int BenchGateway(wchar_t* name) {
  static const struct {
    const wchar_t* name;
    OLDGW_FUNC function;
  } table[] = {{L"benchTrivial", sci_benchTrivial},
               {L"benchSemTrip", sci_benchSemTrip},
               {L"benchN", sci_benchN},
               {L"benchAllocations", sci_benchAllocations}};
  for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i)
    if (wcscmp(name, table[i].name) == 0) addCStackFunction(name, table[i].function, L"BenchGateway");
  return 1;
}
