// Readers of Scilab arguments. Each reports its own error (Scierror 999 or Scilab's API message)
// and returns false; the caller then returns to Scilab at once. Positions are 1-based. An argument
// with more than two dimensions fails as one of the wrong size: its first page never passes for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "channel/catalogue.h"
#include "gateway6/call.h"

namespace qm::gw {

// A 1-by-1 string into the call's next free text buffer; out views it until the next call.
bool read_string(const Call& c, int pos, std::string_view& out);
// A 1-by-1 real double.
bool read_real(const Call& c, int pos, double& out);
// A 1-by-1 integer of any precision, or a 1-by-1 real rounded half up; out is left alone on failure.
bool read_integer(const Call& c, int pos, std::int32_t& out);
// The empty matrix, or a string row or column; replaces out.
bool read_string_vector(const Call& c, int pos, std::vector<std::string>& out);
// A string row or column, with setReport's messages; replaces out.
bool read_string_lines(const Call& c, int pos, std::vector<std::string>& out);

// The wording of a composition whose length is not N (the first %s is always the called name).
enum class LengthMessage {
  values,           // "invalid number of values for argument <pos>"
  mole_fraction,    // "unexpected length of mole fraction array, expected <N> element(s)"
  mole_fraction_1,  // the same for the first of two compositions
  mole_fraction_2,  // and for the second
};
// A real row or column of exactly N values; the span views Scilab's data for this call.
bool read_composition(const Call& c, int pos, LengthMessage wording, RealSpan& out);

// setParameter's value: a 1-by-1 integer (any precision, as the int32 that travels), real, text
// (read as read_string reads) or boolean, by the first of these types that it has.
bool read_parameter_value(const Call& c, int pos, ParameterValue& value);

}  // namespace qm::gw
