// Stand-in of Scilab 6's api_scilab.dll, over a Standin6Context: argument counts and checks, output
// assignment and the 1 by 1 string, real and int32 results serve the calls without arguments
// (getUnitOperationName, getNumberOfFeeds, getNumberOfProducts); every other accessor reports an
// API error and counts the call as unexpected.
#include <cstdio>
#include <cstring>

#include "api_scilab.h"
#include "standin6.h"

namespace {
// Every accessor here treats the opaque API context as the Standin6Context that the probe passes
// to the registered function.
Standin6Context& context(void* ctx) { return *static_cast<Standin6Context*>(ctx); }

// A zero-initialised SciErr, whose iErr of 0 callers read as success.
SciErr no_error() {
  SciErr err{};
  return err;
}

// Counts the call in the context, so the probe can reject the run, logs it, and returns iErr 999;
// the bool-style accessors below turn that into 0.
SciErr unexpected(void* ctx, const char* what) {
  context(ctx).unexpected++;
  std::fprintf(stderr, "stand-in api_scilab: unexpected call of %s\n", what);
  SciErr err{};
  err.iErr = 999;
  return err;
}
}  // namespace

// Inclusive bounds: with rhs 0, a check of (0, 0) returns 1 and a check of (1, 1) returns 0.
int checkInputArgument(void* ctx, int min, int max) {
  return context(ctx).rhs >= min && context(ctx).rhs <= max;
}
int checkOutputArgument(void* ctx, int min, int max) {
  return context(ctx).lhs >= min && context(ctx).lhs <= max;
}
// Pointers into the context, so the gateway reads or changes the counts the probe set.
int* getNbInputArgument(void* ctx) { return &context(ctx).rhs; }
int* getNbOutputArgument(void* ctx) { return &context(ctx).lhs; }
// Positions 0 to 7 are recorded in `assigned`; any other position writes into a shared static that
// nothing reads, so that assignment leaves no trace. The probe wants assigned[1] == 1.
int* assignOutputVariable(void* ctx, int k) {
  static int ignored;
  return k >= 0 && k < 8 ? &context(ctx).assigned[k] : &ignored;
}
// Reports success without doing anything.
int returnArguments(void*) { return 1; }

// Only a 1 by 1 matrix is taken; snprintf truncates a text longer than c.text and still terminates
// it, and strings_created lets the probe demand exactly one string.
SciErr createMatrixOfString(void* ctx, int, int rows, int cols, const char* const* texts) {
  if (rows != 1 || cols != 1) return unexpected(ctx, "createMatrixOfString (not 1 by 1)");
  Standin6Context& c = context(ctx);
  std::snprintf(c.text, sizeof c.text, "%s", texts[0]);
  c.strings_created++;
  return no_error();
}

// A 1 by 1 number result; anything larger is not a call without arguments.
template <class T>
SciErr number(void* ctx, int rows, int cols, const T* values, const char* what) {
  // The single value is converted to the type of the context's `number`; a second call overwrites
  // the first, but numbers_created shows that it happened.
  if (rows != 1 || cols != 1) return unexpected(ctx, what);
  context(ctx).number = values[0];
  context(ctx).numbers_created++;
  return no_error();
}
SciErr createMatrixOfDouble(void* ctx, int, int rows, int cols, const double* values) {
  return number(ctx, rows, cols, values, "createMatrixOfDouble (not 1 by 1)");
}
SciErr createMatrixOfInteger32(void* ctx, int, int rows, int cols, const int* values) {
  return number(ctx, rows, cols, values, "createMatrixOfInteger32 (not 1 by 1)");
}

// Only logs the error code and reports nothing back.
int printError(SciErr* err, int) {
  std::fprintf(stderr, "stand-in api_scilab: printError %d\n", err->iErr);
  return 0;
}

// Not on the path of a call without arguments.
SciErr getVarAddressFromPosition(void* ctx, int, int**) { return unexpected(ctx, "getVarAddressFromPosition"); }
SciErr getVarDimension(void* ctx, int*, int*, int*) { return unexpected(ctx, "getVarDimension"); }
SciErr getVarType(void* ctx, int*, int*) { return unexpected(ctx, "getVarType"); }
// Because unexpected() always sets iErr to 999, each of these predicates counts the call and then
// answers 0.
int isVarComplex(void* ctx, int*) { return unexpected(ctx, "isVarComplex").iErr == 0; }
int isStringType(void* ctx, int*) { return unexpected(ctx, "isStringType").iErr == 0; }
int isDoubleType(void* ctx, int*) { return unexpected(ctx, "isDoubleType").iErr == 0; }
int isBooleanType(void* ctx, int*) { return unexpected(ctx, "isBooleanType").iErr == 0; }
int isIntegerType(void* ctx, int*) { return unexpected(ctx, "isIntegerType").iErr == 0; }
int isEmptyMatrix(void* ctx, int*) { return unexpected(ctx, "isEmptyMatrix").iErr == 0; }
int isHypermatType(void* ctx, int*) { return unexpected(ctx, "isHypermatType").iErr == 0; }
SciErr getMatrixOfWideString(void* ctx, int*, int*, int*, int*, wchar_t**) {
  return unexpected(ctx, "getMatrixOfWideString");
}
SciErr getMatrixOfDouble(void* ctx, int*, int*, int*, double**) { return unexpected(ctx, "getMatrixOfDouble"); }
SciErr getMatrixOfBoolean(void* ctx, int*, int*, int*, int**) { return unexpected(ctx, "getMatrixOfBoolean"); }
SciErr getMatrixOfIntegerPrecision(void* ctx, int*, int*) { return unexpected(ctx, "getMatrixOfIntegerPrecision"); }
SciErr getMatrixOfInteger8(void* ctx, int*, int*, int*, char**) { return unexpected(ctx, "getMatrixOfInteger8"); }
SciErr getMatrixOfInteger16(void* ctx, int*, int*, int*, short**) { return unexpected(ctx, "getMatrixOfInteger16"); }
SciErr getMatrixOfInteger32(void* ctx, int*, int*, int*, int**) { return unexpected(ctx, "getMatrixOfInteger32"); }
SciErr getMatrixOfInteger64(void* ctx, int*, int*, int*, long long**) { return unexpected(ctx, "getMatrixOfInteger64"); }
SciErr getMatrixOfUnsignedInteger8(void* ctx, int*, int*, int*, unsigned char**) {
  return unexpected(ctx, "getMatrixOfUnsignedInteger8");
}
SciErr getMatrixOfUnsignedInteger16(void* ctx, int*, int*, int*, unsigned short**) {
  return unexpected(ctx, "getMatrixOfUnsignedInteger16");
}
SciErr getMatrixOfUnsignedInteger32(void* ctx, int*, int*, int*, unsigned int**) {
  return unexpected(ctx, "getMatrixOfUnsignedInteger32");
}
SciErr getMatrixOfUnsignedInteger64(void* ctx, int*, int*, int*, unsigned long long**) {
  return unexpected(ctx, "getMatrixOfUnsignedInteger64");
}
// Allocating or creating any other kind of result is equally off the path and is counted as
// unexpected.
SciErr allocMatrixOfDouble(void* ctx, int, int, int, double**) { return unexpected(ctx, "allocMatrixOfDouble"); }
SciErr createMatrixOfBoolean(void* ctx, int, int, int, const int*) { return unexpected(ctx, "createMatrixOfBoolean"); }
// Returns 0 after counting, like the predicates above.
int createEmptyMatrix(void* ctx, int) { return unexpected(ctx, "createEmptyMatrix").iErr == 0; }
