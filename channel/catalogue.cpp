/*
 * Lays out requests into the mailbox and reads and writes reply payloads, all through Writer and
 * Reader over the mailbox's bytes. Every request goes through put, whose first pass only measures,
 * so a request that does not fit leaves the mailbox as it was, and whose draft, when there is one,
 * keeps the bytes about to be covered. Reply readers start a Reader past the 4-byte status, give
 * it no bytes for a negative N, and report malformed whenever that reader has failed at the end.
 * Text lists are checked once by the constant reader and walked later by next_text.
 */
#include "channel/catalogue.h"

#include <cstring>

#include "channel/draft.h"

namespace qm {

namespace {

// Lays out a request twice: once measuring, and only if it fits, once for real. So a request that
// does not fit leaves the mailbox untouched (the previous reply's texts stay readable). What a
// request that fits covers is kept first, for a call that ends before it sends it.
template <class Layout>
bool put(Mailbox mb, Layout layout) {
  // The measuring pass has no buffer but the same size, so its ok() tells whether the real pass
  // will fit.
  Writer measure(nullptr, mb.size);
  layout(measure);
  if (!measure.ok()) return false;
  // The kept bytes span exactly what the request will cover, measure.position() from the base, and
  // are kept before any byte is overwritten.
  if (mb.draft) mb.draft->keep(mb.base, measure.position());
  Writer writer(mb.base, mb.size);
  layout(writer);
  // layout must produce the same bytes on both passes; the lambdas below only write their captured
  // arguments, so the second pass matches the first.
  return writer.ok();
}

// Both values go before both names; set_product, equilibrium and equilibrium_property share this
// order.
void specifications(Writer& w, const Specification& first, const Specification& second) {
  w.real(first.value);
  w.real(second.value);
  w.text(first.name);
  w.text(second.name);
}

// Length of the head kept from a log message longer than its bound; "..." follows it.
constexpr std::size_t kLogCut = 2030;

// The reply's payload, after its status. A negative compound count n makes any reply malformed:
// its reader then reads nothing.
Reader payload(Mailbox mb, std::int32_t n = 0) { return Reader(mb.base, n < 0 ? 0 : mb.size, 4); }

// A failed read leaves the reader failed, and that alone marks the reply malformed, so readers
// below may ignore each read's own result.
Parse done(const Reader& r) { return r.ok() ? Parse::ok : Parse::malformed; }

}  // namespace

// Shape 0 gives a scalar, 1 or any negative shape a vector, and 2 or 5 a matrix.
Block block_of(std::int32_t shape) {
  return shape == 0 ? Block::scalar : shape >= 2 ? Block::matrix : Block::vector;
}

// For n = 3: scalar 1, vector 3, matrix 9. n is widened before squaring, so 50000 x 50000 cannot
// overflow 32 bits.
std::uint64_t block_size(Block block, std::int32_t n) {
  auto count = static_cast<std::uint64_t>(n);
  switch (block) {
    case Block::scalar: return 1;
    case Block::vector: return count;
    case Block::matrix: return count * count;
  }
  // Reached only for a Block value outside the enum.
  return 0;
}

void write_value(Writer& w, const ParameterValue& value) {
  // The type always travels first, so the other side knows which field follows.
  w.i32(value.type);
  switch (value.type) {
    case kReal: w.real(value.real); break;
    case kInteger:
    case kBoolean: w.i32(value.integer); break;
    case kText: w.text(value.text); break;
    default: break;  // the type alone travels
  }
}

const char* request_name(std::int32_t code) {
  static const char* const names[] = {
      "feed property", "set product", "report", "get parameter", "set parameter", "compound constant",
      "temperature-dependent property", "pressure-dependent property", "single-phase property",
      "two-phase property", "unit of measure", "unit-operation name", "number of feeds",
      "number of products", "feed equilibrium", "equilibrium", "equilibrium property", "log message"};
  // Ties the table to kLastCode: adding a code without its name stops the build.
  static_assert(sizeof names / sizeof names[0] == kLastCode);
  // Code 1 maps to names[0]; zero, negative codes and codes above kLastCode give "unknown".
  return code >= 1 && code <= kLastCode ? names[code - 1] : "unknown";
}

namespace request {

bool feed_property(Mailbox mb, std::int32_t feed, std::string_view property) {
  return put(mb, [&](Writer& w) {
    w.i32(kFeedProperty);
    w.i32(feed);
    w.text(property);
  });
}

bool set_product(Mailbox mb, std::int32_t product, double value, RealSpan composition, Specification first,
                 Specification second) {
  return put(mb, [&](Writer& w) {
    w.i32(kSetProduct);
    w.i32(product);
    w.real(value);
    w.reals(composition);
    specifications(w, first, second);
  });
}

bool report(Mailbox mb, std::string_view text) {
  return put(mb, [&](Writer& w) {
    w.i32(kReport);
    w.text(text);
  });
}

bool get_parameter(Mailbox mb, std::string_view name) {
  return put(mb, [&](Writer& w) {
    w.i32(kGetParameter);
    w.text(name);
  });
}

bool set_parameter(Mailbox mb, std::string_view name, const ParameterValue& value) {
  return put(mb, [&](Writer& w) {
    w.i32(kSetParameter);
    w.text(name);
    write_value(w, value);
  });
}

bool compound_constant(Mailbox mb, std::string_view name) {
  return put(mb, [&](Writer& w) {
    w.i32(kCompoundConstant);
    w.text(name);
  });
}

// Codes 7 and 8 share one layout: the code, the state value, then the property name.
static bool state_property(Mailbox mb, Code code, std::string_view property, double state) {
  return put(mb, [&](Writer& w) {
    w.i32(code);
    w.real(state);
    w.text(property);
  });
}

bool t_dependent_property(Mailbox mb, std::string_view property, double temperature) {
  return state_property(mb, kTDependentProperty, property, temperature);
}

bool p_dependent_property(Mailbox mb, std::string_view property, double pressure) {
  return state_property(mb, kPDependentProperty, property, pressure);
}

bool single_phase_property(Mailbox mb, std::string_view property, std::string_view phase, double a, double b,
                           RealSpan composition) {
  // Layout: the code, the two state values a and b, the composition, then the property and phase
  // names.
  return put(mb, [&](Writer& w) {
    w.i32(kSinglePhaseProperty);
    w.real(a);
    w.real(b);
    w.reals(composition);
    w.text(property);
    w.text(phase);
  });
}

bool two_phase_property(Mailbox mb, std::string_view property, std::string_view phase1, std::string_view phase2,
                        double a, double b, RealSpan composition1, RealSpan composition2) {
  // Both compositions go before the three names, in the order of their phases.
  return put(mb, [&](Writer& w) {
    w.i32(kTwoPhaseProperty);
    w.real(a);
    w.real(b);
    w.reals(composition1);
    w.reals(composition2);
    w.text(property);
    w.text(phase1);
    w.text(phase2);
  });
}

// Layout shared by requests whose only argument is a name or property.
static bool named(Mailbox mb, Code code, std::string_view name) {
  return put(mb, [&](Writer& w) {
    w.i32(code);
    w.text(name);
  });
}

// Layout of the requests that carry nothing but their code.
static bool bare(Mailbox mb, Code code) {
  return put(mb, [&](Writer& w) { w.i32(code); });
}

bool unit_of_measure(Mailbox mb, std::string_view property) { return named(mb, kUnitOfMeasure, property); }
bool unit_operation_name(Mailbox mb) { return bare(mb, kUnitOperationName); }
bool number_of_feeds(Mailbox mb) { return bare(mb, kNumberOfFeeds); }
bool number_of_products(Mailbox mb) { return bare(mb, kNumberOfProducts); }

bool feed_equilibrium(Mailbox mb, std::int32_t feed) {
  return put(mb, [&](Writer& w) {
    w.i32(kFeedEquilibrium);
    w.i32(feed);
  });
}

bool equilibrium(Mailbox mb, RealSpan composition, Specification first, Specification second) {
  return put(mb, [&](Writer& w) {
    w.i32(kEquilibrium);
    w.reals(composition);
    specifications(w, first, second);
  });
}

bool equilibrium_property(Mailbox mb, std::string_view property, RealSpan composition, Specification first,
                          Specification second) {
  return put(mb, [&](Writer& w) {
    w.i32(kEquilibriumProperty);
    w.reals(composition);
    specifications(w, first, second);
    w.text(property);
  });
}

bool log_message(Mailbox mb, std::string_view message, LogBound bound) {
  // The bound counts bytes: with scilab6 a message of 2039 goes whole, and one of 2040 goes as its
  // first 2030 characters and "...".
  bool whole = message.size() <= static_cast<std::size_t>(bound);
  return put(mb, [&](Writer& w) {
    w.i32(kLogMessage);
    if (whole) {
      w.text(message);
    } else {
      // The head is written with chars and the dots with text, so together they make the request's
      // one text.
      w.chars(message.substr(0, kLogCut));
      w.text("...");
    }
  });
}

}  // namespace request

namespace reply {

std::size_t error(Mailbox mb, std::int32_t status, std::string_view text) {
  // Needs the 4-byte status and a zero byte: for a 64-byte mailbox the text is cut to 59
  // characters.
  if (mb.size < 5) return 0;
  Writer w(mb.base, mb.size);
  w.i32(status);
  w.text(text.substr(0, mb.size - 5));
  return w.ok() ? w.position() : 0;
}

bool status(Mailbox mb, std::string& error) {
  Reader r(mb.base, mb.size, 0);
  std::int32_t status = 0;
  // A reply too short to hold a status is treated as an error as well.
  if (r.i32(status) && status == 0) return true;
  // The host's text, whole, copied at once.
  error.clear();
  // A mailbox of 4 bytes or fewer leaves room for no text, so error stays empty.
  if (mb.size <= 4) return false;
  const unsigned char* text = mb.base + 4;
  // The zero byte is sought only within the mailbox; without one, the text runs to the mailbox's
  // end.
  const void* zero = std::memchr(text, 0, mb.size - 4);
  std::size_t length = zero ? static_cast<const unsigned char*>(zero) - text : mb.size - 4;
  error.assign(reinterpret_cast<const char*>(text), length);
  return false;
}

Parse shaped(Mailbox mb, std::int32_t n, Shaped& out) {
  Reader r = payload(mb, n);
  // With a negative n the reader has no bytes, so this read fails before block_size ever sees n.
  if (!r.i32(out.shape)) return Parse::malformed;
  out.block = block_of(out.shape);
  (void)r.reals(block_size(out.block, n), out.values);
  return done(r);
}

Parse parameter(Mailbox mb, Parameter& out) {
  Reader r = payload(mb);
  // out is reset first, so fields the type does not name read as zero or empty.
  out = Parameter{};
  if (!r.i32(out.type)) return Parse::malformed;
  switch (out.type) {
    case kReal: (void)r.real(out.real); break;
    case kInteger:
    case kBoolean: (void)r.i32(out.integer); break;
    case kText: (void)r.text(out.text); break;
    // A type outside the table is unknown_code even when the rest of the payload would fit.
    default: return Parse::unknown_code;
  }
  return done(r);
}

Parse constant(Mailbox mb, std::int32_t n, Constant& out) {
  Reader r = payload(mb, n);
  out = Constant{};
  if (!r.i32(out.kind)) return Parse::malformed;
  // Kind 0 carries N reals; any other kind carries N texts.
  if (out.kind == 0) {
    (void)r.reals(static_cast<std::uint64_t>(n), out.numbers);
    return done(r);
  }
  // The loop reads each text only to check that its zero byte lies inside the mailbox, stopping at
  // the first that does not.
  const std::size_t start = r.position();
  std::string_view text;
  for (std::int32_t i = 0; i < n && r.text(text); ++i) {
  }
  if (!r.ok()) return Parse::malformed;
  // The list points into the mailbox itself and records the texts' start, their total byte span
  // and n, for next_text to walk.
  out.texts = TextList{reinterpret_cast<const char*>(mb.base + start), r.position() - start, n};
  return Parse::ok;
}

Parse reals(Mailbox mb, std::int32_t n, Reals& out) {
  Reader r = payload(mb, n);
  (void)r.reals(static_cast<std::uint64_t>(n), out);
  return done(r);
}

Parse two_phase(Mailbox mb, std::int32_t n, TwoPhase& out) {
  Reader r = payload(mb, n);
  out = TwoPhase{};
  if (!r.i32(out.order)) return Parse::malformed;
  // Orders 0 to 2 give one scalar, vector or matrix block; 3 and 4 give two vectors or two
  // matrices. For N = 3 and order 4 the payload holds 2 x 9 reals.
  switch (out.order) {
    case 0: out.blocks = 1; out.block = Block::scalar; break;
    case 1: out.blocks = 1; out.block = Block::vector; break;
    case 2: out.blocks = 1; out.block = Block::matrix; break;
    case 3: out.blocks = 2; out.block = Block::vector; break;
    case 4: out.blocks = 2; out.block = Block::matrix; break;
    default: return Parse::unknown_code;
  }
  std::uint64_t size = block_size(out.block, n);
  (void)r.reals(size, out.first);
  if (out.blocks == 2) (void)r.reals(size, out.second);
  return done(r);
}

Parse text(Mailbox mb, std::string_view& out) {
  Reader r = payload(mb);
  (void)r.text(out);
  return done(r);
}

Parse count(Mailbox mb, std::int32_t& out) {
  Reader r = payload(mb);
  (void)r.i32(out);
  return done(r);
}

Parse equilibrium(Mailbox mb, std::int32_t n, Equilibrium& out) {
  Reader r = payload(mb, n);
  out = Equilibrium{};
  // A negative phase count is malformed by itself, as it would widen to a huge count below.
  if (!r.i32(out.phases) || out.phases < 0) return Parse::malformed;
  // With k = 2 and N = 3, the count is followed by 2 int32 indices, 2 values, 6 composition reals
  // and the two scalars; indices points into the mailbox.
  auto k = static_cast<std::uint64_t>(out.phases);
  (void)r.i32s(k, out.indices);
  (void)r.reals(k, out.values);
  (void)r.reals(k * static_cast<std::uint64_t>(n), out.compositions);
  (void)r.real(out.first);
  (void)r.real(out.second);
  return done(r);
}

Parse real(Mailbox mb, double& out) {
  Reader r = payload(mb);
  (void)r.real(out);
  return done(r);
}

void write_shaped(Writer& w, std::int32_t shape, RealSpan values) {
  w.i32(shape);
  w.reals(values);
}

void write_constant(Writer& w, RealSpan numbers) {
  w.i32(0);
  w.reals(numbers);
}

void write_constant(Writer& w, std::int32_t kind, const std::vector<std::string_view>& texts) {
  // No count travels with the texts: the reader takes exactly N of them.
  w.i32(kind);
  for (std::string_view t : texts) w.text(t);
}

void write_reals(Writer& w, RealSpan values) { w.reals(values); }

void write_two_phase(Writer& w, std::int32_t order, RealSpan first, RealSpan second) {
  w.i32(order);
  w.reals(first);
  w.reals(second);
}

void write_text(Writer& w, std::string_view text) { w.text(text); }

void write_count(Writer& w, std::int32_t count) { w.i32(count); }

void write_equilibrium(Writer& w, const Phases& phases, double first, double second) {
  w.i32(static_cast<std::int32_t>(phases.count));
  for (std::size_t i = 0; i < phases.count; ++i) w.i32(phases.indices[i]);
  w.reals(RealSpan{phases.values, phases.count});
  // N comes from the composition length: 6 reals over 2 phases gives N = 3, and zero phases write
  // no compositions.
  const std::size_t n = phases.count ? phases.compositions.count / phases.count : 0;
  // Turns phase-by-phase input into column-major: for k = 2 and N = 3 the order is data[0],
  // data[3], data[1], data[4], data[2], data[5].
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < phases.count; ++i) w.real(phases.compositions.data[i * n + j]);
  w.real(first);
  w.real(second);
}

void write_real(Writer& w, double value) { w.real(value); }

}  // namespace reply

std::string_view next_text(TextList& list) {
  // An empty remaining span gives an empty text without reading memory.
  const void* zero = list.size ? std::memchr(list.first, 0, list.size) : nullptr;
  std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - list.first) : list.size;
  std::string_view text(list.first, length);
  // The zero byte is stepped over only when found; a text cut by the span's end uses all of it, so
  // every later call gives an empty text.
  std::size_t step = zero ? length + 1 : length;
  list.first += step;
  list.size -= step;
  // count falls by one on every call, whatever was found.
  --list.count;
  return text;
}

}  // namespace qm
