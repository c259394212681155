#include "gateway6/readers.h"

#include <cassert>
#include <cmath>
#include <iterator>

#include "gateway6/utf8.h"
#include "messages.h"

namespace qm::gw {

namespace {

bool address(const Call& c, int pos, int*& addr) { return !api_failed(getVarAddressFromPosition(c.ctx, pos, &addr)); }

// Scilab 6 gives the first two dimensions of an N-dimensional array as its rows and columns, and
// drops trailing dimensions of 1 itself: an argument with a third dimension has further pages.
bool flat(const Call& c, int* addr) { return !isHypermatType(c.ctx, addr); }

bool is_scalar(const Call& c, int* addr, int rows, int cols) { return rows == 1 && cols == 1 && flat(c, addr); }
bool is_vector(const Call& c, int* addr, int rows, int cols) { return (rows == 1 || cols == 1) && flat(c, addr); }

bool scalar_error(const Call& c, int pos) {
  Scierror(999, messages::kScalar, c.name, pos);
  return false;
}

// The shape and elements of a real (not complex) matrix argument, or its type error.
bool real_matrix(const Call& c, int* addr, int pos, int& rows, int& cols, double*& data) {
  int type = 0;
  if (api_failed(getVarType(c.ctx, addr, &type))) return false;
  if (type != sci_matrix) {
    Scierror(999, messages::kDataType, c.name, pos);
    return false;
  }
  if (isVarComplex(c.ctx, addr)) {
    Scierror(999, messages::kComplexReal, c.name, pos);
    return false;
  }
  return !api_failed(getMatrixOfDouble(c.ctx, addr, &rows, &cols, &data));
}

// The call's next free text buffer: each string argument of a call keeps its own for the call.
std::vector<char>& next_text_buffer(const Call& c) {
  auto& buffers = state().text;
  assert(c.texts_taken < std::size(buffers));
  return buffers[c.texts_taken++];
}

// The low 32 bits of v, taken as signed.
template <class T>
std::int32_t low_bits(T v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// The n strings of the two-dimensional string matrix at addr, copied as Scilab holds them into
// the reusable wide buffers; nothing is converted yet.
bool wide_strings(const Call& c, int* addr, std::size_t n) {
  auto& wide = state().wide;
  wide.lengths.resize(n);
  int rows = 0, cols = 0;
  if (api_failed(getMatrixOfWideString(c.ctx, addr, &rows, &cols, wide.lengths.data(), nullptr))) return false;
  std::size_t total = n;
  for (int length : wide.lengths) total += static_cast<std::size_t>(length);
  wide.area.resize(total);
  wide.texts.resize(n);
  for (std::size_t i = 0, at = 0; i < n; at += static_cast<std::size_t>(wide.lengths[i]) + 1, ++i)
    wide.texts[i] = &wide.area[at];
  return !api_failed(getMatrixOfWideString(c.ctx, addr, &rows, &cols, wide.lengths.data(), wide.texts.data()));
}

// Wide string i, just read, as UTF-8 into out; the one conversion of the string. Returns its bytes.
template <class Bytes>
std::size_t utf8(std::size_t i, Bytes& out, std::size_t terminator) {
  const auto& wide = state().wide;
  const std::size_t units = static_cast<std::size_t>(wide.lengths[i]);
  out.resize(units * kUtf8PerUnit<wchar_t> + terminator);
  const std::size_t bytes = to_utf8(wide.texts[i], units, &out[0]);
  out.resize(bytes + terminator);
  return bytes;
}

// The strings of a string row or column of n elements, in order, replacing out.
bool string_list(const Call& c, int* addr, std::size_t n, std::vector<std::string>& out) {
  if (!wide_strings(c, addr, n)) return false;
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) utf8(i, out[i], 0);
  return true;
}

// The one element of a 1-by-1 integer matrix that Scilab hands as Stored, as the int32 that travels:
// the element taken as Value (int8 comes as char, whose signedness varies), then extended by its
// signedness when narrower or cut to its low 32 bits when wider.
template <class Value, class Stored>
bool int32_element(const Call& c, int* addr, int pos, SciErr (*get)(void*, int*, int*, int*, Stored**),
                   std::int32_t& out) {
  int rows = 0, cols = 0;
  Stored* data = nullptr;
  if (api_failed(get(c.ctx, addr, &rows, &cols, &data))) return false;
  if (!is_scalar(c, addr, rows, cols)) return scalar_error(c, pos);
  out = low_bits(static_cast<Value>(data[0]));
  return true;
}

// The 1-by-1 integer matrix at addr, of any of the eight precisions, as the int32 that travels.
bool integer_matrix_value(const Call& c, int* addr, int pos, std::int32_t& out) {
  int precision = 0;
  if (api_failed(getMatrixOfIntegerPrecision(c.ctx, addr, &precision))) return false;
  switch (precision) {
    case SCI_INT8: return int32_element<signed char>(c, addr, pos, getMatrixOfInteger8, out);
    case SCI_INT16: return int32_element<short>(c, addr, pos, getMatrixOfInteger16, out);
    case SCI_INT32: return int32_element<int>(c, addr, pos, getMatrixOfInteger32, out);
    case SCI_INT64: return int32_element<long long>(c, addr, pos, getMatrixOfInteger64, out);
    case SCI_UINT8: return int32_element<unsigned char>(c, addr, pos, getMatrixOfUnsignedInteger8, out);
    case SCI_UINT16: return int32_element<unsigned short>(c, addr, pos, getMatrixOfUnsignedInteger16, out);
    case SCI_UINT32: return int32_element<unsigned int>(c, addr, pos, getMatrixOfUnsignedInteger32, out);
    case SCI_UINT64: return int32_element<unsigned long long>(c, addr, pos, getMatrixOfUnsignedInteger64, out);
    default:
      Scierror(999, messages::kUnsupportedPrecision, c.name, pos);
      return false;
  }
}

// The 1-by-1 real double at addr that stands for an integer (or a real parameter value), or its error.
bool double_scalar(const Call& c, int* addr, int pos, double& out) {
  if (isVarComplex(c.ctx, addr)) {
    Scierror(999, messages::kComplexInteger, c.name, pos);
    return false;
  }
  int rows = 0, cols = 0;
  double* data = nullptr;
  if (api_failed(getMatrixOfDouble(c.ctx, addr, &rows, &cols, &data))) return false;
  if (!is_scalar(c, addr, rows, cols)) return scalar_error(c, pos);
  out = data[0];
  return true;
}

// The string matrix at pos and its dimensions, or the type error (a format of the function's name
// and the position) that names what was expected.
// Inline: it is on every string argument's path, and GCC would otherwise call it out of line.
inline bool string_matrix(const Call& c, int pos, const char* type_error, int*& addr, int& rows, int& cols) {
  if (!address(c, pos, addr)) return false;
  if (!isStringType(c.ctx, addr)) {
    Scierror(999, type_error, c.name, pos);
    return false;
  }
  return !api_failed(getVarDimension(c.ctx, addr, &rows, &cols));
}

}  // namespace

bool read_string(const Call& c, int pos, std::string_view& out) {
  int* addr = nullptr;
  int rows = 0, cols = 0;
  if (!string_matrix(c, pos, messages::kWrongTypeString, addr, rows, cols)) return false;
  if (!is_scalar(c, addr, rows, cols)) {
    Scierror(999, messages::kExpectedString, c.name, pos);
    return false;
  }
  if (!wide_strings(c, addr, 1)) return false;
  std::vector<char>& text = next_text_buffer(c);
  const std::size_t length = utf8(0, text, 1);
  text[length] = '\0';
  out = std::string_view(text.data(), length);
  return true;
}

bool read_real(const Call& c, int pos, double& out) {
  int* addr = nullptr;
  int rows = 0, cols = 0;
  double* data = nullptr;
  if (!address(c, pos, addr) || !real_matrix(c, addr, pos, rows, cols, data)) return false;
  if (!is_scalar(c, addr, rows, cols)) return scalar_error(c, pos);
  out = data[0];
  return true;
}

bool read_integer(const Call& c, int pos, std::int32_t& out) {
  int* addr = nullptr;
  if (!address(c, pos, addr)) return false;
  if (isIntegerType(c.ctx, addr)) {
    std::int32_t value = 0;
    if (!integer_matrix_value(c, addr, pos, value)) return false;
    out = value;
    return true;
  }
  if (!isDoubleType(c.ctx, addr)) {
    Scierror(999, messages::kWrongTypeInteger, c.name, pos);
    return false;
  }
  double real = 0;
  if (!double_scalar(c, addr, pos, real)) return false;
  // Half up; a value with no int32 (NaN, infinite, out of range) is refused rather than wrapped.
  double rounded = std::floor(real + 0.5);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    Scierror(999, messages::kIntegerValue, c.name, pos);
    return false;
  }
  out = static_cast<std::int32_t>(rounded);
  return true;
}

