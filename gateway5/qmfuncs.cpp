// The interface routine that Scilab 5 calls with the position of the called name (com_.fin), and
// one entry per name, in the order of the names that the loader hands to addinter.
#include <new>

#include "channel/channel.h"
#include "gateway5/entry.h"
#include "gateway5/operations.h"
#include "gateway5/scilab5.h"
#include "gateway5/state.h"
#include "messages.h"

namespace qm::gateway5 {

namespace {

int one = 1;

// Each entry's name (the one that Scilab's messages show) and argument counts, from functions.table,
// by the name of its body; only the entries that the build has (QM_SCILAB5_ENTRIES).
namespace signature {
#define QM_SCILAB5_ENTRY(body, name, inputs, max_outputs) constexpr Signature body{name, inputs, max_outputs};
#include "gateway5_entries.inc"
#undef QM_SCILAB5_ENTRY
}  // namespace signature

TextOut text_out(Holder chars, Holder length) { return {chars.chars(), length.i32()}; }

Specification specification(const Text& name, const Real& value) { return {name.chars, value.value()}; }

// The holders of a real matrix result: its dimensions and its values' address.
struct MatrixHolders {
  Holder rows, cols, data;

  explicit MatrixHolders(Entry& e) : rows(e.holder()), cols(e.holder()), data(e.holder()) {}

