/*
 * Creates a call's results one after another at the positions after its inputs. Each creator hands
 * its SciErr to done, which prints a refusal, assigns the output and moves on to the next turn.
 */
#include "gateway6/outputs.h"

namespace qm::gw {

int outputs_wanted(void* ctx) {
  int asked = *getNbOutputArgument(ctx);
  return asked == 0 ? 1 : asked;
}

bool outputs_accepted(void* ctx, int min, int max) {
  // A statement (0 asked) passes whenever the range includes 1, in line with outputs_wanted; any
  // other count is left to Scilab's own check, which reports a refusal.
  return (*getNbOutputArgument(ctx) == 0 && min <= 1 && max >= 1) || checkOutputArgument(ctx, min, max);
}

bool Outputs::done(SciErr err) {
  // The turn advances before the error check, so a refused output still uses it. With 2 inputs,
  // output 1 is created at position 3 and output 2 at position 4.
  int k = k_++;
  if (api_failed(err)) return false;
  *assignOutputVariable(c_.ctx, k) = inputs_ + k;
  return true;
}

bool Outputs::reals(int rows, int cols, Reals values) {
  double* data = nullptr;
  SciErr err = allocMatrixOfDouble(c_.ctx, position(), rows, cols, &data);
  // The reals are copied only into storage that was really allocated; done reports a failed
  // allocation.
  if (!err.iErr && data) values.copy_to(data);
  return done(err);
}

bool Outputs::real(double value) { return done(createMatrixOfDouble(c_.ctx, position(), 1, 1, &value)); }

bool Outputs::int32(std::int32_t value) { return done(createMatrixOfInteger32(c_.ctx, position(), 1, 1, &value)); }

bool Outputs::boolean(int value) { return done(createMatrixOfBoolean(c_.ctx, position(), 1, 1, &value)); }

bool Outputs::strings(int rows, int cols, const char* const* texts) {
  return done(createMatrixOfString(c_.ctx, position(), rows, cols, texts));
}

bool Outputs::copied(bool taken) {
  if (!taken) internal_error(c_);  // no storage for the copy
  return taken;
}

bool Outputs::text(std::string_view value) {
  TextCopy& copy = state().text_copy;
  if (!copied(copy.take(mailbox(), value))) return false;
  const char* chars = copy.next().data();
  return strings(1, 1, &chars);
}

bool Outputs::texts(const TextList& list) {
  TextCopy& copy = state().text_copy;
  if (!copied(copy.take(mailbox(), list))) return false;
  std::vector<const char*>& pointers = state().result_texts;
  // One pointer per text left in the copy, kept in the reusable state().result_texts; the list
  // becomes a column of that many rows.
  pointers.resize(static_cast<std::size_t>(copy.left()));
  for (const char*& chars : pointers) chars = copy.next().data();
  return strings(static_cast<int>(pointers.size()), 1, pointers.data());
}

bool create_block(Outputs& out, Block block, Reals values) {
  const int n = compounds();
  switch (block) {
    case Block::scalar: return out.reals(1, 1, values);
    case Block::vector: return out.reals(1, n, values);
    case Block::matrix: return out.reals(n, n, values);
  }
  // An unlisted Block value creates nothing and does not use an output turn.
  return false;
}

}  // namespace qm::gw
