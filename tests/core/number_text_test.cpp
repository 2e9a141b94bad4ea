// Parse and Format against their tables of cases, the exponent-reading rule, the range limits,
// and the same results under a process locale whose decimal separator is ",".

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/number_text.h"

namespace {

using core::Format;
using core::Parse;

// Runs core::Parse and core::Format over two constant tables, with separate tests for cases too
// long or too special for a row. TryParse turns the two exceptions into an Outcome, so that a row
// can state either a value or a kind of error. The tables are walked twice, once as one gtest case
// per row and once in a loop under a comma locale, so a new row is covered in both places. The
// locale belongs to the whole process, so the test that changes it has to put it back.
enum class Outcome { Value, ConvertError, Overflow };

struct ParseCase {
  const char* name;
  std::string_view text;
  Outcome outcome;
  // Error rows leave this out; the tests compare it only when the outcome is Value.
  double value = 0;
};

constexpr double kMax = std::numeric_limits<double>::max();
// The smallest positive double, 2^-1074. Half of it is the border between rounding to zero and
// rounding up to it, which two rows below approach from either side.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// What Parse gives for `text`: the value, or which error.
struct ParseResult {
  Outcome outcome;
  double value;
};

// Catches just the two errors that Parse is expected to raise; another exception would leave this
// function and fail the test. The 0 returned with an error has no meaning, so look at the outcome
// before the value.
ParseResult TryParse(std::string_view text, char separator) {
  try {
    return {Outcome::Value, Parse(text, separator)};
  } catch (const core::EConvertError&) {
    return {Outcome::ConvertError, 0};
  } catch (const core::EOverflow&) {
    return {Outcome::Overflow, 0};
  }
}

// Compares bytes because == holds -0.0 and 0.0 equal, and rows such as MinusZero and FarBelowRange
// are there to show that the sign survives. It would also tell apart two NaNs with different bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The exponent rows follow from reading digit by digit. In 1e4999 the magnitude goes 4, 49, 499,
// which is still below 500, so the last 9 is accepted and 4999 is out of the extended range:
// ConvertError. In 1e5000 it is 500 after three digits, so the last 0 is invalid. With a minus
// sign the two differ: 1e-4999 is a plain 0, 1e-5000 still an error. NulByte passes its length
// because a view made from the bare literal would end before the NUL.
const ParseCase kParseCases[] = {
    {"Zero", "0", Outcome::Value, 0},
    {"LoneMinus", "-", Outcome::ConvertError},
    {"LonePlus", "+", Outcome::ConvertError},
    {"Empty", "", Outcome::ConvertError},
    {"OnlySpaces", "   ", Outcome::ConvertError},
    {"LonePoint", ".", Outcome::Value, 0},
    {"ZeroPoint", "0.", Outcome::Value, 0},
    {"MinusPoint", "-.", Outcome::Value, -0.0},
    {"MinusZero", "-0", Outcome::Value, -0.0},
    {"MinusFive", "-5", Outcome::Value, -5},
    {"TwoPoints", "1.2.3", Outcome::ConvertError},
    {"LeadingSpace", " 5", Outcome::Value, 5},
    {"TrailingSpace", "5 ", Outcome::Value, 5},
    {"SpacesAround", "   -5   ", Outcome::Value, -5},
    {"SpaceAfterSign", "- 5", Outcome::ConvertError},
    {"SpaceInside", "1 5", Outcome::ConvertError},
    {"SpaceBeforeExponent", "1 e5", Outcome::ConvertError},
    {"Tab", "\t5", Outcome::ConvertError},
    {"FullWidthSpace", "\u30005", Outcome::ConvertError},
    {"Exponent", "1e5", Outcome::Value, 1e5},
    {"ExponentSigned", "1E+5", Outcome::Value, 1e5},
    {"ExponentNegative", "1.5E-7", Outcome::Value, 1.5e-7},
    {"ExponentNoDigits", "1e", Outcome::Value, 1},
    {"ExponentSignOnly", "1e-", Outcome::Value, 1},
    {"ExponentAlone", "e5", Outcome::ConvertError},
    {"PointThenExponent", ".e5", Outcome::Value, 0},
    {"ExponentTwoSigns", "1e+-5", Outcome::ConvertError},
    {"Plus", "+5", Outcome::Value, 5},
    {"TwoSigns", "+-5", Outcome::ConvertError},
    {"Comma", "1,5", Outcome::ConvertError},
    {"LeadingZeros", "00012", Outcome::Value, 12},
    {"FullWidthDigit", "\uff11", Outcome::ConvertError},
    {"PointFive", ".5", Outcome::Value, 0.5},
    {"FivePoint", "5.", Outcome::Value, 5},
    {"NulByte", std::string_view("5\0", 2), Outcome::ConvertError},
    {"Hex", "0x10", Outcome::ConvertError},
    {"Infinity", "inf", Outcome::ConvertError},
    // Exponent digits are read until the magnitude reaches 500; a digit after that is invalid.
    {"Exponent500", "1e500", Outcome::Overflow},
    {"Exponent00500", "1e00500", Outcome::Overflow},
    {"Exponent5000", "1e5000", Outcome::ConvertError},
    {"ExponentMinus500", "1e-500", Outcome::Value, 0},
    {"ExponentMinus5000", "1e-5000", Outcome::ConvertError},
    {"Exponent4999", "1e4999", Outcome::ConvertError},
    {"ExponentMinus4999", "1e-4999", Outcome::Value, 0},
    {"ExponentManyZeros", "1e00000000000000000000005", Outcome::Value, 1e5},
    {"Exponent499", "1e499", Outcome::Overflow},
    // The extended range ends near 1.19e4932; up to there a value reads and overflows at the
    // store, beyond it the text is invalid.
    {"BelowExtendedLimit", "1.18973149535723176502e4932", Outcome::Overflow},
    {"BeyondExtendedLimit", "1.18973149535723176508e4932", Outcome::ConvertError},
    {"FractionReachingLimit", "0.1e4933", Outcome::Overflow},
    {"LargestDouble", "1.7976931348623157e308", Outcome::Value, kMax},
    {"RoundsDownToLargest", "1.7976931348623158e308", Outcome::Value, kMax},
    {"RoundsUpBeyondLargest", "1.7976931348623159e308", Outcome::Overflow},
    {"SmallestSubnormal", "4.94065645841247E-324", Outcome::Value, kTiny},
    {"BelowHalfSubnormal", "2.4703282292062327e-324", Outcome::Value, 0},
    {"AboveHalfSubnormal", "2.4703282292062328e-324", Outcome::Value, kTiny},
    {"FarBelowRange", "-1e-400", Outcome::Value, -0.0},
    {"FractionDigits", "0.333333333333333", Outcome::Value, 0.333333333333333},
    // 1 + 2^-53 + 2^-80: to 64 bits it is 1 + 2^-53, a binary64 tie that goes to the even 1.
    {"RoundedTwice",
     "1.00000000000000011102230328969626659539084168049072331996285356581211090087890625",
     Outcome::Value, 1.0},
};

// gtest names a row by its name.
void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.name; }

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesValueOrError) {
  const ParseCase& row = GetParam();
  const ParseResult result = TryParse(row.text, '.');
  // An assertion, so that a wrong outcome ends the test before a meaningless value is compared.
  ASSERT_EQ(result.outcome, row.outcome);
  if (row.outcome == Outcome::Value) {
    EXPECT_TRUE(SameBits(result.value, row.value)) << result.value << " vs " << row.value;
  }
}

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ParseTable, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                           return info.param.name;
                         });

