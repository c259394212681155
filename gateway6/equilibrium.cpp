// Phase equilibria: of a feed, of a composition under two specifications, and one property of
// such an equilibrium.
#include "gateway6/functions.h"
#include "gateway6/outputs.h"
#include "gateway6/readers.h"

namespace qm::gw {

namespace {

// Up to five results, as many as the script asked for: the labels of the phases present, one
// value per phase, the k x N compositions, and the two scalars of the state. A reply that names a
// phase the script never labelled cannot be shown and is refused as a whole.
void create_equilibrium(const Call& c, const Equilibrium& eq) {
  const std::vector<std::string>& labels = state().phase_labels;
  std::vector<const char*>& texts = state().result_texts;
  texts.resize(static_cast<std::size_t>(eq.phases));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::int32_t index = eq.index(i);
    if (index < 1 || static_cast<std::size_t>(index) > labels.size()) return internal_error(c);
    texts[i] = labels[static_cast<std::size_t>(index) - 1].c_str();
  }
  const int k = eq.phases, wanted = outputs_wanted(c.ctx);
  Outputs out(c);
  if (!out.strings(k, 1, texts.data()) || wanted == 1) return;
  if (!out.reals(k, 1, eq.values) || wanted == 2) return;
  if (!out.reals(k, compounds(), eq.compositions) || wanted == 3) return;
  if (!out.real(eq.first) || wanted == 4) return;
  out.real(eq.second);
}

}  // namespace

void get_feed_equilibrium(const Call& c) {
  std::int32_t feed = 0;
  if (!read_integer(c, 1, feed)) return;
  Equilibrium eq;
  if (!transact(c, request::feed_equilibrium(mailbox(), feed)) ||
      !parsed(c, reply::equilibrium(mailbox(), compounds(), eq)))
    return;
  create_equilibrium(c, eq);
}

void get_equilibrium(const Call& c) {
  RealSpan composition;
  Specification first, second;
  if (!read_composition(c, 1, LengthMessage::values, composition) || !read_string(c, 2, first.name) ||
      !read_real(c, 3, first.value) || !read_string(c, 4, second.name) || !read_real(c, 5, second.value))
    return;
  Equilibrium eq;
  if (!transact(c, request::equilibrium(mailbox(), composition, first, second)) ||
      !parsed(c, reply::equilibrium(mailbox(), compounds(), eq)))
    return;
  create_equilibrium(c, eq);
}

void get_equilibrium_property(const Call& c) {
  std::string_view property;
  RealSpan composition;
  Specification first, second;
  if (!read_string(c, 1, property) || !read_composition(c, 2, LengthMessage::values, composition) ||
      !read_string(c, 3, first.name) || !read_real(c, 4, first.value) || !read_string(c, 5, second.name) ||
      !read_real(c, 6, second.value))
    return;
  double value = 0;
  if (!transact(c, request::equilibrium_property(mailbox(), property, composition, first, second)) ||
      !parsed(c, reply::real(mailbox(), value)))
    return;
  Outputs(c).real(value);
}

}  // namespace qm::gw
