/*
 * Turns text into numbers and numbers into text, with the decimal separator passed in by the
 * caller. Reading takes two steps, chained by Parse: ParseExtended checks the syntax and gets a
 * long double, then Store narrows it to double. Format goes the other way, rounding to at most 15
 * significant digits before it picks plain or exponent notation.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/decimal_binary.h"
#include "core/errors.h"

namespace core {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An exponent is read digit by digit until its magnitude reaches this; a digit after that
// makes the text invalid.
constexpr int kExponentStop = 500;

// The largest binary64 plus half its last unit, 2^1024 - 2^970: from here on a value rounds
// to infinity when stored.
constexpr long double kStoreOverflow = 0x1.fffffffffffff8p1023L;

constexpr int kShownDigits = 15;
constexpr int kExactDigits = 18;

}  // namespace

// An empty or multi-byte separator can't be held in one char, so both become '.'.
char SeparatorFrom(std::string_view localeSeparator) {
  return localeSeparator.size() == 1 ? localeSeparator[0] : '.';
}

long double ParseExtended(std::string_view text, char separator) {
  const size_t size = text.size();
  size_t i = 0;
  const auto skipDigits = [&] {
    const size_t begin = i;
    while (i < size && IsDigit(text[i])) ++i;
    return text.substr(begin, i - begin);
  };

  while (i < size && text[i] == ' ') ++i;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view intDigits = skipDigits();
  std::string_view fracDigits;
  bool hasSeparator = false;
  if (i < size && text[i] == separator) {
    hasSeparator = true;
    ++i;
    fracDigits = skipDigits();
  }
  // A separator alone is enough: "." passes with both digit runs empty, but "-" or "E5" throws.
  if (intDigits.empty() && !hasSeparator) throw ConvertError(text);
  int exponent = 0;
  if (i < size && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
    // The limit is tested before each digit, so 4999 is read whole (499 is still below 500), while
    // 5000 stops at 500 and its last '0' fails the end-of-text check.
    while (i < size && IsDigit(text[i]) && exponent < kExponentStop)
      exponent = exponent * 10 + (text[i++] - '0');
    if (exponentNegative) exponent = -exponent;
  }
  while (i < size && text[i] == ' ') ++i;
  if (i != size) throw ConvertError(text);

  // Joining the runs moves the point right by the fraction's length: 1.25E3 becomes 125 with
  // exponent 3 - 2 = 1.
  const detail::ExtendedResult result = detail::DecimalToExtended(
      intDigits, fracDigits, exponent - static_cast<int64_t>(fracDigits.size()));
  if (result.overflow) throw ConvertError(text);
  return negative ? -result.magnitude : result.magnitude;
}

double Store(long double value) {
  // Written as a negated less-than so that NaN, which fails the comparison, throws too.
  if (!(std::fabs(value) < kStoreOverflow)) throw EOverflow(std::string(kOverflowMessage));
  return static_cast<double>(value);
}

double Parse(std::string_view text, char separator) {
  return Store(ParseExtended(text, separator));
}

std::string Format(double value, char separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  // The exact value to 18 significant digits, ties to even: "d.ddddddddddddddddde+XX".
  char exact[40];
  const std::to_chars_result written =
      std::to_chars(exact, exact + sizeof exact, std::fabs(value), std::chars_format::scientific,
                    kExactDigits - 1);
  char digits[kShownDigits];
  digits[0] = exact[0];
  std::memcpy(digits + 1, exact + 2, kShownDigits - 1);
  const char decider = exact[1 + kShownDigits];  // the 16th digit
  // Steps over the first digit, the point, 17 more digits and the 'e'. from_chars accepts '-' but
  // not '+', hence the skip below.
  const char* exponentText = exact + 2 + (kExactDigits - 1) + 1;
  if (*exponentText == '+') ++exponentText;
  int exponent = 0;
  std::from_chars(exponentText, written.ptr, exponent);

  // Then to 15 digits by the 16th alone.
  if (decider >= '5') {
    // Trailing nines turn to zeros and the carry lands on the digit before them; if all 15 are
    // nines, the result is 1 and zeros, one power of ten higher.
    int k = kShownDigits - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k < 0) {
      digits[0] = '1';
      ++exponent;
    } else {
      ++digits[k];
    }
  }
  int count = kShownDigits;
  while (count > 1 && digits[count - 1] == '0') --count;

  // value = 0.d1d2... * 10^point
  const int point = exponent + 1;
  std::string text;
  text.reserve(24);
  if (value < 0) text += '-';
  // 1E14 has point 15 and prints in full, 1E15 has point 16 and prints as "1E15"; 0.0001 has point
  // -3 and stays plain, 0.00001 becomes "1E-5".
  if (point > kShownDigits || point < -3) {
    text += digits[0];
    if (count > 1) {
      text += separator;
      text.append(digits + 1, static_cast<size_t>(count - 1));
    }
    text += 'E';
    const int shown = point - 1;
    if (shown < 0) text += '-';
    char number[8];
    const std::to_chars_result end = std::to_chars(number, number + sizeof number, std::abs(shown));
    text.append(number, end.ptr);
  } else if (point >= 1) {
    if (count <= point) {
      text.append(digits, static_cast<size_t>(count));
      text.append(static_cast<size_t>(point - count), '0');
    } else {
      text.append(digits, static_cast<size_t>(point));
      text += separator;
      text.append(digits + point, static_cast<size_t>(count - point));
    }
  } else {
    text += '0';
    text += separator;
    // 0.05 has point -1, so one zero goes before the 5.
    text.append(static_cast<size_t>(-point), '0');
    text.append(digits, static_cast<size_t>(count));
  }
  return text;
}

}  // namespace core
