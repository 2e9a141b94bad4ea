#include "core/decimal_binary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core::detail {

namespace {

__extension__ typedef unsigned __int128 U128;

static_assert(std::numeric_limits<long double>::digits == 64);
static_assert(std::numeric_limits<long double>::max_exponent == 16384);

// Exponents of a long double's bits: the leading bit of the largest finite value is 2^16383,
// the last bit of the smallest subnormal 2^-16445.
constexpr int64_t kMaxTopExponent = 16383;
constexpr int64_t kMinLsbExponent = -16445;

// Bounds in powers of ten: 0.d... * 10^point with point > 4933 is at least 1e4933, beyond the
// largest long double; with point < -4951 it is below 1e-4952, under half the smallest
// subnormal (about 1.8e-4951).
constexpr int64_t kMaxPoint = 4933;
constexpr int64_t kMinPoint = -4951;

// Digits tried first: the value lies within one unit of their last place, about 1e-39 of it,
// while neighbouring long doubles are at least 5e-20 of it apart, so these digits almost
// always decide the rounding alone.
constexpr size_t kPrefixDigits = 40;

constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull,
                               10000000000000000000ull};

// 10^0 .. 10^27 are exact in a long double (5^27 < 2^64).
constexpr long double kExactPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                       1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                       1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                       1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr int64_t kMaxExactPow10 = 27;

constexpr uint64_t kPow5To27 = 7450580596923828125ull;

// The two digit runs read as one sequence of digit values.
class Digits {
 public:
  Digits(std::string_view head, std::string_view tail) : head_(head), tail_(tail) {}
  size_t Size() const { return head_.size() + tail_.size(); }
  unsigned operator[](size_t i) const {
    const char c = i < head_.size() ? head_[i] : tail_[i - head_.size()];
    return static_cast<unsigned>(c - '0');
  }
  // Index of the first nonzero digit, Size() when there is none.
  size_t FirstNonZero() const {
    const size_t inHead = head_.find_first_not_of('0');
    if (inHead != std::string_view::npos) return inHead;
    const size_t inTail = tail_.find_first_not_of('0');
    return inTail == std::string_view::npos ? Size() : head_.size() + inTail;
  }
  // Index of the last nonzero digit; only called when there is one.
  size_t LastNonZero() const {
    const size_t inTail = tail_.find_last_not_of('0');
    if (inTail != std::string_view::npos) return head_.size() + inTail;
    return head_.find_last_not_of('0');
  }
  uint64_t Chunk(size_t first, size_t count) const {  // count <= 19
    uint64_t value = 0;
    for (size_t i = first; i < first + count; ++i) value = value * 10 + (*this)[i];
    return value;
  }

 private:
  std::string_view head_;
  std::string_view tail_;
};

// A non-negative integer of any size: 64-bit limbs, least significant first, no zero limb on
// top.
class Big {
 public:
  Big() = default;
  explicit Big(uint64_t value) {
    if (value != 0) limbs_.push_back(value);
  }

  static Big FromDigits(const Digits& digits, size_t first, size_t count) {
    Big result;
    result.limbs_.reserve(count / 19 + 1);
    for (size_t done = 0; done < count;) {
      const size_t n = std::min<size_t>(19, count - done);
      result.MulSmall(kPow10[n]);
      result.AddSmall(digits.Chunk(first + done, n));
      done += n;
    }
    return result;
  }

  static Big Pow5(int64_t exponent) {
    Big result(1);
    result.MulPow5(exponent);
    return result;
  }

  // The decimal digits, most significant first ("" for zero).
  std::string ToDecimal() const {
    std::vector<uint64_t> chunks;  // 19 digits each, least significant first
    Big rest = *this;
    while (!rest.IsZero()) chunks.push_back(rest.DivideSmall(kPow10[19]));
    std::string digits;
    for (size_t i = chunks.size(); i-- > 0;) {
      char chunk[19];
      uint64_t value = chunks[i];
      for (int k = 18; k >= 0; --k, value /= 10) chunk[k] = static_cast<char>('0' + value % 10);
      digits.append(chunk, 19);
    }
    digits.erase(0, digits.find_first_not_of('0'));
    return digits;
  }

  bool IsZero() const { return limbs_.empty(); }
  const std::vector<uint64_t>& Limbs() const { return limbs_; }