struct FormatCase {
  const char* name;
  double value;
  const char* text;
};

const FormatCase kFormatCases[] = {
    {"Zero", 0.0, "0"},
    {"NegativeZero", -0.0, "0"},
    {"MinusFive", -5, "-5"},
    {"TwoAndAHalf", 2.5, "2.5"},
    {"PointOnePlusPointTwo", 0.1 + 0.2, "0.3"},
    {"OneThird", 1.0 / 3, "0.333333333333333"},
    {"TwoThirds", 2.0 / 3, "0.666666666666667"},
    {"HundredSevenths", 100.0 / 7, "14.2857142857143"},
    {"TenToFourteen", 1e14, "100000000000000"},
    {"FifteenNines", 1e15 - 1, "999999999999999"},
    {"TenToFifteen", 1e15, "1E15"},
    {"HalfBelowTenToFifteen", 1e15 - 0.5, "1E15"},
    {"SixteenDigits", 1.234567890123456e15, "1.23456789012346E15"},
    {"TenToMinusFour", 1e-4, "0.0001"},
    {"TenToMinusFive", 1e-5, "1E-5"},
    {"ScientificFraction", 1.2345e-5, "1.2345E-5"},
    {"OneAndAHalfE7", 1.5e-7, "1.5E-7"},
    {"TenToHundred", 1e100, "1E100"},
    {"TenToMinusHundred", 1e-100, "1E-100"},
    {"LargestDouble", kMax, "1.79769313486232E308"},
    {"SmallestSubnormal", kTiny, "4.94065645841247E-324"},
    // Its exact value is 4.36749112335514499960...: 18 digits end in ...514500, so the 16th
    // digit 5 rounds up, where one rounding to 15 digits would cut.
    {"TwoStepRounding", 4.367491123355145, "4.36749112335515"},
    {"LongestText", -1.23456789012345e-308, "-1.23456789012345E-308"},
    {"SmallFixed", 0.001234, "0.001234"},
    {"Mixed", -123.456, "-123.456"},
    {"CarryChangesForm", 9.999999999999999e-5, "0.0001"},
    {"CarryToScientific", 999999999999999.9, "1E15"},
    {"IntegerPadding", 120000000000000.0, "120000000000000"},
};

