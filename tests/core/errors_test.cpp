// The error kinds, their texts, and the 4096-byte rule of the conversion message.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/errors.h"

namespace {

// These tests cover the byte count of UTF-8 text in code page 932, the replacement of a conversion
// message that would grow too long, and the class names, texts and inheritance of the exceptions.
// The length table checks Cp932Length on short known texts; the boundary test then uses the same
// function to measure whole messages.
struct LengthCase {
  const char* name;
  // A std::string and not a char pointer, because one row holds a NUL byte inside its text.
  std::string utf8;
  size_t cp932;
};

// gtest names a row by its name.
void PrintTo(const LengthCase& row, std::ostream* out) { *out << row.name; }

class Cp932LengthTable : public testing::TestWithParam<LengthCase> {};

TEST_P(Cp932LengthTable, CountsCodePageBytes) {
  EXPECT_EQ(core::Cp932Length(GetParam().utf8), GetParam().cp932);
}

// Well-formed characters count by their width in the code page, not by their UTF-8 size: "あい" is 6
// bytes in UTF-8 but counts 4, while the five half-width characters count 1 each, the voiced mark
// being one of them. Malformed input counts 1 for each byte, so the cut sequence gives 2 and the
// encoded surrogate 3. The NUL row passes its length, 3, since construction from the literal alone
// would stop after "a".
INSTANTIATE_TEST_SUITE_P(
    Rows, Cp932LengthTable,
    testing::Values(LengthCase{"Empty", "", 0}, LengthCase{"Ascii", "1.5E-7", 6},
                    LengthCase{"Hiragana", "あい", 4}, LengthCase{"HalfWidthKatakana", "ｵｰﾊﾞｰ", 5},
                    LengthCase{"FullWidthDigit", "１", 2}, LengthCase{"Latin", "é", 2},
                    LengthCase{"FourByteCharacter", "\U0001F600", 2},
                    LengthCase{"StrayByte", "\xff", 1}, LengthCase{"CutSequence", "\xe3\x81", 2},
                    LengthCase{"Overlong", "\xc0\xaf", 2},
                    LengthCase{"Surrogate", "\xed\xa0\x80", 3},
                    LengthCase{"NulByte", std::string("a\0b", 3), 3}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

const std::string kTooLong = "結果が 4096 文字以上あります";

// The fill constructor of std::string repeats a single char, while "あ" and "ｱ" take three UTF-8
// bytes each.
std::string Repeat(const std::string& unit, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// The message "'text' は浮動小数点数ではありません" takes 31 bytes besides the text, so a text of
// 4064 code page bytes still fits below 4096 and one of 4065 does not.
struct BoundaryCase {
  const char* name;
  std::string text;
  bool fits;
};

// gtest names a row by its name.
void PrintTo(const BoundaryCase& row, std::ostream* out) { *out << row.name; }

class MessageBoundary : public testing::TestWithParam<BoundaryCase> {};

// Both branches compare the whole message, so a long text must leave no part of itself in the
// short one.
TEST_P(MessageBoundary, LongTextGetsTheShortMessage) {
  const BoundaryCase& row = GetParam();
  const core::EConvertError error = core::ConvertError(row.text);
  if (row.fits) {
    EXPECT_EQ(error.Message(), "'" + row.text + "' は浮動小数点数ではありません");
    // The 31 bytes are two quotes and a space at 1 each and fourteen kana and kanji at 2 each: 3 +
    // 28.
    EXPECT_EQ(core::Cp932Length(error.Message()), core::Cp932Length(row.text) + 31);
  } else {
    EXPECT_EQ(error.Message(), kTooLong);
  }
}

// The limit applies to code page bytes: 2032 times "あ" is 6096 bytes of UTF-8 but counts 4064,
// giving a message of 4064 + 31 = 4095 that still fits. One more digit makes 4096 and brings the
// short message. The "%s%n" row requires the text to be inserted as it is, not read as a format.
INSTANTIATE_TEST_SUITE_P(
    Rows, MessageBoundary,
    testing::Values(BoundaryCase{"Ascii4064", std::string(4064, '1'), true},
                    BoundaryCase{"Ascii4065", std::string(4065, '1'), false},
                    BoundaryCase{"DoubleByte4064", Repeat("あ", 2032), true},
                    BoundaryCase{"DoubleByte4065", Repeat("あ", 2032) + "1", false},
                    BoundaryCase{"HalfWidth4064", Repeat("ｱ", 4064), true},
                    BoundaryCase{"HalfWidth4065", Repeat("ｱ", 4065), false},
                    BoundaryCase{"StrayBytes4064", std::string(4064, '\xff'), true},
                    BoundaryCase{"StrayBytes4065", std::string(4065, '\xff'), false},
                    BoundaryCase{"Empty", "", true}, BoundaryCase{"FormatLike", "%s%n", true},
                    BoundaryCase{"TenMegabytes", std::string(10'000'000, '9'), false}),
    [](const testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

TEST(Errors, KindsAndTexts) {
  const core::EZeroDivide zeroDivide{std::string(core::kZeroDivideMessage)};
  // Binding these references makes the inheritance chain a condition for compiling. The checks
  // through base then show that the name and text of the derived object survive access as an
  // Exception.
  const core::EMathError& math = zeroDivide;
  const core::Exception& base = math;
  EXPECT_STREQ(base.ClassName(), "EZeroDivide");
  EXPECT_EQ(base.Message(), "0 による浮動小数点数除算");
  EXPECT_STREQ(base.what(), "0 による浮動小数点数除算");
  EXPECT_EQ(core::kInvalidOpMessage, "不正な浮動小数点数演算命令");
  EXPECT_EQ(core::kOverflowMessage, "浮動小数点数のｵｰﾊﾞｰﾌﾛｰ");
  EXPECT_EQ(core::kUnderflowMessage, "浮動小数点数のｱﾝﾀﾞｰﾌﾛｰ");
  EXPECT_NE(dynamic_cast<const core::EMathError*>(&base), nullptr);
  const core::EConvertError convert = core::ConvertError("x");
  // The cast to Exception comes first so that the question is asked at run time from the common
  // base. A conversion error must not count as a math error, or a handler for EMathError would
  // catch it too.
  EXPECT_EQ(dynamic_cast<const core::EMathError*>(static_cast<const core::Exception*>(&convert)),
            nullptr);
  EXPECT_STREQ(convert.ClassName(), "EConvertError");
}

}  // namespace
