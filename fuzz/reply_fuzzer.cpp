// Feeds arbitrary mailbox contents and compound counts to every reply reader, and touches every
// value a reader hands out, so that a read outside the mailbox is caught by AddressSanitizer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "channel/catalogue.h"

namespace {

volatile double sink;

void touch(const qm::Reals& reals) {
  for (std::size_t i = 0; i < reals.count; ++i) sink = reals.at(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte is the compound count (negative ones included); the rest is the mailbox, in a
  // heap block of exactly its size.
  const std::int32_t n = static_cast<std::int8_t>(data[0]);
  std::vector<unsigned char> box(data + 1, data + size);
  const qm::Mailbox mb{box.data(), box.size()};

  qm::Shaped shaped;
  if (qm::reply::shaped(mb, n, shaped) == qm::Parse::ok) touch(shaped.values);
  qm::Parameter parameter;
  if (qm::reply::parameter(mb, parameter) == qm::Parse::ok)
    for (char c : parameter.text) sink = c;
  qm::Constant constant;
  if (qm::reply::constant(mb, n, constant) == qm::Parse::ok) {
    touch(constant.numbers);
    if (constant.kind != 0)
      while (constant.texts.count > 0)
        for (char c : qm::next_text(constant.texts)) sink = c;
  }
  qm::Reals reals;
  if (qm::reply::reals(mb, n, reals) == qm::Parse::ok) touch(reals);
  qm::TwoPhase two;
  if (qm::reply::two_phase(mb, n, two) == qm::Parse::ok) {
    touch(two.first);
    touch(two.second);
  }
  std::string_view text;
  if (qm::reply::text(mb, text) == qm::Parse::ok)
    for (char c : text) sink = c;
  std::int32_t count;
  if (qm::reply::count(mb, count) == qm::Parse::ok) sink = count;
  qm::Equilibrium eq;
  if (qm::reply::equilibrium(mb, n, eq) == qm::Parse::ok) {
    for (std::int32_t i = 0; i < eq.phases; ++i) sink = eq.index(i);
    touch(eq.values);
    touch(eq.compositions);
  }
  double real;
  if (qm::reply::real(mb, real) == qm::Parse::ok) sink = real;
  return 0;
}
