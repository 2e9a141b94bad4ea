// ParseExtended against independent references: the C library's correctly rounded strtold
// (in the C locale, which the test main pins) on random texts, and exact midpoints between
// neighbouring long doubles, which must round to even.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/errors.h"
#include "core/number_text.h"

namespace {

bool SameBits(long double a, long double b) {
  // Only the 80 bits of the x87 format count; the padding bytes hold garbage.
  return std::memcmp(&a, &b, 10) == 0;
}

// Expects ParseExtended(text) to equal strtold(text): the same value, or an error exactly
// where strtold overflows.
void ExpectAsStrtold(const std::string& text) {
  errno = 0;
  const long double reference = std::strtold(text.c_str(), nullptr);
  const bool referenceOverflows = std::isinf(reference);
  try {
    const long double value = core::ParseExtended(text, '.');
    EXPECT_FALSE(referenceOverflows) << text.substr(0, 80);
    EXPECT_TRUE(SameBits(value, reference))
        << text.substr(0, 80) << ": " << std::hexfloat << value << " vs " << reference;
  } catch (const core::EConvertError&) {
    EXPECT_TRUE(referenceOverflows) << text.substr(0, 80);
  }
}

std::string RandomDigits(std::mt19937_64& random, size_t count) {
  std::string digits(count, '0');
  for (char& digit : digits) digit = static_cast<char>('0' + random() % 10);
  return digits;
}

TEST(ParseReference, RandomTextsRoundAsStrtold) {
  std::mt19937_64 random(7);
  const size_t lengths[] = {1, 5, 15, 17, 19, 20, 25, 39, 40, 41, 60, 200, 1000};
  for (int i = 0; i < 60'000; ++i) {
    const size_t length = lengths[random() % std::size(lengths)];
    std::string text = (random() % 2) ? "-" : "";
    std::string digits = RandomDigits(random, length);
    const size_t point = random() % (length + 1);
    text += digits.substr(0, point) + "." + digits.substr(point);
    // Every decade of the extended range and past both ends.
    const long exponent = static_cast<long>(random() % 9900) - 4960;
    text += "e" + std::to_string(exponent);
    ExpectAsStrtold(text);
  }
}

TEST(ParseReference, ShortTextsInBinary64DecadesRoundAsStrtold) {
  // Up to 19 digits within a few hundred decades: the texts the display shows.
  std::mt19937_64 random(5);
  for (int i = 0; i < 300'000; ++i) {
    const std::string digits = RandomDigits(random, 1 + random() % 19);
    const long exponent = static_cast<long>(random() % 761) - 380;
    ExpectAsStrtold(digits + "e" + std::to_string(exponent));
  }
  // An odd integer times 5^e with exactly 65 bits, times 2^e: a tie between neighbouring
  // long doubles, which must go to the even one.
  for (int exponent = 1; exponent <= 3; ++exponent) {
    uint64_t power = 1;
    for (int k = 0; k < exponent; ++k) power *= 5;
    const uint64_t lowest = (UINT64_MAX / power + 1) | 1;  // odd * power >= 2^64
    const uint64_t odds = UINT64_MAX / power / 2 - 1;      // and < 2^65
    for (int i = 0; i < 20'000; ++i) {
      const uint64_t odd = lowest + 2 * (random() % odds);
      ExpectAsStrtold(std::to_string(odd) + "e" + std::to_string(exponent));
    }
  }
}

TEST(ParseReference, LongTextsRoundAsStrtold) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 40; ++i) {
    const std::string digits = RandomDigits(random, 10'000 + random() % 100'000);
    const size_t point = random() % 50;
    const long exponent = static_cast<long>(random() % 9900) - 4960;
    ExpectAsStrtold(digits.substr(0, point) + "." + digits.substr(point) + "e" +
                    std::to_string(exponent));
  }
}

// Adds two non-negative decimal texts of the form "digits.digits" with equally long fractions.
std::string AddDecimal(std::string a, std::string b) {
  const size_t pointA = a.find('.'), pointB = b.find('.');
  if (pointA < pointB) a.insert(0, pointB - pointA, '0');
  if (pointB < pointA) b.insert(0, pointA - pointB, '0');
  std::string sum(a.size(), '0');
  int carry = 0;
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] == '.') {
      sum[i] = '.';
      continue;
    }
    const int digit = (a[i] - '0') + (b[i] - '0') + carry;
    sum[i] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  return carry ? "1" + sum : sum;
}

std::string HalveDecimal(const std::string& text) {
  std::string half;
  int remainder = 0;
  for (char c : text) {
    if (c == '.') {
      half += '.';
      continue;
    }
    const int current = remainder * 10 + (c - '0');
    half += static_cast<char>('0' + current / 2);
    remainder = current % 2;
  }
  if (remainder) half += '5';
  return half;
}

// The text a tiny amount below a positive decimal text: its last nonzero digit one less, all
// digits after it 9, and more 9s.
std::string JustBelow(std::string text) {
  const size_t last = text.find_last_not_of("0.");
  --text[last];
  for (size_t i = last + 1; i < text.size(); ++i)
    if (text[i] != '.') text[i] = '9';
  return text + (text.find('.') == std::string::npos ? ".999" : "999");
}

std::string Exact(long double value) {
  char buffer[4000];
  std::snprintf(buffer, sizeof buffer, "%.1400Lf", value);
  return buffer;
}

TEST(ParseReference, MidpointsRoundToEven) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 300; ++i) {
    const uint64_t mantissa = random() | (uint64_t{1} << 63);
    const int exponent = static_cast<int>(random() % 2600) - 1300;
    const long double low = std::ldexp(static_cast<long double>(mantissa), exponent - 63);
    const long double high = std::nextafter(low, INFINITY);
    const std::string midpoint = HalveDecimal(AddDecimal(Exact(low), Exact(high)));
    const long double even = (mantissa % 2 == 0) ? low : high;
    SCOPED_TRACE(midpoint.substr(0, 60));
    EXPECT_TRUE(SameBits(core::ParseExtended(midpoint, '.'), even));
    EXPECT_TRUE(SameBits(core::ParseExtended(midpoint + "0000000001", '.'), high));
    EXPECT_TRUE(SameBits(core::ParseExtended(JustBelow(midpoint), '.'), low));
    ExpectAsStrtold(midpoint);
  }
}

}  // namespace