  MatrixOut out() const { return {rows.i32(), cols.i32(), data.address()}; }
  Result result() const { return Result::reals(rows.i32(), cols.i32(), data); }
};

int qm_set_num_comps() {
  Entry e(signature::qm_set_num_comps);
  Integer count;
  if (!e.read(count).convert()) return 0;
  set_num_comps(count.value());
  e.give_nothing();
  return 0;
}

int get_feed_prop() {
  Entry e(signature::get_feed_prop);
  Integer feed;
  Text property;
  if (!e.read(feed).read(property).convert()) return 0;
  MatrixHolders values(e);
  if (!e.ok()) return 0;
  feed_property(feed.value(), property.chars, values.out());
  if (Entry::raised()) return 0;
  e.give({values.result()});
  return 0;
}

int set_product() {
  Entry e(signature::set_product);
  Integer product;
  Real value, value1, value2;
  Vector composition;
  Text name1, name2;
  if (!e.read(product).read(value).read(composition).read(name1).read(value1).read(name2).read(value2).convert())
    return 0;
  gateway5::set_product(product.value(), value.value(), composition.span(), specification(name1, value1),
                        specification(name2, value2));
  if (Entry::raised()) return 0;
  e.give_nothing();
  return 0;
}

// qmReport and qmLogMessage: one text in, nothing out.
template <void (*operation)(const char*)>
int text_in(const Signature& s) {
  Entry e(s);
  Text text;
  if (!e.read(text).convert()) return 0;
  operation(text.chars);
  if (Entry::raised()) return 0;
  e.give_nothing();
  return 0;
}

int qm_report() { return text_in<report>(signature::qm_report); }

int qm_get_parameter() {
  Entry e(signature::qm_get_parameter);
  Text name;
  if (!e.read(name).convert()) return 0;
  Holder type = e.holder(), integer = e.holder(), real = e.holder(), chars = e.pointer_holder(),
         length = e.holder();
  if (!e.ok()) return 0;
  get_parameter(name.chars, type.i32(), integer.i32(), real.real(), text_out(chars, length));
  if (Entry::raised()) return 0;
  e.give({Result::int_as_real(type), Result::int_as_real(integer), Result::real(real),
          Result::text(length.i32(), chars)});
  return 0;
}

int qm_set_parameter() {
  Entry e(signature::qm_set_parameter);
  Text name, text;
  Integer type, integer;
  Real real;
  if (!e.read(name).read(type).read(integer).read(real).read(text).convert()) return 0;
  set_parameter(name.chars, type.value(), integer.value(), real.value(), text.chars);
  if (Entry::raised()) return 0;
  e.give_nothing();
  return 0;
}

// qmGetNextString and getUnitOperationName: no arguments, a text out.
template <void (*operation)(TextOut)>
int text_of(const Signature& s) {
  Entry e(s);
  if (!e.convert()) return 0;
  Holder chars = e.pointer_holder(), length = e.holder();
  if (!e.ok()) return 0;
  operation(text_out(chars, length));
  if (Entry::raised()) return 0;
  e.give({Result::text(length.i32(), chars)});
  return 0;
}

int qm_get_next_string() { return text_of<next_string>(signature::qm_get_next_string); }

int qm_get_comp_constant() {
  Entry e(signature::qm_get_comp_constant);
  Text name;
  if (!e.read(name).convert()) return 0;
  Holder kind = e.holder(), row_length = e.holder(), numbers = e.holder(), strings = e.holder();
  if (!e.ok()) return 0;
  compound_constant(name.chars, kind.i32(), row_length.i32(), numbers.address(), strings.i32());
  if (Entry::raised()) return 0;
  e.give({Result::int_as_real(kind), Result::reals(&one, row_length.i32(), numbers), Result::int_as_real(strings)});
  return 0;
}

// getTDependentProperty and getPDependentProperty: a property and one state value.
template <void (*operation)(const char*, double, MatrixOut)>
int state_property(const Signature& s) {
  Entry e(s);
  Text property;
  Real state;
  if (!e.read(property).read(state).convert()) return 0;
  MatrixHolders values(e);
  if (!e.ok()) return 0;
  operation(property.chars, state.value(), values.out());
  if (Entry::raised()) return 0;
  e.give({values.result()});
  return 0;
}

int get_t_dependent_property() { return state_property<t_dependent_property>(signature::get_t_dependent_property); }
int get_p_dependent_property() { return state_property<p_dependent_property>(signature::get_p_dependent_property); }

int get_single_phase_property() {
  Entry e(signature::get_single_phase_property);
  Text property, phase;
  Real a, b;
  Vector composition;
  if (!e.read(property).read(phase).read(a).read(b).read(composition).convert()) return 0;
  MatrixHolders values(e);
  if (!e.ok()) return 0;
  single_phase_property(property.chars, phase.chars, a.value(), b.value(), composition.span(), values.out());
  if (Entry::raised()) return 0;
  e.give({values.result()});
  return 0;
}

int get_two_phase_property() {
  Entry e(signature::get_two_phase_property);
  Text property, phase1, phase2;
  Real a, b;
  Vector composition1, composition2;
  if (!e.read(property).read(phase1).read(phase2).read(a).read(b).read(composition1).read(composition2).convert())
    return 0;
  MatrixHolders first(e);
  MatrixHolders second(e);
  if (!e.ok()) return 0;
  two_phase_property(property.chars, phase1.chars, phase2.chars, a.value(), b.value(), composition1.span(),
                     composition2.span(), first.out(), second.out());
  if (Entry::raised()) return 0;
  // A second result asked of a one-block reply would be made from nothing.
  if (com_.lhs == 2 && *second.rows.i32() < 0) {
    raise(messages::kScilab5OneResultOnly);
    return 0;
  }
  e.give({first.result(), second.result()});
  return 0;
}

// getPropertyUnitOfMeasure: a property name in, a text out.
int get_property_unit_of_measure() {
  Entry e(signature::get_property_unit_of_measure);
  Text property;
  if (!e.read(property).convert()) return 0;
  Holder chars = e.pointer_holder(), length = e.holder();
  if (!e.ok()) return 0;
  unit_of_measure(property.chars, text_out(chars, length));
  if (Entry::raised()) return 0;
  e.give({Result::text(length.i32(), chars)});
  return 0;
}

int get_unit_operation_name() { return text_of<unit_operation_name>(signature::get_unit_operation_name); }

// getNumberOfFeeds and getNumberOfProducts: no arguments, a count as a real.
template <void (*operation)(int*)>
int count_of(const Signature& s) {
  Entry e(s);
  if (!e.convert()) return 0;
  Holder count = e.holder();
  if (!e.ok()) return 0;
  operation(count.i32());
  if (Entry::raised()) return 0;
  e.give({Result::int_as_real(count)});
  return 0;
}

int get_number_of_feeds() { return count_of<number_of_feeds>(signature::get_number_of_feeds); }
int get_number_of_products() { return count_of<number_of_products>(signature::get_number_of_products); }

// The holders and results shared by qmFeedEquilibrium and qmEquilibrium.
struct EquilibriumHolders {
  Holder phases, compounds, numbers, values, compositions, first, second;

