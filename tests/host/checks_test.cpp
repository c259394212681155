// What the host sees of a script whose compound count is not the case's: bytes left after a request
// (the host clears behind each reply), and fields read from the wrong places; and the values it
// warns of. Requests are laid out by the library's own writers and read by the host's decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "channel/catalogue.h"
#include "host/checks.h"
#include "host/leftover.h"
#include "host/request.h"

namespace {

using qm::Mailbox;
using qm::RealSpan;
using qm::Specification;
using qm::host::Finding;
using Kind = qm::host::Finding::Kind;
using Write = std::function<bool(Mailbox, RealSpan)>;

// One mailbox served the way the serve loop does it: the library writes a request over the last
// reply, the host decodes it, looks for leftovers, replies and clears behind the reply.
class Exchanges {
 public:
  explicit Exchanges(std::int32_t n) : n_(n) {}
  Mailbox mb() { return Mailbox{bytes_.data(), bytes_.size()}; }

  // Sends a request with the script's count; whether the host saw bytes left after it.
  bool send(const Write& write, std::size_t script_n, qm::host::Request& request) {
    std::vector<double> composition(script_n, 1.0 / static_cast<double>(script_n));
    EXPECT_TRUE(write(mb(), RealSpan{composition.data(), composition.size()}));
    std::string error;
    EXPECT_TRUE(qm::host::decode_request(mb(), n_, request, error)) << error;
    return leftover_.after(mb(), request.length);
  }
  // The host's reply of `size` bytes (status 0 and a payload of non-zero bytes).
  void reply(std::size_t size, std::size_t request_end, unsigned char fill = 0x41) {
    std::int32_t status = 0;
    std::memcpy(bytes_.data(), &status, 4);
    std::memset(bytes_.data() + 4, fill, size - 4);
    leftover_.cleared(mb(), size, request_end);
    reply_end_ = size;
  }
  bool zero_after_reply() const {
    for (std::size_t i = reply_end_; i < bytes_.size(); ++i)
      if (bytes_[i]) return false;
    return true;
  }

 private:
  std::int32_t n_;
  std::vector<unsigned char> bytes_ = std::vector<unsigned char>(8192);
  qm::host::Leftover leftover_;
  std::size_t reply_end_ = 0;
};

const std::pair<const char*, Write> kCompositionRequests[] = {
    {"set product",
     [](Mailbox mb, RealSpan x) { return qm::request::set_product(mb, 1, 10, x, {"temperature", 350}, {"pressure", 1e5}); }},
    {"equilibrium", [](Mailbox mb, RealSpan x) { return qm::request::equilibrium(mb, x, {"T", 350}, {"P", 1e5}); }},
    {"equilibrium property",
     [](Mailbox mb, RealSpan x) { return qm::request::equilibrium_property(mb, "enthalpy", x, {"T", 350}, {"P", 1e5}); }},
    {"single-phase property",
     [](Mailbox mb, RealSpan x) { return qm::request::single_phase_property(mb, "density", "Liquid", 350, 1e5, x); }},
    {"two-phase property",
     [](Mailbox mb, RealSpan x) { return qm::request::two_phase_property(mb, "K", "Vapour", "Liquid", 350, 1e5, x, x); }},
};

// Where fields follow the composition, a longer one pushes them past what the host reads.
TEST(Leftover, ALongerCompositionLeavesBytesWhateverTheReplyBefore) {
  const std::int32_t n = 2;
  // The reply before: shorter than the request, longer (compared with the kept bytes), longer
  // than the bytes kept.
  for (std::size_t previous : {std::size_t{16}, std::size_t{300}, std::size_t{2000}}) {
    for (std::size_t r = 0; r < 3; ++r) {  // set product, equilibrium, equilibrium property
      const auto& [name, write] = kCompositionRequests[r];
      for (std::size_t script_n : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{6}}) {
        SCOPED_TRACE(std::string(name) + ", previous reply " + std::to_string(previous) + " bytes, script N " +
                     std::to_string(script_n));
        Exchanges ex(n);
        qm::host::Request request;
        ex.send([](Mailbox mb, RealSpan) { return qm::request::unit_operation_name(mb); }, 0, request);
        ex.reply(previous, request.length);
        EXPECT_EQ(ex.send(write, script_n, request), script_n > static_cast<std::size_t>(n));
      }
    }
  }
}

