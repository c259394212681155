// The unit operation itself and its material streams.
#include "gateway6/functions.h"
#include "gateway6/outputs.h"
#include "gateway6/readers.h"

namespace qm::gw {

// If the request cannot be sent or its reply cannot be read as text, the call returns with no
// output. Otherwise the name becomes the single text result.
void get_unit_operation_name(const Call& c) {
  std::string_view name;
  if (!transact(c, request::unit_operation_name(mailbox())) || !parsed(c, reply::text(mailbox(), name))) return;
  Outputs(c).text(name);
}

// The caller has already written the request into the mailbox when it evaluates the argument, and
// it passes in only whether that request fitted; transact decides what to do when it did not.
static void count(const Call& c, bool fits) {
  std::int32_t n = 0;
  if (!transact(c, fits) || !parsed(c, reply::count(mailbox(), n))) return;
  Outputs(c).int32(n);
}

void get_number_of_feeds(const Call& c) { count(c, request::number_of_feeds(mailbox())); }
void get_number_of_products(const Call& c) { count(c, request::number_of_products(mailbox())); }

void get_feed_prop(const Call& c) {
  std::int32_t feed = 0;
  std::string_view property;
  // Both arguments are read before anything is sent, so a bad argument sends no request.
  if (!read_integer(c, 1, feed) || !read_string(c, 2, property)) return;
  Shaped values;
  // Only the reply tells whether the property has a value per compound.
  if (!transact(c, request::feed_property(mailbox(), feed, property)) ||
      !parsed(c, reply::shaped(mailbox(), compounds(), values)) || !compounds_known(c, per_compound(values.block)))
    return;
  Outputs out(c);
  create_block(out, values.block, values.values);
}

// The seven arguments are read in position order, and the first one that fails to read stops the
// call before anything is sent. The composition must hold exactly N values. The result of transact
// is not checked, because nothing comes after it.
void set_product(const Call& c) {
  std::int32_t product = 0;
  double value = 0;
  RealSpan composition;
  Specification first, second;
  if (!read_integer(c, 1, product) || !read_real(c, 2, value) ||
      !read_composition(c, 3, LengthMessage::values, composition) || !read_string(c, 4, first.name) ||
      !read_real(c, 5, first.value) || !read_string(c, 6, second.name) || !read_real(c, 7, second.value))
    return;
  transact(c, request::set_product(mailbox(), product, value, composition, first, second));
}

}  // namespace qm::gw
