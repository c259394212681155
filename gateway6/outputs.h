// The results of one call, created in order: output k goes to position (number of inputs) + k
// and is assigned right after it is created. A creation that Scilab refuses is printed and gives
// false; the output's turn is used all the same, so a caller may go on to the next one.
#pragma once

#include <cstdint>

#include "channel/catalogue.h"
#include "gateway6/call.h"

namespace qm::gw {

// Scilab 6.1 counts a call whose result is not assigned (a statement) as 0 outputs, yet takes its
// first output as ans: such a call asks for one output.
int outputs_wanted(void* ctx);
// Scilab's output-count check, for the count outputs_wanted gives (Scilab reports a refusal).
bool outputs_accepted(void* ctx, int min, int max);

class Outputs {
 public:
  explicit Outputs(const Call& c) : c_(c), inputs_(*getNbInputArgument(c.ctx)) {}

  // Reals from the mailbox (rows x cols of them, column-major), copied by us since they may lie
  // unaligned there.
  bool reals(int rows, int cols, Reals values);
  bool real(double value);
  bool int32(std::int32_t value);
  bool boolean(int value);
  bool strings(int rows, int cols, const char* const* texts);
  // Texts checked in the mailbox, handed to Scilab from a copy taken by their checked length: a
  // 1x1 text, or the list as a column.
  bool text(std::string_view value);
  bool texts(const TextList& list);

 private:
  bool done(SciErr err);
  bool copied(bool taken);
  int position() const { return inputs_ + k_; }

  const Call& c_;
  int inputs_;
  int k_ = 1;
};

// A block of reals from a reply: one real 1x1, N reals a 1xN row, N x N reals an N x N matrix.
bool create_block(Outputs& out, Block block, Reals values);

}  // namespace qm::gw