  int64_t BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int64_t>(limbs_.size() * 64) - std::countl_zero(limbs_.back());
  }

  bool Bit(int64_t index) const {
    const size_t limb = static_cast<size_t>(index / 64);
    return limb < limbs_.size() && ((limbs_[limb] >> (index % 64)) & 1) != 0;
  }

  // Whether any of the bits below `count` is set.
  bool AnyBitBelow(int64_t count) const {
    const size_t whole = std::min(static_cast<size_t>(count / 64), limbs_.size());
    for (size_t i = 0; i < whole; ++i)
      if (limbs_[i] != 0) return true;
    const int partial = static_cast<int>(count % 64);
    return whole < limbs_.size() && partial != 0 &&
           (limbs_[whole] & ((uint64_t{1} << partial) - 1)) != 0;
  }

  // The 64 bits from `shift` up.
  uint64_t BitsFrom(int64_t shift) const {
    const size_t limb = static_cast<size_t>(shift / 64);
    const int offset = static_cast<int>(shift % 64);
    if (limb >= limbs_.size()) return 0;
    uint64_t bits = limbs_[limb] >> offset;
    if (offset != 0 && limb + 1 < limbs_.size()) bits |= limbs_[limb + 1] << (64 - offset);
    return bits;
  }

  void MulSmall(uint64_t factor) {
    uint64_t carry = 0;
    for (uint64_t& limb : limbs_) {
      const U128 product = static_cast<U128>(limb) * factor + carry;
      limb = static_cast<uint64_t>(product);
      carry = static_cast<uint64_t>(product >> 64);
    }
    if (carry != 0) limbs_.push_back(carry);
  }

  void AddSmall(uint64_t addend) {
    for (uint64_t& limb : limbs_) {
      limb += addend;
      if (limb >= addend) return;
      addend = 1;
    }
    if (addend != 0) limbs_.push_back(addend);
  }

  // Divides in place and gives the remainder.
  uint64_t DivideSmall(uint64_t divisor) {
    U128 remainder = 0;
    for (size_t i = limbs_.size(); i-- > 0;) {
      const U128 current = (remainder << 64) | limbs_[i];
      limbs_[i] = static_cast<uint64_t>(current / divisor);
      remainder = current % divisor;
    }
    Trim();
    return static_cast<uint64_t>(remainder);
  }

  void MulPow5(int64_t exponent) {
    limbs_.reserve(limbs_.size() + static_cast<size_t>(exponent * 7 / 300) + 2);  // log2(5)/64
    for (; exponent >= 27; exponent -= 27) MulSmall(kPow5To27);
    uint64_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 5;
    MulSmall(rest);
  }

  void ShiftLeft(int64_t bits) {
    if (limbs_.empty() || bits == 0) return;
    const size_t whole = static_cast<size_t>(bits / 64);
    const int partial = static_cast<int>(bits % 64);
    limbs_.reserve(limbs_.size() + whole + 1);
    if (partial != 0) {
      uint64_t carry = 0;
      for (uint64_t& limb : limbs_) {
        const uint64_t next = limb >> (64 - partial);
        limb = (limb << partial) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0);
  }

  // The quotient of *this / divisor, and whether the remainder is not zero (Knuth's
  // algorithm D). The divisor is not zero.
  std::pair<Big, bool> DivideBy(const Big& divisor) const {
    const std::vector<uint64_t>& v0 = divisor.limbs_;
    const size_t n = v0.size();
    if (limbs_.size() < n) return {Big(), !IsZero()};
    Big quotient;
    if (n == 1) {
      quotient.limbs_.resize(limbs_.size());
      U128 remainder = 0;
      for (size_t i = limbs_.size(); i-- > 0;) {
        const U128 current = (remainder << 64) | limbs_[i];
        quotient.limbs_[i] = static_cast<uint64_t>(current / v0[0]);
        remainder = current % v0[0];
      }
      quotient.Trim();
      return {std::move(quotient), remainder != 0};
    }
    const size_t m = limbs_.size() - n;
    const int shift = std::countl_zero(v0[n - 1]);
    const auto shifted = [shift](const std::vector<uint64_t>& from, size_t i) {
      const uint64_t low = i < from.size() ? from[i] << shift : 0;
      const uint64_t high =
          (shift != 0 && i > 0 && i - 1 < from.size()) ? from[i - 1] >> (64 - shift) : 0;
      return low | high;
    };
    std::vector<uint64_t> v(n), u(m + n + 1);
    for (size_t i = 0; i < n; ++i) v[i] = shifted(v0, i);
    for (size_t i = 0; i <= m + n; ++i) u[i] = shifted(limbs_, i);
    quotient.limbs_.assign(m + 1, 0);
    for (size_t j = m + 1; j-- > 0;) {
      const U128 top = (static_cast<U128>(u[j + n]) << 64) | u[j + n - 1];
      U128 qhat = top / v[n - 1];
      U128 rhat = top % v[n - 1];
      while ((qhat >> 64) != 0 || qhat * v[n - 2] > ((rhat << 64) | u[j + n - 2])) {
        --qhat;
        rhat += v[n - 1];
        if ((rhat >> 64) != 0) break;
      }
      uint64_t borrow = 0;
      uint64_t carry = 0;
      for (size_t i = 0; i <= n; ++i) {
        uint64_t sub = carry;
        if (i < n) {
          const U128 product = qhat * v[i] + carry;
          sub = static_cast<uint64_t>(product);
          carry = static_cast<uint64_t>(product >> 64);
        }
        const uint64_t before = u[i + j];
        const uint64_t difference = before - sub - borrow;
        borrow = (before < sub || before - sub < borrow) ? 1 : 0;
        u[i + j] = difference;
      }
      if (borrow != 0) {  // qhat was one too large: add the divisor back
        --qhat;
        uint64_t addCarry = 0;
        for (size_t i = 0; i < n; ++i) {
          const U128 sum = static_cast<U128>(u[i + j]) + v[i] + addCarry;
          u[i + j] = static_cast<uint64_t>(sum);
          addCarry = static_cast<uint64_t>(sum >> 64);
        }
        u[j + n] += addCarry;
      }
      quotient.limbs_[j] = static_cast<uint64_t>(qhat);
    }
    const bool remainder = std::any_of(u.begin(), u.begin() + static_cast<ptrdiff_t>(n),
                                       [](uint64_t limb) { return limb != 0; });
    quotient.Trim();
    return {std::move(quotient), remainder};
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<uint64_t> limbs_;
};

// A rounded long double as mantissa * 2^lsbExponent (the mantissa as the 64 bits hold it:
// below 2^63 only for subnormals), or beyond the largest one.
struct Rounded {
  uint64_t mantissa = 0;
  int64_t lsbExponent = kMinLsbExponent;
  bool overflow = false;

  bool operator==(const Rounded& other) const {
    return overflow == other.overflow &&
           (overflow || (mantissa == other.mantissa && lsbExponent == other.lsbExponent));
  }
  ExtendedResult Result() const {
    if (overflow) return {0, true};
    return {std::ldexp(static_cast<long double>(mantissa), static_cast<int>(lsbExponent)), false};
  }
};

// The nearest long double to (value + a little when `sticky`) * 2^exponent. `value` is not 0.
Rounded RoundBinary(const Big& value, int64_t exponent, bool sticky) {
  const int64_t topExponent = exponent + value.BitLength() - 1;
  if (topExponent > kMaxTopExponent) return {0, 0, true};
  Rounded rounded;
  rounded.lsbExponent = std::max(topExponent - 63, kMinLsbExponent);
  const int64_t shift = rounded.lsbExponent - exponent;
  if (shift <= 0) {
    rounded.mantissa = value.BitsFrom(0) << -shift;  // exact: the value has at most 64 bits
  } else {
    rounded.mantissa = value.BitsFrom(shift);
    const bool half = value.Bit(shift - 1);
    const bool below = sticky || value.AnyBitBelow(shift - 1);
    if (half && (below || (rounded.mantissa & 1) != 0)) {
      if (++rounded.mantissa == 0) {
        rounded.mantissa = uint64_t{1} << 63;
        ++rounded.lsbExponent;
      }
    }
  }
  if (rounded.mantissa == 0) return {};
  if (rounded.lsbExponent + 63 - std::countl_zero(rounded.mantissa) > kMaxTopExponent)
    return {0, 0, true};
  return rounded;
}

// The nearest long double to digits * 10^exponent.
Rounded RoundExact(Big digits, int64_t exponent) {
  if (exponent >= 0) {
    digits.MulPow5(exponent);
    return RoundBinary(digits, exponent, false);
  }
  const Big divisor = Big::Pow5(-exponent);
  // Scale so that the quotient has at least 66 bits: 64 kept, one to round, one spare.
  const int64_t scale = std::max<int64_t>(0, divisor.BitLength() + 66 - digits.BitLength());
  digits.ShiftLeft(scale);
  const auto [quotient, remainder] = digits.DivideBy(divisor);
  return RoundBinary(quotient, exponent - scale, remainder);
}

// The exact decimal digits of the midpoint above `low`, with midpoint = 0.d1d2... * 10^point
// and no zero at either end.
struct Decimal {
  std::string digits;
  int64_t point;
};

Decimal MidpointAbove(const Rounded& low) {
  // (2 * mantissa + 1) * 2^(lsbExponent - 1), an odd number times a power of two.
  Big odd(low.mantissa);
  odd.ShiftLeft(1);
  odd.AddSmall(1);
  const int64_t binary = low.lsbExponent - 1;
  if (binary >= 0) {
    odd.ShiftLeft(binary);
    std::string digits = odd.ToDecimal();
    const auto length = static_cast<int64_t>(digits.size());
    digits.erase(digits.find_last_not_of('0') + 1);
    return {std::move(digits), length};
  }
  odd.MulPow5(-binary);  // odd * 2^binary = odd * 5^-binary * 10^binary
  std::string digits = odd.ToDecimal();
  const auto length = static_cast<int64_t>(digits.size());
  return {std::move(digits), length + binary};
}

// Compares 0.(digits first..first+count) * 10^point with a midpoint, both without a zero at
// either end: -1, 0 or 1.
int CompareWith(const Digits& digits, size_t first, size_t count, int64_t point,
                const Decimal& midpoint) {
  if (point != midpoint.point) return point < midpoint.point ? -1 : 1;
  const size_t common = std::min(count, midpoint.digits.size());
  for (size_t i = 0; i < common; ++i) {
    const auto ours = static_cast<char>('0' + digits[first + i]);
    if (ours != midpoint.digits[i]) return ours < midpoint.digits[i] ? -1 : 1;
  }
  if (count == midpoint.digits.size()) return 0;
  return count < midpoint.digits.size() ? -1 : 1;  // the longer one has a nonzero digit more
}

// Powers of ten for texts of up to 19 digits: 5^e as a 128-bit significand T (truncated) and
// a power of two, 5^e = (T + less than 1) * 2^shift, for every e of binary64's decades.
constexpr int64_t kTablePower = 350;

struct Power5 {
  uint64_t high;
  uint64_t low;
  int64_t shift;
  bool exact;
};

const std::vector<Power5>& Powers5() {
  static const std::vector<Power5> table = [] {
    std::vector<Power5> powers(2 * kTablePower + 1);
    const auto store = [&](int64_t e, const Big& significand, int64_t shift, bool exact) {
      powers[static_cast<size_t>(e + kTablePower)] = {significand.BitsFrom(64),
                                                      significand.BitsFrom(0), shift, exact};
    };
    Big power(1);
    for (int64_t e = 0; e <= kTablePower; ++e, power.MulSmall(5)) {
      const int64_t bits = power.BitLength();
      Big significand = power;
      if (bits <= 128) {
        significand.ShiftLeft(128 - bits);
        store(e, significand, bits - 128, true);
      } else {
        // The top 128 bits: drop the rest by dividing by a power of two.
        Big divisor(1);
        divisor.ShiftLeft(bits - 128);
        store(e, significand.DivideBy(divisor).first, bits - 128, false);
      }
      if (e == 0) continue;
      // 5^-e = 2^(bits + 127) / 5^e * 2^-(bits + 127), the quotient in [2^127, 2^128).
      Big numerator(1);
      numerator.ShiftLeft(bits + 127);
      store(-e, numerator.DivideBy(power).first, -(bits + 127), false);
    }
    return powers;
  }();
  return table;
}

// whole * 10^exponent for whole < 2^64 and |exponent| <= kTablePower from a 192-bit product,
// or nothing in the rare case that the truncated power leaves the rounding open.
std::optional<long double> RoundWithTable(uint64_t whole, int64_t exponent) {
  const Power5& power = Powers5()[static_cast<size_t>(exponent + kTablePower)];
  const int leadingZeros = std::countl_zero(whole);
  const uint64_t w = whole << leadingZeros;
  // Q = w * T as three limbs q2 q1 q0.
  const U128 lowProduct = static_cast<U128>(w) * power.low;
  const U128 highProduct = static_cast<U128>(w) * power.high;
  const U128 middle = (lowProduct >> 64) + static_cast<uint64_t>(highProduct);
  const uint64_t q0 = static_cast<uint64_t>(lowProduct);
  const uint64_t q1 = static_cast<uint64_t>(middle);
  const uint64_t q2 = static_cast<uint64_t>((highProduct >> 64) + (middle >> 64));
  // Q has 192 or 191 bits; the mantissa is its top 64, the rest (below) decides the rounding.
  const bool full = (q2 >> 63) != 0;
  uint64_t mantissa;
  U128 below;  // the bits under the mantissa, aligned so that a half is 2^127
  if (full) {
    mantissa = q2;
    below = (static_cast<U128>(q1) << 64) | q0;
  } else {
    mantissa = (q2 << 1) | (q1 >> 63);
    below = ((static_cast<U128>(q1) << 64) | q0) << 1;
  }
  const U128 half = static_cast<U128>(1) << 127;
  bool up;
  if (power.exact) {
    if (below == half) {
      up = (mantissa & 1) != 0;
    } else {
      up = below > half;
    }
  } else if (below >= half) {
    up = true;  // the true product is above Q
  } else if (below + (static_cast<U128>(1) << (full ? 64 : 65)) <= half) {
    up = false;  // and below Q + w, still under the half
  } else {
    return std::nullopt;
  }
  // value = Q * 2^(exponent + shift - leadingZeros); Q's top bit is bit 191 or 190.
  int64_t lsbExponent = exponent + power.shift - leadingZeros + (full ? 128 : 127);
  if (up && ++mantissa == 0) {
    mantissa = uint64_t{1} << 63;
    ++lsbExponent;
  }
  return std::ldexp(static_cast<long double>(mantissa), static_cast<int>(lsbExponent));
}

}  // namespace