  explicit EquilibriumHolders(Entry& e)
      : phases(e.holder()), compounds(e.holder()), numbers(e.holder()), values(e.holder()),
        compositions(e.holder()), first(e.holder()), second(e.holder()) {}

  EquilibriumOut out() const {
    return {phases.i32(), compounds.i32(), numbers.address(), values.address(), compositions.address(),
            first.real(), second.real()};
  }
  void give(Entry& e) const {
    e.give({Result::ints_as_reals(phases.i32(), numbers), Result::reals(phases.i32(), &one, values),
            Result::reals(phases.i32(), compounds.i32(), compositions), Result::real(first), Result::real(second)});
  }
};

int qm_feed_equilibrium() {
  Entry e(signature::qm_feed_equilibrium);
  Integer feed;
  if (!e.read(feed).convert()) return 0;
  EquilibriumHolders holders(e);
  if (!e.ok()) return 0;
  feed_equilibrium(feed.value(), holders.out());
  if (Entry::raised()) return 0;
  holders.give(e);
  return 0;
}

int qm_equilibrium() {
  Entry e(signature::qm_equilibrium);
  Vector composition;
  Text name1, name2;
  Real value1, value2;
  if (!e.read(composition).read(name1).read(value1).read(name2).read(value2).convert()) return 0;
  EquilibriumHolders holders(e);
  if (!e.ok()) return 0;
  equilibrium(composition.span(), specification(name1, value1), specification(name2, value2), holders.out());
  if (Entry::raised()) return 0;
  holders.give(e);
  return 0;
}

int get_equilibrium_property() {
  Entry e(signature::get_equilibrium_property);
  Text property, name1, name2;
  Vector composition;
  Real value1, value2;
  if (!e.read(property).read(composition).read(name1).read(value1).read(name2).read(value2).convert()) return 0;
  Holder value = e.holder();
  if (!e.ok()) return 0;
  equilibrium_property(property.chars, composition.span(), specification(name1, value1),
                       specification(name2, value2), value.real());
  if (Entry::raised()) return 0;
  e.give({Result::real(value)});
  return 0;
}

#if QM_SCILAB5_ENTRIES >= 20  // qmLogMessage
int qm_log_message() { return text_in<log_message>(signature::qm_log_message); }
#endif

// In interface order: the position of each entry is the position of its name in the loader's list.
int (*const kTable[])() = {
#define QM_SCILAB5_ENTRY(body, name, inputs, max_outputs) body,
#include "gateway5_entries.inc"
#undef QM_SCILAB5_ENTRY
};

// cerro reads its text as a printf format: a text handed to it without raise's doubling of '%'
// must have none.
constexpr bool plain(const char* text) {
  for (; *text; ++text)
    if (*text == '%') return false;
  return true;
}
static_assert(plain(messages::kScilab5OutOfMemory) && plain(messages::kScilab5UnexpectedFailure));

}  // namespace

}  // namespace qm::gateway5

// Nothing may be thrown into Scilab's own frames, which ends Scilab: a failure of the standard
// library in the text or error paths (a text growing its buffer) becomes a Scilab error. The texts
// are fixed, as building one could fail again; cerro only reads them.
extern "C" QM_SCILAB5_EXPORT int QM_SCILAB5_CALL qmfuncs_() {
  using qm::gateway5::kTable;
  namespace messages = qm::messages;
  if (com_.rhs < 0) com_.rhs = 0;
  int index = com_.fin;
  try {
    if (index >= 1 && index <= static_cast<int>(sizeof kTable / sizeof kTable[0])) kTable[index - 1]();
  } catch (const std::bad_alloc&) {
    cerro(const_cast<char*>(messages::kScilab5OutOfMemory));
  } catch (...) {
    cerro(const_cast<char*>(messages::kScilab5UnexpectedFailure));
  }
  qm::withdraw(qm::channel());  // a request that the call wrote and did not send
  return 0;
}
