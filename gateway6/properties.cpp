// Physical properties: compound constants, temperature- and pressure-dependent properties,
// single- and two-phase properties, and units of measure.
#include "gateway6/functions.h"
#include "gateway6/outputs.h"
#include "gateway6/readers.h"

namespace qm::gw {

// Gives N reals as a 1xN row when the reply's kind is 0, and the constant's texts as a column for
// any other kind.
void get_compound_constant(const Call& c) {
  std::string_view name;
  if (!read_string(c, 1, name)) return;
  Constant constant;
  // Each step reports its own error, so a failure only returns and no output is created.
  if (!transact(c, request::compound_constant(mailbox(), name)) ||
      !parsed(c, reply::constant(mailbox(), compounds(), constant)))
    return;
  Outputs out(c);
  if (constant.kind == 0) {
    out.reals(1, compounds(), constant.numbers);
    return;
  }
  out.texts(constant.texts);
}

// Shared by the T- and P-dependent functions, which differ only in the request writer passed in;
// the reply's N reals become a 1xN row.
static void state_property(const Call& c, bool (*request)(Mailbox, std::string_view, double)) {
  std::string_view property;
  double value = 0;
  if (!read_string(c, 1, property) || !read_real(c, 2, value)) return;
  Reals values;
  if (!transact(c, request(mailbox(), property, value)) || !parsed(c, reply::reals(mailbox(), compounds(), values)))
    return;
  Outputs(c).reals(1, compounds(), values);
}

void get_t_dependent_property(const Call& c) { state_property(c, request::t_dependent_property); }
void get_p_dependent_property(const Call& c) { state_property(c, request::p_dependent_property); }

void get_single_phase_property(const Call& c) {
  std::string_view property, phase;
  double a = 0, b = 0;
  RealSpan composition;
  // The composition must hold exactly N reals, as a row or a column, or the error speaks of mole
  // fractions.
  if (!read_string(c, 1, property) || !read_string(c, 2, phase) || !read_real(c, 3, a) ||
      !read_real(c, 4, b) || !read_composition(c, 5, LengthMessage::mole_fraction, composition))
    return;
  Shaped values;
  if (!transact(c, request::single_phase_property(mailbox(), property, phase, a, b, composition)) ||
      !parsed(c, reply::shaped(mailbox(), compounds(), values)))
    return;
  Outputs out(c);
  // The reply's shape chooses the result: with N = 3, one real, a 1x3 row or a 3x3 matrix of nine
  // reals.
  create_block(out, values.block, values.values);
}

void get_two_phase_property(const Call& c) {
  std::string_view property, phase1, phase2;
  double a = 0, b = 0;
  RealSpan composition1, composition2;
  if (!read_string(c, 1, property) || !read_string(c, 2, phase1) || !read_string(c, 3, phase2) ||
      !read_real(c, 4, a) || !read_real(c, 5, b) ||
      !read_composition(c, 6, LengthMessage::mole_fraction_1, composition1) ||
      !read_composition(c, 7, LengthMessage::mole_fraction_2, composition2))
    return;
  TwoPhase values;
  if (!transact(c, request::two_phase_property(mailbox(), property, phase1, phase2, a, b, composition1,
                                               composition2)) ||
      !parsed(c, reply::two_phase(mailbox(), compounds(), values)))
    return;
  // Only the reply tells how many results there are.
  if (!outputs_accepted(c.ctx, values.blocks, values.blocks)) return;
  // This function is registered with the output range 0..0, so the entry skips the count check and
  // it is done above against the reply's block count. A script asking for two results of a
  // one-block reply gets Scilab's refusal and no result.
  Outputs out(c);
  create_block(out, values.block, values.first);  // a failure here does not hold back the second
  // Both blocks share the one shape the reply gave.
  if (values.blocks == 2) create_block(out, values.block, values.second);
}

void get_property_unit_of_measure(const Call& c) {
  std::string_view property, unit;
  if (!read_string(c, 1, property)) return;
  if (!transact(c, request::unit_of_measure(mailbox(), property)) || !parsed(c, reply::text(mailbox(), unit))) return;
  // Outputs::text copies the unit out of the mailbox before Scilab receives it.
  Outputs(c).text(unit);
}

}  // namespace qm::gw