// Every request with a composition shows a count other than the case's: by leftover bytes or by
// fields read from the wrong places. A shorter count may leave only short names read as tiny
// numbers, as an underflow gives them too: then it is a warning (equilibrium: "T", "P" read as its
// second specification value), or nothing where only names follow the composition (single-phase
// property: "Liquid" read as the property, which the case then does not have).
TEST(Leftover, EveryCompositionRequestShowsAnotherCount) {
  enum Shows { sign, warning, nothing };
  const Shows one_fewer[std::size(kCompositionRequests)] = {sign, warning, sign, nothing, sign};
  for (std::size_t r = 0; r < std::size(kCompositionRequests); ++r) {
    const auto& [name, write] = kCompositionRequests[r];
    for (std::size_t script_n : {std::size_t{1}, std::size_t{3}, std::size_t{6}}) {
      SCOPED_TRACE(std::string(name) + ", script N " + std::to_string(script_n));
      Exchanges ex(2);
      qm::host::Request request;
      bool leftover = ex.send(write, script_n, request);
      qm::host::Findings found;
      qm::host::check_request(request, found);
      Shows shows = leftover ? sign : nothing;
      for (std::size_t i = 0; i < found.count; ++i) {
        if (qm::host::severity(found.items[i].kind) == qm::host::Severity::count_sign) shows = sign;
        else if (shows == nothing && (found.items[i].kind == Kind::text_like_number ||
                                      found.items[i].kind == Kind::control_characters))
          shows = warning;
      }
      EXPECT_EQ(shows, script_n > 2 ? sign : one_fewer[r]);
    }
  }
}

// The other way round, a run of the right count must never look like another one: requests and
// replies of every length, one after the other, and behind the last reply nothing but zeros.
TEST(Leftover, RequestsOfTheRightCountNeverLeaveBytes) {
  std::mt19937 random(13);
  auto pick = [&](std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
  };
  Exchanges ex(3);
  for (int i = 0; i < 2000; ++i) {
    std::string name(pick(0, 300), 'a' + static_cast<char>(i % 26));
    std::string phase(pick(0, 20), 'L');
    Write write = [&, kind = i % 4](Mailbox mb, RealSpan x) {
      switch (kind) {
        case 0: return qm::request::set_product(mb, 1, 10, x, {name, 350}, {phase, 1e5});
        case 1: return qm::request::log_message(mb, name, qm::LogBound::scilab6);
        case 2: return qm::request::two_phase_property(mb, name, phase, phase, 1, 2, x, x);
        default: return qm::request::feed_property(mb, 1, name);
      }
    };
    qm::host::Request request;
    ASSERT_FALSE(ex.send(write, 3, request)) << "exchange " << i;
    ex.reply(pick(4, 1500), request.length, static_cast<unsigned char>(pick(1, 255)));
  }
  EXPECT_TRUE(ex.zero_after_reply());
}

struct Found {
  Kind kind;
  std::string field;
};

std::vector<Found> findings(const Write& write, std::int32_t n, std::vector<double> composition) {
  std::vector<unsigned char> bytes(4096);
  Mailbox mb{bytes.data(), bytes.size()};
  EXPECT_TRUE(write(mb, RealSpan{composition.data(), composition.size()}));
  qm::host::Request request;
  std::string error;
  EXPECT_TRUE(qm::host::decode_request(mb, n, request, error)) << error;
  qm::host::Findings out;
  qm::host::check_request(request, out);
  std::vector<Found> list;
  for (std::size_t i = 0; i < out.count; ++i) list.push_back({out.items[i].kind, out.items[i].field});
  return list;
}

Write product(double amount, Specification first, Specification second) {
  return [=](Mailbox mb, RealSpan x) { return qm::request::set_product(mb, 1, amount, x, first, second); };
}