// gtest names a row by its name.
void PrintTo(const FormatCase& row, std::ostream* out) { *out << row.name; }

class FormatTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, GivesText) {
  const FormatCase& row = GetParam();
  EXPECT_EQ(Format(row.value, '.'), row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormatTable, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                           return info.param.name;
                         });

TEST(Separator, ComesFromLocaleWhenOneCharacter) {
  EXPECT_EQ(core::SeparatorFrom(","), ',');
  EXPECT_EQ(core::SeparatorFrom("."), '.');
  // Whatever is not exactly one byte falls back to the point, as the separator is a single char.
  EXPECT_EQ(core::SeparatorFrom(""), '.');
  EXPECT_EQ(core::SeparatorFrom(",,"), '.');
  EXPECT_EQ(core::SeparatorFrom("\u066b"), '.');  // one character, but two bytes
}

TEST(Separator, CommaReplacesPointInBothDirections) {
  EXPECT_EQ(TryParse("1,5", ',').value, 1.5);
  EXPECT_EQ(TryParse("-,", ',').outcome, Outcome::Value);
  // The separator replaces the point and is not added to it: with a comma set, a point is as
  // invalid as a comma is in the table above.
  EXPECT_EQ(TryParse("1.5", ',').outcome, Outcome::ConvertError);
  EXPECT_EQ(Format(2.5, ','), "2,5");
  EXPECT_EQ(Format(1.2345e-5, ','), "1,2345E-5");
}

TEST(ParseRange, StoreRoundsExtendedValues) {
  // Within the extended range a parse succeeds; only the store decides.
  EXPECT_EQ(core::ParseExtended("1e400", '.'), 1e400L);
  // The two ends differ: a value too large for a double throws, one too small quietly becomes
  // zero.
  EXPECT_THROW(core::Store(1e400L), core::EOverflow);
  EXPECT_EQ(core::Store(1e-400L), 0.0);
  EXPECT_EQ(core::ParseExtended("1e-4940", '.'), 1e-4940L);  // a long double subnormal
}

