// Format checked against an independent long-hand computation: the exact decimal expansion of
// the binary value, rounded to 18 digits (ties to even) and then to 15 by the 16th digit,
// over more than a million random and boundary values.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/number_text.h"

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr uint64_t kChunk = 10'000'000'000'000'000'000ull;  // 10^19

std::string Chunk19(uint64_t chunk) {
  std::string digits(19, '0');
  for (int i = 18; i >= 0; --i, chunk /= 10) digits[i] = static_cast<char>('0' + chunk % 10);
  return digits;
}

// The significant digits of |value| (finite, not zero) long-hand, enough of them to round to
// 18, with value = 0.d1d2... * 10^point; `more` tells whether nonzero digits follow.
struct Expansion {
  std::string digits;
  int point = 0;
  bool more = false;
};

Expansion Expand(double value) {
  int binaryExponent;
  const double fraction = std::frexp(std::fabs(value), &binaryExponent);
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int shift = binaryExponent - 53;  // |value| = mantissa * 2^shift

  // The integer part, as limbs, then its decimal digits by repeated division.
  std::vector<uint64_t> whole;
  uint64_t fractionBits = 0;  // for shift < 0: the bits below the point, at most 53 of them
  int fractionLength = 0;
  if (shift >= 0) {
    whole.assign(static_cast<size_t>(shift / 64) + 2, 0);
    const int offset = shift % 64;
    whole[static_cast<size_t>(shift / 64)] = mantissa << offset;
    if (offset != 0) whole[static_cast<size_t>(shift / 64) + 1] = mantissa >> (64 - offset);
  } else {
    fractionLength = -shift;
    whole.push_back(fractionLength < 64 ? mantissa >> fractionLength : 0);
    fractionBits =
        fractionLength < 64 ? mantissa & ((uint64_t{1} << fractionLength) - 1) : mantissa;
  }
  std::string integerDigits;
  for (;;) {
    while (!whole.empty() && whole.back() == 0) whole.pop_back();
    if (whole.empty()) break;
    U128 remainder = 0;
    for (size_t i = whole.size(); i-- > 0;) {
      const U128 current = (remainder << 64) | whole[i];
      whole[i] = static_cast<uint64_t>(current / kChunk);
      remainder = current % kChunk;
    }
    integerDigits = Chunk19(static_cast<uint64_t>(remainder)) + integerDigits;
  }
  Expansion result;
  const size_t firstNonZero = integerDigits.find_first_not_of('0');
  if (firstNonZero != std::string::npos) {
    result.digits = integerDigits.substr(firstNonZero);
    result.point = static_cast<int>(result.digits.size());
  }

  // The fraction, fractionBits / 2^fractionLength, aligned to the top of whole limbs so that
  // each multiplication by 10^19 carries the next 19 digits out of the top limb.
  if (fractionLength > 0 && fractionBits != 0) {
    const size_t limbs = static_cast<size_t>((fractionLength + 63) / 64);
    std::vector<uint64_t> bits(limbs, 0);
    const int pad = static_cast<int>(limbs * 64) - fractionLength;  // 0..63
    bits[0] = fractionBits << pad;
    if (pad != 0 && limbs > 1) bits[1] = fractionBits >> (64 - pad);
    int zeros = 0;  // leading fraction zeros, while no digit has been seen
    while (result.digits.size() < 20) {
      uint64_t carry = 0;
      for (uint64_t& limb : bits) {
        const U128 product = static_cast<U128>(limb) * kChunk + carry;
        limb = static_cast<uint64_t>(product);
        carry = static_cast<uint64_t>(product >> 64);
      }
      const std::string chunk = Chunk19(carry);
      if (result.digits.empty()) {
        const size_t first = chunk.find_first_not_of('0');
        if (first == std::string::npos) {
          zeros += 19;
          continue;
        }
        result.point = -(zeros + static_cast<int>(first));
        result.digits = chunk.substr(first);
      } else {
        result.digits += chunk;
      }
    }
    for (uint64_t limb : bits) result.more = result.more || limb != 0;
  }
  return result;
}

// Rounds digits up by one unit in their last place; true when that carries out of the front.
bool Increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  digits.pop_back();
  return true;
}

