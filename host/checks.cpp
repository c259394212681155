#include "host/checks.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

#include "host/kinds.h"

namespace qm::host {

namespace {

// Bytes a script's text does not hold: control characters other than tab and line ends, and
// bytes that are not UTF-8 (a number's bytes almost never are).
bool not_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return true;
    if (c < 0x80) continue;
    std::size_t follow = c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : 0;
    if (follow == 0 || i + follow >= text.size()) return true;
    for (std::size_t k = 1; k <= follow; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return true;
    i += follow;
  }
  return false;
}

// A real that no calculation gives: eight bytes of characters and zero bytes (a text's) whose
// number lies beyond any physical scale ("pressure" read as a real is 4.78719e+180, "density"
// with its zero byte 1.2e-306).
bool text_as_number(double x) {
  unsigned char bytes[8];
  std::memcpy(bytes, &x, 8);
  bool zero_only = true;
  for (unsigned char c : bytes) {
    if (c != 0 && (c < 0x20 || c > 0x7e)) return false;
    zero_only = zero_only && c == 0;
  }
  return !zero_only && (std::fabs(x) > 1e100 || std::fabs(x) < 1e-100);
}

bool is_pressure(std::string_view name) {
  static constexpr std::string_view kPressure = "pressure";
  if (name.size() != kPressure.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPressure[i]) return false;
  return true;
}

void check_real(double x, const char* field, bool misread, Findings& out) {
  if (misread && text_as_number(x)) out.add(Finding::Kind::text_as_number, field, x);
  else if (!std::isfinite(x)) out.add(Finding::Kind::non_finite, field, x);
}

// A composition's first value to warn of; else its sum, when far from 1.
void check_composition(const Field& f, Findings& out) {
  double sum = 0;
  std::size_t before = out.count;
  for (std::size_t k = 0; k < f.reals.count; ++k) {
    double x = f.reals.at(k);
    sum += x;
    if (out.count == before) check_real(x, f.name, true, out);
  }
  if (out.count == before && f.reals.count > 0 && !(std::fabs(sum - 1) <= kCompositionSlack))
    out.add(Finding::Kind::composition_sum, f.name, sum);
}

// The reals that the request's kind wants not negative, and an equilibrium specification that is a
// pressure.
void check_signs(const Request& request, Findings& out) {
  // The decoder names each field with its layout's own name, so the field is found by that pointer
  // (no text compared).
  const RequestKind* kind = request_kind(request.code);
  for (std::size_t l = 0; kind && l < Request::kMaxFields && kind->fields[l].name; ++l) {
    const FieldLayout& layout = kind->fields[l];
    if (layout.sign == Sign::any) continue;
    for (std::size_t i = 0; i < request.count; ++i)
      if (request.fields[i].name == layout.name && request.fields[i].real < 0)
        out.add(layout.sign == Sign::amount ? Finding::Kind::negative_amount : Finding::Kind::negative_pressure,
                layout.name, request.fields[i].real);
  }
  if (!request.find(kSpecificationNames[0])) return;  // a request without equilibrium specifications
  for (int i = 0; i < 2; ++i) {
    const Field* value = request.find(kSpecificationValues[i]);
    if (is_pressure(request.text(kSpecificationNames[i])) && value->real < 0)
      out.add(Finding::Kind::negative_pressure, value->name, value->real);
  }
}

}  // namespace

bool carries_composition(const Request& request) {
  for (std::size_t i = 0; i < request.count; ++i)
    if (request.fields[i].kind == Field::Kind::reals) return true;
  return false;
}

void check_request(const Request& request, Findings& out) {
  out.count = 0;
  // Only fields from the first composition on can be read from the wrong places.
  bool misread = false;
  for (std::size_t i = 0; i < request.count; ++i) {
    const Field& f = request.fields[i];
    switch (f.kind) {
      case Field::Kind::integer: break;
      case Field::Kind::real: check_real(f.real, f.name, misread, out); break;
      case Field::Kind::text:
        if (misread && not_text(f.text)) out.add(Finding::Kind::not_text, f.name, 0);
        break;
      case Field::Kind::reals:
        misread = true;
        check_composition(f, out);
        break;
    }
  }
  check_signs(request, out);
}

std::string describe(const Finding& f) {
  std::ostringstream out;
  out.precision(10);
  out << "'" << f.field << "' ";
  switch (f.kind) {
    case Finding::Kind::not_text: out << "holds bytes that are not text"; break;
    case Finding::Kind::text_as_number: out << "holds " << f.value << ", a text's bytes read as a number"; break;
    case Finding::Kind::non_finite: out << "holds " << f.value; break;
    case Finding::Kind::negative_amount: out << "is a negative amount, " << f.value; break;
    case Finding::Kind::negative_pressure: out << "is a negative pressure, " << f.value; break;
    case Finding::Kind::composition_sum: out << "sums to " << f.value << ", not 1"; break;
  }
  return out.str();
}

}  // namespace qm::host