bool read_string_vector(const Call& c, int pos, std::vector<std::string>& out) {
  int* addr = nullptr;
  if (!address(c, pos, addr)) return false;
  if (isEmptyMatrix(c.ctx, addr)) {
    out.clear();
    return true;
  }
  int rows = 0, cols = 0;
  if (isStringType(c.ctx, addr) && api_failed(getVarDimension(c.ctx, addr, &rows, &cols))) return false;
  if (!isStringType(c.ctx, addr) || !is_vector(c, addr, rows, cols)) {
    Scierror(999, messages::kWrongTypeStringVector, c.name, pos);
    return false;
  }
  return string_list(c, addr, static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), out);
}

bool read_string_lines(const Call& c, int pos, std::vector<std::string>& out) {
  int* addr = nullptr;
  int rows = 0, cols = 0;
  if (!string_matrix(c, pos, messages::kWrongTypeStringVector, addr, rows, cols)) return false;
  if (!is_vector(c, addr, rows, cols)) {
    Scierror(999, messages::kExpectedVectorString, c.name, pos);
    return false;
  }
  return string_list(c, addr, static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), out);
}

bool read_composition(const Call& c, int pos, LengthMessage wording, RealSpan& out) {
  const std::int32_t n = compounds();
  auto length_error = [&] {
    const char plural = n == 1 ? ' ' : 's';
    switch (wording) {
      case LengthMessage::values: Scierror(999, messages::kLengthValues, c.name, pos); break;
      case LengthMessage::mole_fraction: Scierror(999, messages::kLengthFraction, c.name, n, plural); break;
      case LengthMessage::mole_fraction_1: Scierror(999, messages::kLengthFraction1, c.name, n, plural); break;
      case LengthMessage::mole_fraction_2: Scierror(999, messages::kLengthFraction2, c.name, n, plural); break;
    }
    return false;
  };
  int* addr = nullptr;
  if (!address(c, pos, addr)) return false;
  if (isEmptyMatrix(c.ctx, addr)) return length_error();
  int rows = 0, cols = 0;
  double* data = nullptr;
  if (!real_matrix(c, addr, pos, rows, cols, data)) return false;
  if (!((rows == 1 && cols == n) || (rows == n && cols == 1)) || !flat(c, addr)) return length_error();
  out = RealSpan{data, static_cast<std::size_t>(n)};
  return true;
}

bool read_parameter_value(const Call& c, int pos, ParameterValue& value) {
  int* addr = nullptr;
  if (!address(c, pos, addr)) return false;
  int rows = 0, cols = 0;
  if (isIntegerType(c.ctx, addr)) {
    value.type = kInteger;
    return integer_matrix_value(c, addr, pos, value.integer);
  }
  if (isDoubleType(c.ctx, addr)) {
    value.type = kReal;
    return double_scalar(c, addr, pos, value.real);
  }
  if (isStringType(c.ctx, addr)) {
    value.type = kText;
    return read_string(c, pos, value.text);
  }
  if (isBooleanType(c.ctx, addr)) {
    int* data = nullptr;
    if (api_failed(getMatrixOfBoolean(c.ctx, addr, &rows, &cols, &data))) return false;
    if (!is_scalar(c, addr, rows, cols)) {
      Scierror(999, messages::kExpectedScalar, c.name, pos);
      return false;
    }
    value.type = kBoolean;
    value.integer = data[0];
    return true;
  }
  Scierror(999, messages::kWrongTypeValue, c.name, pos);
  return false;
}

}  // namespace qm::gw