std::string Reference(double value) {
  if (value == 0) return "0";
  Expansion e = Expand(value);
  // To 18 digits, ties to even.
  std::string digits = e.digits.substr(0, 18);
  digits.resize(18, '0');
  if (e.digits.size() > 18) {
    const char next = e.digits[18];
    const bool beyond = e.more || e.digits.find_first_not_of('0', 19) != std::string::npos;
    const bool odd = (digits[17] - '0') % 2 == 1;
    if (next > '5' || (next == '5' && (beyond || odd))) e.point += Increment(digits) ? 1 : 0;
  }
  // Then to 15 by the 16th digit alone.
  const char decider = digits[15];
  digits.resize(15);
  if (decider >= '5') e.point += Increment(digits) ? 1 : 0;
  digits.erase(digits.find_last_not_of('0') + 1);

  std::string text = value < 0 ? "-" : "";
  const int n = static_cast<int>(digits.size());
  if (e.point > 15 || e.point < -3) {
    text += digits.substr(0, 1);
    if (n > 1) text += "." + digits.substr(1);
    text += "E" + std::to_string(e.point - 1);
  } else if (e.point >= 1) {
    if (n <= e.point) {
      text += digits + std::string(static_cast<size_t>(e.point - n), '0');
    } else {
      text += digits.substr(0, static_cast<size_t>(e.point)) + "." +
              digits.substr(static_cast<size_t>(e.point));
    }
  } else {
    text += "0." + std::string(static_cast<size_t>(-e.point), '0') + digits;
  }
  return text;
}

// The values: every kind of bit pattern, decimal-looking values, exact ties at the 19th digit,
// and the neighbours of powers of ten and of the range ends.
std::vector<double> Values() {
  std::mt19937_64 random(20240601);
  std::vector<double> values;
  const auto addNeighbours = [&](double center, int count) {
    double below = center, above = center;
    for (int i = 0; i < count; ++i) {
      values.push_back(below = std::nextafter(below, -INFINITY));
      values.push_back(above = std::nextafter(above, INFINITY));
    }
    values.push_back(center);
  };
  for (int i = 0; i < 500'000; ++i) {
    const uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  std::uniform_int_distribution<int> exponents(-330, 310);
  for (int i = 0; i < 300'000; ++i) {
    // Sixteen or seventeen significant digits make the 16th-digit decision close.
    const uint64_t digits = random() % 90'000'000'000'000'000ull + 10'000'000'000'000'000ull;
    const std::string text = std::to_string(digits) + "e" + std::to_string(exponents(random));
    double value;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (std::isfinite(value)) values.push_back(i % 2 ? -value : value);
  }
  for (int i = 0; i < 100'000; ++i) {
    // I + f/16 with I of 15 digits and f odd: 19 significant digits ending in 5, a tie at 18.
    const uint64_t integer = 100'000'000'000'000ull + random() % 400'000'000'000'000ull;
    values.push_back(static_cast<double>(integer) +
                     static_cast<double>(2 * (random() % 8) + 1) / 16);
  }
  for (int power = -323; power <= 308; ++power) addNeighbours(std::pow(10.0, power), 40);
  addNeighbours(std::numeric_limits<double>::max(), 100);
  addNeighbours(std::numeric_limits<double>::min(), 100);
  for (uint64_t bits = 1; bits < 20'000; ++bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  for (int i = -20'000; i <= 20'000; ++i) values.push_back(i / 8.0);
  std::erase_if(values, [](double value) { return !std::isfinite(value); });
  return values;
}

TEST(FormatDifferential, MatchesLongHandOverAMillionValues) {
  const std::vector<double> values = Values();
  ASSERT_GE(values.size(), 1'000'000u);
  int failures = 0;
  for (double value : values) {
    const std::string expected = Reference(value);
    const std::string actual = core::Format(value, '.');
    if (actual != expected && ++failures <= 20)
      ADD_FAILURE() << std::hexfloat << value << ": " << actual << " expected " << expected;
  }
  EXPECT_EQ(failures, 0);
}

TEST(FormatDifferential, ReferenceAgreesWithTheKnownTexts) {
  EXPECT_EQ(Reference(4.367491123355145), "4.36749112335515");
  EXPECT_EQ(Reference(std::numeric_limits<double>::denorm_min()), "4.94065645841247E-324");
  EXPECT_EQ(Reference(1e15 - 0.5), "1E15");
  EXPECT_EQ(Reference(-1e-4), "-0.0001");
}

}  // namespace
