#include "host/checks.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

#include "record/layouts.h"

namespace qm::host {

namespace {

enum class Reading : std::uint8_t { plain, doubtful, wrong };

// A text field after a composition: bytes that are not UTF-8 come from no Scilab 6 string (a
// number's bytes almost never are UTF-8); control characters other than tab and line ends are
// doubtful, as a script's label may hold them.
Reading text_reading(std::string_view text) {
  Reading found = Reading::plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) found = Reading::doubtful;
    if (c < 0x80) continue;
    std::size_t follow = c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : 0;
    if (follow == 0 || i + follow >= text.size()) return Reading::wrong;
    for (std::size_t k = 1; k <= follow; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return Reading::wrong;
    i += follow;
  }
  return found;
}

// A real field after a composition whose eight bytes are characters and zero bytes. Beyond any
// physical scale it is a text's ("pressure" read as a real is 4.78719e+180); tiny, it may be a
// short text with its zero byte ("density" is 2.27e-306, "T" and "P" 2.59e-317) but as well what
// an underflow leaves (exp(-740) is 4.2e-322, whose bytes are "U" and zeros): doubtful. In between
// it is a number.
Reading real_reading(double x) {
  unsigned char bytes[8];
  std::memcpy(bytes, &x, 8);
  bool zero_only = true;
  for (unsigned char c : bytes) {
    if (c != 0 && (c < 0x20 || c > 0x7e)) return Reading::plain;
    zero_only = zero_only && c == 0;
  }
  if (zero_only) return Reading::plain;
  if (std::fabs(x) > 1e100) return Reading::wrong;
  return std::fabs(x) < 1e-100 ? Reading::doubtful : Reading::plain;
}

bool is_pressure(std::string_view name) {
  static constexpr std::string_view kPressure = "pressure";
  if (name.size() != kPressure.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPressure[i]) return false;
  return true;
}

// A real of the request; misread: it lies after a composition's start. A tiny real among a
// composition's values is a trace amount, whatever its bytes.
void check_real(double x, const char* field, bool misread, bool in_composition, Findings& out) {
  const Reading reading = misread ? real_reading(x) : Reading::plain;
  if (reading == Reading::wrong) out.add(Finding::Kind::text_as_number, field, x);
  else if (reading == Reading::doubtful && !in_composition) out.add(Finding::Kind::text_like_number, field, x);
  else if (!std::isfinite(x)) out.add(Finding::Kind::non_finite, field, x);
}

// Whether the request's amount (setProduct's argument 2) is zero: then a composition of zeros,
// nothing of anything, is as sound as one that sums to 1.
bool zero_amount(const Request& request) {
  const record::RequestLayout* kind = request.layout;
  for (std::size_t l = 0; kind && l < Request::kMaxFields && kind->fields[l].name != FieldName::none; ++l) {
    if (kind->fields[l].sign != record::Sign::amount) continue;
    const Field* amount = request.find(kind->fields[l].name);
    return amount && amount->real == 0;
  }
  return false;
}

// A composition's first value to warn of; else its sum, when far from 1.
void check_composition(const Request& request, const Field& f, Findings& out) {
  double sum = 0;
  bool zeros = true;
  std::size_t before = out.count;
  for (std::size_t k = 0; k < f.reals.count; ++k) {
    double x = f.reals.at(k);
    sum += x;
    zeros = zeros && x == 0;
    if (out.count == before) check_real(x, field_name(f.name), true, true, out);
  }
  if (out.count == before && f.reals.count > 0 && !(std::fabs(sum - 1) <= kCompositionSlack) &&
      !(zeros && zero_amount(request)))
    out.add(Finding::Kind::composition_sum, field_name(f.name), sum);
}

// The reals that the request's kind wants not negative, and an equilibrium specification that is a
// pressure.
void check_signs(const Request& request, Findings& out) {
  const record::RequestLayout* kind = request.layout;
  for (std::size_t l = 0; kind && l < Request::kMaxFields && kind->fields[l].name != FieldName::none; ++l) {
    const record::FieldLayout& layout = kind->fields[l];
    if (layout.sign == record::Sign::any) continue;
    const Field* f = request.find(layout.name);
    if (f && f->real < 0)
      out.add(layout.sign == record::Sign::amount ? Finding::Kind::negative_amount : Finding::Kind::negative_pressure,
              field_name(layout.name), f->real);
  }
  for (int i = 0; i < 2; ++i) {
    const Field* name = request.find(kSpecificationNames[i]);
    const Field* value = request.find(kSpecificationValues[i]);
    if (name && value && is_pressure(name->text) && value->real < 0)
      out.add(Finding::Kind::negative_pressure, field_name(value->name), value->real);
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
      case Field::Kind::real: check_real(f.real, field_name(f.name), misread, false, out); break;
      case Field::Kind::text:
        switch (misread ? text_reading(f.text) : Reading::plain) {
          case Reading::plain: break;
          case Reading::doubtful: out.add(Finding::Kind::control_characters, field_name(f.name), 0); break;
          case Reading::wrong: out.add(Finding::Kind::not_text, field_name(f.name), 0); break;
        }
        break;
      case Field::Kind::reals:
        misread = true;
        check_composition(request, f, out);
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
    case Finding::Kind::control_characters:
      out << "holds control characters: the script's own, or a number's bytes read as a text";
      break;
    case Finding::Kind::text_like_number:
      out << "holds " << f.value << ": a tiny number, or a short text's bytes read as a number";
      break;
    case Finding::Kind::non_finite: out << "holds " << f.value; break;
    case Finding::Kind::negative_amount: out << "is a negative amount, " << f.value; break;
    case Finding::Kind::negative_pressure: out << "is a negative pressure, " << f.value; break;
    case Finding::Kind::composition_sum: out << "sums to " << f.value << ", not 1"; break;
  }
  return out.str();
}

}  // namespace qm::host
