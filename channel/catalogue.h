// The request catalogue: one writer per request code, and one reader and one writer per reply
// layout. This is the only place that knows the byte layout of the mailbox; both gateways and
// qmhost go through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "channel/mailbox.h"

namespace qm {

enum Code : std::int32_t {
  kFeedProperty = 1,
  kSetProduct = 2,
  kReport = 3,
  kGetParameter = 4,
  kSetParameter = 5,
  kCompoundConstant = 6,
  kTDependentProperty = 7,
  kPDependentProperty = 8,
  kSinglePhaseProperty = 9,
  kTwoPhaseProperty = 10,
  kUnitOfMeasure = 11,
  kUnitOperationName = 12,
  kNumberOfFeeds = 13,
  kNumberOfProducts = 14,
  kFeedEquilibrium = 15,
  kEquilibrium = 16,
  kEquilibriumProperty = 17,
  kLogMessage = 18,
};
// Request codes run from 1 to this.
constexpr std::int32_t kLastCode = kLogMessage;

// Name of a request code for people ("feed property"), or "unknown".
const char* request_name(std::int32_t code);

// Whether a request of this code carries a per-compound block whatever the host answers: a
// composition in the request, or N values in every reply. N is the compound count that the
// script gives and that never travels, so while it is 0 such a request can only be answered
// wrongly: the gateways refuse it before anything is written. A feed property's reply carries one
// for some properties only (per_compound(Block) tells, once the reply is there).
constexpr bool per_compound(std::int32_t code) {
  constexpr std::uint32_t codes = 1u << kSetProduct | 1u << kCompoundConstant | 1u << kTDependentProperty |
                                  1u << kPDependentProperty | 1u << kSinglePhaseProperty |
                                  1u << kTwoPhaseProperty | 1u << kFeedEquilibrium | 1u << kEquilibrium |
                                  1u << kEquilibriumProperty;
  return code >= 1 && code <= kLastCode && (codes >> code & 1u) != 0;
}

// Value types shared by the get- and set-parameter requests.
enum ValueType : std::int32_t { kReal = 0, kInteger = 1, kBoolean = 2, kText = 3 };

// A parameter value in all its forms; the value type says which one travels.
struct ParameterValue {
  std::int32_t type = kReal;
  double real = 0;
  std::int32_t integer = 0;
  std::string_view text;
};

// Writes a parameter value as the set-parameter request and the get-parameter reply both carry it:
// the value type, then the field that the type names; a type outside the table travels alone.
void write_value(Writer& w, const ParameterValue& value);

// A specification: the name and value of one of the two quantities that fix an equilibrium.
struct Specification {
  std::string_view name;
  double value = 0;
};

// Longest log message sent whole: the Scilab 6 gateway sends 2039 characters, the Scilab 5 one 2040.
// A longer message goes as its first 2030 characters followed by "...".
enum class LogBound : std::size_t { scilab6 = 2039, scilab5 = 2040 };

// Each writer lays out one complete request from offset 0. A request that does not fit in the
// mailbox is refused (false) before a single byte is written. With a draft, the mailbox's bytes
// that the request covers are kept there first (std::bad_alloc, before anything is written, when
// they cannot be).
namespace request {
bool feed_property(Mailbox mb, std::int32_t feed, std::string_view property);
bool set_product(Mailbox mb, std::int32_t product, double value, RealSpan composition, Specification first,
                 Specification second);
bool report(Mailbox mb, std::string_view text);
bool get_parameter(Mailbox mb, std::string_view name);
// Sends the value field that the type names; a type outside the table sends none.
bool set_parameter(Mailbox mb, std::string_view name, const ParameterValue& value);
bool compound_constant(Mailbox mb, std::string_view name);
bool t_dependent_property(Mailbox mb, std::string_view property, double temperature);
bool p_dependent_property(Mailbox mb, std::string_view property, double pressure);
bool single_phase_property(Mailbox mb, std::string_view property, std::string_view phase, double a, double b,
                           RealSpan composition);
bool two_phase_property(Mailbox mb, std::string_view property, std::string_view phase1, std::string_view phase2,
                        double a, double b, RealSpan composition1, RealSpan composition2);
bool unit_of_measure(Mailbox mb, std::string_view property);
bool unit_operation_name(Mailbox mb);
bool number_of_feeds(Mailbox mb);
bool number_of_products(Mailbox mb);
bool feed_equilibrium(Mailbox mb, std::int32_t feed);
bool equilibrium(Mailbox mb, RealSpan composition, Specification first, Specification second);
bool equilibrium_property(Mailbox mb, std::string_view property, RealSpan composition, Specification first,
                          Specification second);
bool log_message(Mailbox mb, std::string_view message, LogBound bound);
}  // namespace request

// Reply readers, for a reply of status 0, with N the compound count. Every read stays inside the
// mailbox; a reply whose counts or texts would lead outside it, a negative phase count or a
// negative N is malformed. A code outside its table is reported apart,
// because the gateways word it differently.
enum class Parse { ok, unknown_code, malformed };

// How many reals a block of a reply holds: one, N (a row or a column, as the gateway shapes it) or
// N x N (column-major).
enum class Block { scalar, vector, matrix };

// The block a shape code stands for: 0 one real, 2 or more N x N, any other N reals.
Block block_of(std::int32_t shape);
// Whether a block is sized by N.
constexpr bool per_compound(Block block) { return block != Block::scalar; }
// How many reals a block holds for N compounds.
std::uint64_t block_size(Block block, std::int32_t n);

// Codes 1 and 9: a shape code and the values of its block.
struct Shaped {
  std::int32_t shape = 0;
  Block block = Block::scalar;
  Reals values;
};
// Code 4: the value type and the value in its form.
using Parameter = ParameterValue;
// Code 6: numbers (kind 0) or N texts one after another, each with its zero byte, checked to lie
// in the size bytes from first.
struct TextList {
  const char* first = nullptr;  // the first text
  std::size_t size = 0;
  std::int32_t count = 0;
};
struct Constant {
  std::int32_t kind = 0;
  Reals numbers;  // kind 0
  TextList texts;  // any other kind
};
// Code 10: an order code and one or two blocks of equal shape.
struct TwoPhase {
  std::int32_t order = 0;
  std::int32_t blocks = 0;  // 1 or 2
  Block block = Block::scalar;
  Reals first, second;  // second is empty with one block
};
// Codes 15 and 16.
struct Equilibrium {
  std::int32_t phases = 0;                 // k
  const unsigned char* indices = nullptr;  // k int32, read with index(i)
  Reals values;                            // k
  Reals compositions;                      // k x N, row i the composition of phase i, column-major
  double first = 0, second = 0;            // the two scalars of the equilibrium state

