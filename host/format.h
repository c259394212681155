// Values as qmhost prints them: JSON on one line (the record, the trace, the summary), numbers as a
// person reads them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "host/request.h"
#include "record/json.h"

namespace qm::host {

using record::dump;

// A number with the given significant digits (the stream's default is six).
inline std::string number(double value, int digits = 6) {
  std::ostringstream out;
  out.precision(digits);
  out << value;
  return out.str();
}

// "[a, b, c]".
inline std::string numbers(const std::vector<double>& values, int digits = 6) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + number(values[i], digits);
  return out + "]";
}

}  // namespace qm::host