ExtendedResult DecimalToExtended(std::string_view intDigits, std::string_view fracDigits,
                                 int64_t exponent) {
  const Digits digits(intDigits, fracDigits);
  const size_t first = digits.FirstNonZero();
  if (first == digits.Size()) return {0, false};
  const size_t last = digits.LastNonZero();
  const size_t count = last - first + 1;
  // value = (digits first..last) * 10^scaled = 0.(digits first..last) * 10^point
  const int64_t scaled = exponent + static_cast<int64_t>(digits.Size() - 1 - last);
  const int64_t point = scaled + static_cast<int64_t>(count);
  if (point > kMaxPoint) return {0, true};
  if (point < kMinPoint) return {0, false};

  if (count <= 19 && scaled >= -kMaxExactPow10 && scaled <= kMaxExactPow10) {
    // Both operands are exact, so one rounding gives the nearest value.
    const auto whole = static_cast<long double>(digits.Chunk(first, count));
    const long double value =
        scaled >= 0 ? whole * kExactPow10[scaled] : whole / kExactPow10[-scaled];
    return {value, false};
  }
  if (count <= 19 && scaled >= -kTablePower && scaled <= kTablePower) {
    if (const std::optional<long double> value = RoundWithTable(digits.Chunk(first, count), scaled))
      return {*value, false};
  }
  if (count <= kPrefixDigits)
    return RoundExact(Big::FromDigits(digits, first, count), scaled).Result();

  // The value lies strictly between prefix and prefix + 1 (in units of the prefix's last
  // digit); when both round alike, so does the value.
  const int64_t prefixExponent = scaled + static_cast<int64_t>(count - kPrefixDigits);
  Big prefix = Big::FromDigits(digits, first, kPrefixDigits);
  const Rounded low = RoundExact(prefix, prefixExponent);
  prefix.AddSmall(1);
  const Rounded high = RoundExact(std::move(prefix), prefixExponent);
  if (low == high) return low.Result();

  // Otherwise the one midpoint between them decides, compared digit by digit.
  const int side = CompareWith(digits, first, count, point, MidpointAbove(low));
  const bool up = side > 0 || (side == 0 && (low.mantissa & 1) != 0);
  return (up ? high : low).Result();
}

}  // namespace core::detail
