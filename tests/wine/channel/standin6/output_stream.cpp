// Stand-in of Scilab 6's output_stream.dll: Scierror formats its message as Scilab does and keeps it;
// sciprint prints on the standard output, where Scilab's console would show it.
#include <cstdarg>
#include <cstdio>

#include "Scierror.h"
#include "sciprint.h"
#include "standin6.h"

namespace {
char last[1024];
int last_code;
}  // namespace

int Scierror(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(last, sizeof last, format, args);
  va_end(args);
  last_code = code;
  return 0;
}

void sciprint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

const char* standin_last_error(int* code) {
  *code = last_code;
  return last;
}