TEST(ParseRange, ConvertErrorCarriesTheText) {
  try {
    Parse("1.2.3", '.');
    // Reached only if Parse returns, so a missing exception fails the test too.
    FAIL() << "no error";
  } catch (const core::EConvertError& error) {
    EXPECT_EQ(error.Message(), "'1.2.3' は浮動小数点数ではありません");
  }
}

TEST(ParseRange, LongTextsReadExactly) {
  // A million digits of 1/3 and then a far nonzero digit after a value's midpoint.
  const std::string third = "0." + std::string(1'000'000, '3');
  // 0.333... cut after a million digits is far closer to 1/3 than half a step between doubles, so
  // it must round to the same double as the division.
  EXPECT_EQ(Parse(third, '.'), 1.0 / 3);
  EXPECT_EQ(Parse("1." + std::string(1'000'000, '0'), '.'), 1.0);
  // Leading zeros add nothing to the magnitude; a range check that counted digits would reject
  // this text.
  EXPECT_EQ(Parse(std::string(1'000'000, '0') + "12", '.'), 12.0);
  EXPECT_EQ(Parse("-0." + std::string(1'000'000, '0') + "5", '.'), -0.0);
  // About 1e1000000, beyond the extended range, so the text itself is invalid and the error is not
  // EOverflow.
  EXPECT_THROW(Parse(std::string(1'000'000, '9'), '.'), core::EConvertError);
  // 1 + 2^-64 is the midpoint between 1 and the next long double: a tie goes to the even 1,
  // anything above it to the next value.
  const std::string midpoint = "1.0000000000000000000542101086242752217003726400434970855712890625";
  EXPECT_EQ(core::ParseExtended(midpoint, '.'), 1.0L);
  const std::string above = midpoint + std::string(500'000, '0') + "1";
  // 2^-63 is the step from 1 to the next long double, which has a 64-bit significand, and the
  // midpoint lies half a step up. The final 1, half a million zeros later, is all that breaks the
  // tie, so no digit may be dropped without noting that it was not zero.
  EXPECT_EQ(core::ParseExtended(above, '.'), 1.0L + 0x1p-63L);
}

// Restores the C locale when it goes.
class ScopedLocale {
 public:
  // setlocale returns null for a locale that is not installed and leaves the current one in place,
  // so Active tells whether the switch happened.
  explicit ScopedLocale(const char* name) : active_(std::setlocale(LC_ALL, name) != nullptr) {}
  // A destructor does this so that the skip and a failed assertion, which both return early, also
  // bring the C locale back for later tests.
  ~ScopedLocale() { std::setlocale(LC_ALL, "C"); }
  bool Active() const { return active_; }

 private:
  bool active_;
};

TEST(Locale, CommaLocaleChangesNothing) {
  ScopedLocale locale("de_DE.UTF-8");
  if (!locale.Active()) GTEST_SKIP() << "locale de_DE.UTF-8 missing (scripts/setup.sh makes it)";
  // Proves that the comma is in force; without it the loops below could pass while testing nothing
  // new.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // A loop and not a parameterized test, so that one ScopedLocale covers the whole run. EXPECT
  // lets the remaining rows run after a failure, and the row name tells which one it was.
  for (const ParseCase& row : kParseCases) {
    const ParseResult result = TryParse(row.text, '.');
    EXPECT_EQ(result.outcome, row.outcome) << row.name;
    if (row.outcome == Outcome::Value) {
      EXPECT_TRUE(SameBits(result.value, row.value)) << row.name;
    }
  }
  for (const FormatCase& row : kFormatCases)
    EXPECT_EQ(Format(row.value, '.'), row.text) << row.name;
  // The separator argument alone decides, so the results match those under the C locale.
  EXPECT_EQ(TryParse("1,5", ',').value, 1.5);
  EXPECT_EQ(Format(2.5, ','), "2,5");
}

}  // namespace
