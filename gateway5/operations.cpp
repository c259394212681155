/*
 * Channel operations behind the Scilab 5 entries: each public function checks the channel with
 * usable, checks any composition against the compound count, has the catalogue write one request,
 * runs it with exchange, decodes the reply and fills the entry's output cells. Failures are raised
 * and the function returns early, leaving the outputs as they were set before the failure. Shared
 * state is the compound count, the copied texts and the phase buffer in state(), plus
 * channel().call_error, which carries text results. Reply blocks are handed back by address into
 * the mailbox rather than copied.
 */
#include "gateway5/operations.h"

#include <cstring>
#include <new>
#include <string_view>

#include "channel/channel.h"
#include "gateway5/state.h"
#include "messages.h"

namespace qm::gateway5 {

namespace {

// A text parameter value of up to 512 characters is sent; 513 or more is refused before anything
// is written.
constexpr std::size_t kLongestTextValue = 512;

Mailbox mailbox() { return channel().mailbox(); }
std::int32_t compounds() { return state().compounds; }

// A per-compound block cannot be sized while the compound count is 0. Scripts set the count with
// qmInit (the script-side function) or the entry qmSetNumComps itself: the message names both.
bool compounds_known(bool per_compound) {
  if (!per_compound || compounds() != 0) return true;
  raise(messages::kScilab5CompoundsUnset);
  return false;
}

// Every operation that talks to the host starts here, with the code of its request: an unusable
// channel is reported instead, so is a request with a per-compound block while the compound
// count is 0, and a reply still owed to a cancelled request is waited for and dropped before
// anything is written (a Cancel there is reported and nothing is written).
bool usable(Code request) {
  Channel& ch = channel();
  if (!ch.init_error.empty()) {
    raise(ch.init_error);
    return false;
  }
  if (!compounds_known(per_compound(request))) return false;
  if (settle(ch)) return true;
  raise(ch.call_error);
  return false;
}

// The span must hold exactly one value per compound: with 3 compounds a span of 2 is refused, and
// a negative count refuses every span.
bool counted(RealSpan values, const char* message) {
  if (compounds() >= 0 && values.count == static_cast<std::size_t>(compounds())) return true;
  raise(message);
  return false;
}

// Runs the transaction for a request that the catalogue has written, or refused as too large.
bool exchange(bool written) {
  if (!written) {
    raise(messages::kScilab5TooLarge);
    return false;
  }
  state().strings.clear();  // they belong to the reply before this request
  Channel& ch = channel();
  if (call(ch)) return true;
  raise(ch.call_error);
  return false;
}

// An unknown code gets the caller's own message; a malformed reply always gets the invalid-reply
// message.
bool decoded(Parse parse, const char* unknown_code_message) {
  switch (parse) {
    case Parse::ok: return true;
    case Parse::unknown_code: raise(unknown_code_message); return false;
    case Parse::malformed: break;
  }
  raise(messages::kScilab5InvalidReply);
  return false;
}

// Text results travel in the call error text until the entry has copied them.
void hand_text(std::string_view text, TextOut out) {
  // The handed-back characters stay valid only until call_error is next assigned, for instance by
  // a later failed call or the next text result.
  std::string& carrier = channel().call_error;
  carrier.assign(text);
  *out.chars = carrier.c_str();
  *out.length = static_cast<int>(carrier.size());
}

// One real, N reals (a row or a column, as the function shapes them) or N x N reals.
void hand_block(Block block, const Reals& values, bool column, MatrixOut out) {
  // With 3 compounds a vector is 3 by 1 when column is true and 1 by 3 otherwise, and a matrix is
  // 3 by 3.
  int n = compounds();
  switch (block) {
    case Block::scalar: *out.rows = 1; *out.cols = 1; break;
    case Block::vector: *out.rows = column ? n : 1; *out.cols = column ? 1 : n; break;
    case Block::matrix: *out.rows = n; *out.cols = n; break;
  }
  *out.data = values.bytes;
}

// Always a 1 by N row, N being the compound count.
void hand_reals(const Reals& values, MatrixOut out) {
  *out.rows = 1;
  *out.cols = compounds();
  *out.data = values.bytes;
}

// An unknown code in the reply is reported as an invalid reply, like a malformed one.
void hand_equilibrium(EquilibriumOut out) {
  Equilibrium reply;
  if (!decoded(reply::equilibrium(mailbox(), compounds(), reply), messages::kScilab5InvalidReply)) return;
  State& s = state();
  // The phase buffer only grows and is kept across calls: with a capacity of 2, a reply of 3
  // phases allocates 3 and frees the old buffer; on allocation failure the old buffer stays.
  if (reply.phases > s.phase_capacity) {
    auto* grown = new (std::nothrow) std::int32_t[reply.phases];
    if (!grown) {
      raise(messages::kScilab5OutOfMemory);
      return;
    }
    delete[] s.phases;
    s.phases = grown;
    s.phase_capacity = reply.phases;
  }
  // The phase numbers are copied out of the reply into the state's buffer, and numbers points at
  // that buffer.
  for (std::int32_t i = 0; i < reply.phases; ++i) s.phases[i] = reply.index(i);
  *out.phases = reply.phases;
  *out.compounds = compounds();
  *out.numbers = s.phases;
  *out.values = reply.values.bytes;
  *out.compositions = reply.compositions.bytes;
  *out.first = reply.first;
  *out.second = reply.second;
}

}  // namespace

// Any count is stored unchecked: 0 makes per-compound requests refused, and a negative count makes
// every composition refused.
void set_num_comps(int count) { state().compounds = count; }

void next_string(TextOut out) {
  TextCopy& strings = state().strings;
  // The texts come from the last compound constant reply and are cleared by the next exchange, so
  // they must be fetched before another request.
  if (strings.left() <= 0) {
    raise(messages::kScilab5NoString);
    return;
  }
  std::string_view text = strings.next();
  *out.chars = text.data();
  *out.length = static_cast<int>(text.size());
}

void feed_property(int feed, const char* property, MatrixOut out) {
  // The compound count is checked again after the reply, because only the reply's block tells
  // whether values are per compound.
  if (!usable(kFeedProperty) || !exchange(request::feed_property(mailbox(), feed, property))) return;
  Shaped reply;
  // Only the reply tells whether the property has a value per compound.
  if (decoded(reply::shaped(mailbox(), compounds(), reply), messages::kScilab5InvalidReply) &&
      compounds_known(per_compound(reply.block)))
    hand_block(reply.block, reply.values, false, out);
}

void set_product(int product, double value, RealSpan composition, Specification first, Specification second) {
  // The composition is checked before the request is written, so a wrong count sends nothing.
  if (!usable(kSetProduct) || !counted(composition, messages::kScilab5CountFraction)) return;
  exchange(request::set_product(mailbox(), product, value, composition, first, second));
}

void report(const char* text) {
  if (usable(kReport)) exchange(request::report(mailbox(), text));
}

void get_parameter(const char* name, int* type, int* integer, double* real, TextOut text) {
  *type = 0;
  *integer = 0;
  *real = 0;
  *text.chars = "";
  *text.length = 0;
  // The defaults are set before any check, so every early return still leaves defined values in
  // the holders.
  if (!usable(kGetParameter) || !exchange(request::get_parameter(mailbox(), name))) return;
  Parameter reply;
  // A reply with an unknown code is reported as an unexpected value type.
  if (!decoded(reply::parameter(mailbox(), reply), messages::kScilab5UnexpectedType)) return;
  *type = reply.type;
  // A type outside these four leaves only type set, with the other outputs at their defaults.
  switch (reply.type) {
    case kReal: *real = reply.real; break;
    case kInteger:
    case kBoolean: *integer = reply.integer; break;
    case kText: hand_text(reply.text, text); break;
  }
}

void set_parameter(const char* name, int type, int integer, double real, const char* text) {
  if (!usable(kSetParameter)) return;
  // The text is filled in only for a text type; other types send it empty.
  ParameterValue value{type, real, integer, {}};
  if (type == kText) {
    value.text = text;
    if (value.text.size() > kLongestTextValue) {
      raise(messages::kScilab5ValueTooLarge);
      return;
    }
  }
  exchange(request::set_parameter(mailbox(), name, value));
}

void compound_constant(const char* name, int* kind, int* row_length, const void** numbers, int* strings) {
  *kind = 0;
  *row_length = 0;
  *numbers = nullptr;
  *strings = 0;
  // As in get_parameter, the outputs are zeroed first so a failure leaves them defined.
  if (!usable(kCompoundConstant) || !exchange(request::compound_constant(mailbox(), name))) return;
  Constant reply;
  if (!decoded(reply::constant(mailbox(), compounds(), reply), messages::kScilab5InvalidReply)) return;
  *kind = reply.kind;
  // Kind 0 hands back one row of N reals from the reply; any other kind copies the texts into the
  // state, for next_string to hand out, and reports N of them.
  if (reply.kind == 0) {
    *row_length = compounds();
    *numbers = reply.numbers.bytes;
  } else {
    // Kind is already set when this copy fails.
    if (!state().strings.take(mailbox(), reply.texts)) {
      raise(messages::kScilab5OutOfMemory);
      return;
    }
    *strings = compounds();
  }
}

void t_dependent_property(const char* property, double temperature, MatrixOut out) {
  if (!usable(kTDependentProperty) || !exchange(request::t_dependent_property(mailbox(), property, temperature)))
    return;
  Reals reply;
  if (decoded(reply::reals(mailbox(), compounds(), reply), messages::kScilab5InvalidReply)) hand_reals(reply, out);
}

void p_dependent_property(const char* property, double pressure, MatrixOut out) {
  if (!usable(kPDependentProperty) || !exchange(request::p_dependent_property(mailbox(), property, pressure))) return;
  Reals reply;
  if (decoded(reply::reals(mailbox(), compounds(), reply), messages::kScilab5InvalidReply)) hand_reals(reply, out);
}

void single_phase_property(const char* property, const char* phase, double a, double b, RealSpan composition,
                           MatrixOut out) {
  if (!usable(kSinglePhaseProperty) || !counted(composition, messages::kScilab5CountFraction)) return;
  if (!exchange(request::single_phase_property(mailbox(), property, phase, a, b, composition))) return;
  Shaped reply;
  if (decoded(reply::shaped(mailbox(), compounds(), reply), messages::kScilab5InvalidReply))
    hand_block(reply.block, reply.values, true, out);
}

void two_phase_property(const char* property, const char* phase1, const char* phase2, double a, double b,
                        RealSpan composition1, RealSpan composition2, MatrixOut first, MatrixOut second) {
  *second.rows = -1;
  *second.cols = -1;
  *second.data = nullptr;
  if (!usable(kTwoPhaseProperty) || !counted(composition1, messages::kScilab5CountFraction1) ||
      !counted(composition2, messages::kScilab5CountFraction2))
    return;
  if (!exchange(request::two_phase_property(mailbox(), property, phase1, phase2, a, b, composition1, composition2)))
    return;
  TwoPhase reply;
  // An unknown code here is reported as an invalid order.
  if (!decoded(reply::two_phase(mailbox(), compounds(), reply), messages::kScilab5InvalidOrder)) return;
  hand_block(reply.block, reply.first, true, first);
  // Both blocks take the shape of the one block kind in the reply; the second is handed back only
  // when the reply holds two.
  if (reply.blocks == 2) hand_block(reply.block, reply.second, true, second);
}

void unit_of_measure(const char* property, TextOut out) {
  if (!usable(kUnitOfMeasure) || !exchange(request::unit_of_measure(mailbox(), property))) return;
  std::string_view reply;
  if (decoded(reply::text(mailbox(), reply), messages::kScilab5InvalidReply)) hand_text(reply, out);
}

void unit_operation_name(TextOut out) {
  if (!usable(kUnitOperationName) || !exchange(request::unit_operation_name(mailbox()))) return;
  std::string_view reply;
  if (decoded(reply::text(mailbox(), reply), messages::kScilab5InvalidReply)) hand_text(reply, out);
}

void number_of_feeds(int* count) {
  if (!usable(kNumberOfFeeds) || !exchange(request::number_of_feeds(mailbox()))) return;
  std::int32_t reply = 0;
  // On any failure the count cell keeps its previous value.
  if (decoded(reply::count(mailbox(), reply), messages::kScilab5InvalidReply)) *count = reply;
}

void number_of_products(int* count) {
  if (!usable(kNumberOfProducts) || !exchange(request::number_of_products(mailbox()))) return;
  std::int32_t reply = 0;
  if (decoded(reply::count(mailbox(), reply), messages::kScilab5InvalidReply)) *count = reply;
}

void feed_equilibrium(int feed, EquilibriumOut out) {
  // No composition is sent, so only usable and the reply's own decoding check anything.
  if (usable(kFeedEquilibrium) && exchange(request::feed_equilibrium(mailbox(), feed))) hand_equilibrium(out);
}

void equilibrium(RealSpan composition, Specification first, Specification second, EquilibriumOut out) {
  if (!usable(kEquilibrium) || !counted(composition, messages::kScilab5CountFractions)) return;
  if (exchange(request::equilibrium(mailbox(), composition, first, second))) hand_equilibrium(out);
}

void equilibrium_property(const char* property, RealSpan composition, Specification first, Specification second,
                          double* value) {
  if (!usable(kEquilibriumProperty) || !counted(composition, messages::kScilab5CountFractions)) return;
  if (!exchange(request::equilibrium_property(mailbox(), property, composition, first, second))) return;
  double reply = 0;
  if (decoded(reply::real(mailbox(), reply), messages::kScilab5InvalidReply)) *value = reply;
}

#if QM_SCILAB5_ENTRIES >= 20  // qmLogMessage
void log_message(const char* text) {
  // The same log operation, with the bound chosen for the Scilab 5 gateway.
  if (usable(kLogMessage)) exchange(request::log_message(mailbox(), text, LogBound::scilab5));
}
#endif

}  // namespace qm::gateway5
