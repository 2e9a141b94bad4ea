#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace core {

// The arithmetic and the parse need a 64-bit significand (x87 extended precision).
static_assert(std::numeric_limits<long double>::digits == 64,
              "the calculator needs a long double with a 64-bit significand");

// The decimal separator both conversions use: the locale's separator when it is exactly one
// character, "." otherwise.
char SeparatorFrom(std::string_view localeSeparator);

// Text -> number. Checks the grammar (spaces, sign, digits, separator, exponent, spaces) and
// gives the correctly rounded value with a 64-bit significand. Throws EConvertError (message
// from ConvertError(text)) for a text that is not a number or whose value exceeds the
// extended range. Never consults the C locale.
long double ParseExtended(std::string_view text, char separator);

// Rounds an extended value to binary64 as a store into a register does; throws EOverflow
// when it does not fit. Values below the binary64 range become 0 or a subnormal.
double Store(long double value);

// ParseExtended then Store.
double Parse(std::string_view text, char separator);

// Number -> text, at most 15 significant digits (18 digits ties-to-even, then 15 by the 16th).
// With value = 0.d1d2... * 10^p: fixed for -3 <= p <= 15, scientific ("1.5E-7") otherwise;
// zero, also negative zero, is "0". At most 22 characters for a finite value; an infinity
// or NaN, which no register holds, gives "INF", "-INF" or "NAN".
std::string Format(double value, char separator);

}  // namespace core
