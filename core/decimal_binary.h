#pragma once

#include <cstdint>
#include <string_view>

namespace core::detail {

// The exact conversion behind ParseExtended: a decimal number, given as its digit runs and a
// power of ten, to the nearest long double (64-bit significand, ties to even), subnormals
// included.
//
// The number is (intDigits followed by fracDigits, read as one integer) * 10^exponent, where
// both runs hold only '0'..'9' and may be any length. Work beyond a linear scan of the digits
// is bounded: no more digits are read than can decide the rounding.
struct ExtendedResult {
  long double magnitude;  // >= 0; 0 for values too small to round to the smallest subnormal
  bool overflow;          // the value rounds beyond the largest long double
};

ExtendedResult DecimalToExtended(std::string_view intDigits, std::string_view fracDigits,
                                 int64_t exponent);

}  // namespace core::detail
