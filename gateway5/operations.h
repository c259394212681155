// The channel operations behind the interface table: each checks what only the library can check,
// writes one request, runs the transaction and leaves what the reply gives in the cells that the
// entry prepared (its holders on Scilab's stack). A failure is raised with cerro; the entry sees it
// in Scilab's error flag.
#pragma once

#include <cstdint>

#include "channel/catalogue.h"

namespace qm::gateway5 {

// A block of reals handed back: its dimensions and the address of its first real (in the mailbox,
// possibly unaligned, or in the gateway's own buffers).
struct MatrixOut {
  int* rows;
  int* cols;
  const void** data;
};

// A text handed back: the address of its characters and their count.
struct TextOut {
  const char** chars;
  int* length;
};

struct EquilibriumOut {
  int* phases;                 // k
  int* compounds;              // N
  const void** numbers;        // k phase numbers, int32
  const void** values;         // k reals
  const void** compositions;   // k x N reals, column-major
  double* first;
  double* second;
};

void set_num_comps(int count);
void next_string(TextOut out);
void feed_property(int feed, const char* property, MatrixOut out);
void set_product(int product, double value, RealSpan composition, Specification first, Specification second);
void report(const char* text);
// The value type, and the value in the form it names; the other forms are 0 and the empty text.
void get_parameter(const char* name, int* type, int* integer, double* real, TextOut text);
void set_parameter(const char* name, int type, int integer, double real, const char* text);
void compound_constant(const char* name, int* kind, int* row_length, const void** numbers, int* strings);
void t_dependent_property(const char* property, double temperature, MatrixOut out);
void p_dependent_property(const char* property, double pressure, MatrixOut out);
void single_phase_property(const char* property, const char* phase, double a, double b, RealSpan composition,
                           MatrixOut out);
// With one block in the reply, the second is -1 by -1 without an address.
void two_phase_property(const char* property, const char* phase1, const char* phase2, double a, double b,
                        RealSpan composition1, RealSpan composition2, MatrixOut first, MatrixOut second);
void unit_of_measure(const char* property, TextOut out);
void unit_operation_name(TextOut out);
void number_of_feeds(int* count);
void number_of_products(int* count);
void feed_equilibrium(int feed, EquilibriumOut out);
void equilibrium(RealSpan composition, Specification first, Specification second, EquilibriumOut out);
void equilibrium_property(const char* property, RealSpan composition, Specification first, Specification second,
                          double* value);
#if QM_SCILAB5_ENTRIES >= 20  // qmLogMessage
void log_message(const char* text);
#endif

}  // namespace qm::gateway5