  std::int32_t index(std::size_t i) const {
    std::int32_t value;
    std::memcpy(&value, indices + 4 * i, 4);
    return value;
  }
};

namespace reply {
// Every reply starts with a status: 0 is success and the reply's payload follows; any other is an
// error, followed by the host's text and its zero byte.
// Writes an error reply, its text cut to fit the mailbox, and returns the bytes written; 0 when not
// even the status and the zero byte fit, and then nothing is written.
std::size_t error(Mailbox mb, std::int32_t status, std::string_view text);
// The status of the reply: true for 0; otherwise false with the host's text in error, read once
// and never past the mailbox's end (a text without its zero byte is taken up to there).
bool status(Mailbox mb, std::string& error);

Parse shaped(Mailbox mb, std::int32_t n, Shaped& out);
Parse parameter(Mailbox mb, Parameter& out);
Parse constant(Mailbox mb, std::int32_t n, Constant& out);
Parse reals(Mailbox mb, std::int32_t n, Reals& out);  // codes 7 and 8: N reals
Parse two_phase(Mailbox mb, std::int32_t n, TwoPhase& out);
Parse text(Mailbox mb, std::string_view& out);         // codes 11 and 12
Parse count(Mailbox mb, std::int32_t& out);            // codes 13 and 14
Parse equilibrium(Mailbox mb, std::int32_t n, Equilibrium& out);
Parse real(Mailbox mb, double& out);                   // code 17

// Reply writers: each lays out the payload of a status-0 reply, what follows the status, as its
// reader above reads it back (the get-parameter reply's is write_value). w says whether it fit.
void write_shaped(Writer& w, std::int32_t shape, RealSpan values);  // codes 1 and 9
void write_constant(Writer& w, RealSpan numbers);                   // code 6, value kind 0
// Code 6, any other value kind: the texts one after another, each with its zero byte.
void write_constant(Writer& w, std::int32_t kind, const std::vector<std::string_view>& texts);
void write_reals(Writer& w, RealSpan values);                       // codes 7 and 8
// Code 10: the order code, the first block and the second, which is empty for one block.
void write_two_phase(Writer& w, std::int32_t order, RealSpan first, RealSpan second);
void write_text(Writer& w, std::string_view text);                  // codes 11 and 12
void write_count(Writer& w, std::int32_t count);                    // codes 13 and 14
// Codes 15 and 16: k phases, each an index, a value and its composition of N reals; the state's
// two scalars. The reply carries the compositions column-major (compound j of every phase, then
// compound j + 1): the writer lays them out so.
struct Phases {
  std::size_t count = 0;                  // k
  const std::int32_t* indices = nullptr;  // k
  const double* values = nullptr;         // k
  RealSpan compositions;                  // k x N, phase by phase: the N reals of the first, ...
};
void write_equilibrium(Writer& w, const Phases& phases, double first, double second);
void write_real(Writer& w, double value);                           // code 17
}  // namespace reply

// Walks a text list that a reply reader has checked: each call gives the next text. The walk
// stays inside the checked bytes whatever has been written over them since: a text whose zero
// byte has gone ends with them, and any text after that is empty.
std::string_view next_text(TextList& list);

}  // namespace qm