TEST(Checks, FieldsReadFromTheWrongPlacesAndValuesToWarnOf) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* what;
    Write write;
    std::int32_t n;  // the case's
    std::vector<double> composition;  // the script's
    std::vector<Found> expected;
  } table[] = {
      {"the right count", product(10, {"pressure", 1e5}, {"enthalpy", -8e4}), 2, {0.4, 0.6}, {}},
      {"one compound fewer: a name read as a number", product(16, {"pressure", 1.8e6}, {"enthalpy", -81375}), 2, {1},
       {{Kind::composition_sum, "composition"}, {Kind::text_as_number, "second specification value"}}},
      // "T", "P" and zeros read as a number are 2.59e-317, which an underflow may give too.
      {"one fewer, short names: their bytes and zeros read as a tiny number", product(16, {"T", 350}, {"P", 1e5}), 2,
       {1}, {{Kind::composition_sum, "composition"}, {Kind::text_like_number, "second specification value"}}},
      {"two fewer", product(16, {"temperature", 350}, {"pressure", 1e5}), 3, {1},
       {{Kind::composition_sum, "composition"}, {Kind::text_as_number, "first specification value"},
        {Kind::text_as_number, "second specification value"}}},
      {"one more: a number's bytes read as a name", product(16, {"temperature", 350.123456789}, {"pressure", 101325.9876}),
       2, {0.2, 0.3, 0.5}, {{Kind::composition_sum, "composition"}, {Kind::not_text, "first specification name"}}},
      {"a composition holding NaN", product(1, {"T", 350}, {"P", 1e5}), 2, {nan, 1}, {{Kind::non_finite, "composition"}}},
      {"an infinite specification", product(1, {"T", INFINITY}, {"P", 1e5}), 2, {0.5, 0.5},
       {{Kind::non_finite, "first specification value"}}},
      {"an amount of NaN", product(nan, {"T", 350}, {"P", 1e5}), 2, {0.5, 0.5}, {{Kind::non_finite, "amount"}}},
      {"an infinite amount", product(INFINITY, {"T", 350}, {"P", 1e5}), 2, {0.5, 0.5}, {{Kind::non_finite, "amount"}}},
      {"a negative amount and pressure", product(-1, {"T", 350}, {"Pressure", -5}), 2, {0.5, 0.5},
       {{Kind::negative_amount, "amount"}, {Kind::negative_pressure, "second specification value"}}},
      {"a composition far from 1", product(1, {"T", 350}, {"P", 1e5}), 2, {0.5, 0.52},
       {{Kind::composition_sum, "composition"}}},
      {"a composition near enough to 1", product(1, {"T", 350}, {"P", 1e5}), 2, {0.5, 0.505}, {}},
      {"a negative pressure of an equilibrium",
       [](Mailbox mb, RealSpan x) { return qm::request::equilibrium(mb, x, {"pressure", -1}, {"enthalpy", -5}); }, 2,
       {0.5, 0.5}, {{Kind::negative_pressure, "first specification value"}}},
      {"a negative pressure-dependent property's pressure",
       [](Mailbox mb, RealSpan) { return qm::request::p_dependent_property(mb, "boiling point", -3); }, 2, {},
       {{Kind::negative_pressure, "pressure"}}},
      // Texts before any composition are the script's own: a log message may hold anything.
      {"a log message with control bytes",
       [](Mailbox mb, RealSpan) { return qm::request::log_message(mb, "bell\a and escape\x1b", qm::LogBound::scilab6); },
       2, {}, {}},
      // What a correct script sends is never a sign of another count.
      {"a composition holding a subnormal (an underflow's)", product(1, {"T", 350}, {"P", 1e5}), 2, {1, 3e-322}, {}},
      {"a composition holding exp(-740), bytes \"U\" and zeros", product(1, {"T", 350}, {"P", 1e5}), 2,
       {1, std::exp(-740.0)}, {}},
      {"a composition holding the smallest subnormal", product(1, {"T", 350}, {"P", 1e5}), 2,
       {std::numeric_limits<double>::denorm_min(), 1}, {}},
      {"a composition holding a tiny normal number", product(1, {"T", 350}, {"P", 1e5}), 2, {1, 2.2655465326712822e-306},
       {}},
      {"a tiny specification value: doubtful", product(1, {"x", 2.5903684e-317}, {"P", 1e5}), 2, {0.5, 0.5},
       {{Kind::text_like_number, "first specification value"}}},
      {"a phase label with a control character: doubtful",
       [](Mailbox mb, RealSpan x) { return qm::request::single_phase_property(mb, "density", "Liq\x01uid", 1, 2, x); },
       2, {0.5, 0.5}, {{Kind::control_characters, "phase label"}}},
      {"a phase label with escape and delete: doubtful",
       [](Mailbox mb, RealSpan x) {
         return qm::request::two_phase_property(mb, "K", "\x1b[1mV", "L\x7f", 1, 2, x, x);
       },
       2, {0.5, 0.5}, {{Kind::control_characters, "first phase label"}, {Kind::control_characters, "second phase label"}}},
      {"a phase label in UTF-8 with a tab", 
       [](Mailbox mb, RealSpan x) { return qm::request::single_phase_property(mb, "density", "Flüssig\tß", 1, 2, x); },
       2, {0.5, 0.5}, {}},
      {"a phase label that is not UTF-8: a number's bytes",
       [](Mailbox mb, RealSpan x) { return qm::request::single_phase_property(mb, "density", "Fl\xfcssig", 1, 2, x); },
       2, {0.5, 0.5}, {{Kind::not_text, "phase label"}}},
      {"a zero-flow product of a zero composition", product(0, {"T", 350}, {"P", 1e5}), 2, {0, 0}, {}},
      {"a flow of a zero composition", product(2, {"T", 350}, {"P", 1e5}), 2, {0, 0},
       {{Kind::composition_sum, "composition"}}},
      {"a zero flow of a composition far from 1", product(0, {"T", 350}, {"P", 1e5}), 2, {0.2, 0.2},
       {{Kind::composition_sum, "composition"}}},
      {"a zero flow of values that cancel", product(0, {"T", 350}, {"P", 1e5}), 2, {0.5, -0.5},
       {{Kind::composition_sum, "composition"}}},
      {"an equilibrium of a zero composition",
       [](Mailbox mb, RealSpan x) { return qm::request::equilibrium(mb, x, {"T", 350}, {"P", 1e5}); }, 2, {0, 0},
       {{Kind::composition_sum, "composition"}}},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    std::vector<Found> found = findings(row.write, row.n, row.composition);
    ASSERT_EQ(found.size(), row.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].kind, row.expected[i].kind) << i;
      EXPECT_EQ(found[i].field, row.expected[i].field) << i;
    }
  }
}

}  // namespace
