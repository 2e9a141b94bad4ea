// The display's fit rule with a made-up font whose characters are all half an em wide (as the
// display font's digits, signs and letters are), and with the display's real size; with the
// same font measured by its ink, a slant and a clear column added; and with a font whose ink
// is taller than the display at the larger sizes.

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "forms/display_fit.h"

namespace {

using forms::DisplayFit;
using forms::FitDisplay;
using forms::InkSize;

constexpr int kWidth = 105;
constexpr InkSize kRoom{kWidth, 18};

// Half-width characters of size / 2 pixels (rounded up over the text), the mark a full em.
int HalfEm(std::string_view utf8, int size) {
  int halves = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.substr(i, forms::kContinuedMark.size()) == forms::kContinuedMark) {
      halves += 2;
      i += forms::kContinuedMark.size() - 1;
    } else if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      halves += 1;
    }
  }
  return (halves * size + 1) / 2;
}

// Its ink: digits three quarters of an em high.
InkSize HalfEmInk(std::string_view utf8, int size) { return {HalfEm(utf8, size), size * 3 / 4}; }

struct FitCase {
  const char* name;
  std::string text;
  int size;
};

// gtest names a row by its name.
void PrintTo(const FitCase& row, std::ostream* out) { *out << row.name; }

class FitWholeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWholeTest, LargestSizeThatFits) {
  const DisplayFit fit = FitDisplay(GetParam().text, kRoom, HalfEmInk);
  EXPECT_EQ(fit, (DisplayFit{GetParam().size, GetParam().text, false}));
  EXPECT_LE(HalfEm(fit.shown, fit.pixelSize), kWidth);
}

INSTANTIATE_TEST_SUITE_P(Display, FitWholeTest,
                         ::testing::Values(FitCase{"Zero", "0", 21}, FitCase{"Empty", "", 21},
                                           FitCase{"TenDigitsAtFullSize", "4155677489", 21},
                                           FitCase{"Thirteen", "1524155677489", 16},
                                           FitCase{"OneThird", "0.333333333333333", 12},
                                           FitCase{"SmallFixed", "-0.000123456789012345", 10},
                                           FitCase{"LongestResult", "-1.23456789012345E-300", 9},
                                           FitCase{"Largest", "1.79769313486232E308", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

bool Fits(InkSize ink, InkSize room) {
  return ink.width <= room.width && ink.height <= room.height;
}

// Made-up fonts measured by their ink, and what sets their size in the display.
struct InkCase {
  const char* name;
  forms::MeasureText measure;
};

void PrintTo(const InkCase& row, std::ostream* out) { *out << row.name; }

class FitByTheInkTest : public ::testing::TestWithParam<InkCase> {};

// The size chosen is the largest whole one at which the ink fits both ways, whatever the
// text's length, and the text is cut only when it fits at no size.
TEST_P(FitByTheInkTest, TheLargestSizeThatFitsBothWays) {
  const forms::MeasureText& measure = GetParam().measure;
  for (size_t length = 1; length <= 30; ++length) {
    const std::string text(length, '8');
    int largest = 0;
    for (int size = forms::kDisplayFontSize; size >= forms::kDisplayMinimumSize && !largest;
         --size) {
      if (Fits(measure(text, size), kRoom)) largest = size;
    }
    const DisplayFit fit = FitDisplay(text, kRoom, measure);
    if (largest) {
      EXPECT_EQ(fit, (DisplayFit{largest, text, false})) << length;
    } else {
      EXPECT_TRUE(fit.cut) << length;
      EXPECT_TRUE(Fits(measure(fit.shown, fit.pixelSize), kRoom)) << length;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Display, FitByTheInkTest,
                         ::testing::Values(
                             // A slanted last glyph and the clear column beside it take some more
                             // pixels, which grow with the size.
                             InkCase{
                                 "Slanted",
                                 [](std::string_view utf8, int size) {
                                   return InkSize{HalfEm(utf8, size) + size / 4 + 1, size * 3 / 4};
                                 }},
                             // A face whose digits are taller than the display's 18 rows above 16
                             // px: short texts are set by their height, long ones by their width.
                             InkCase{"Tall",
                                     [](std::string_view utf8, int size) {
                                       return InkSize{HalfEm(utf8, size), size + 2};
                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FitDisplayTest, BeyondTheMinimumTheTailFollowsTheMark) {
  const std::string text = "12345678901234567890123456789";  // 29 characters
  const DisplayFit fit = FitDisplay(text, kRoom, HalfEmInk);
  EXPECT_TRUE(fit.cut);
  EXPECT_EQ(fit.pixelSize, forms::kDisplayMinimumSize);
  // 105 px less the 9-px mark leave 96 px: 21 characters of 4.5 px.
  EXPECT_EQ(fit.shown, std::string(forms::kContinuedMark) + text.substr(text.size() - 21));
  EXPECT_LE(HalfEm(fit.shown, fit.pixelSize), kWidth);
  EXPECT_GT(HalfEm(std::string(forms::kContinuedMark) + text.substr(text.size() - 22), 9), kWidth);
}

TEST(FitDisplayTest, AVeryLongTextShowsItsTailWithoutMeasuringItWhole) {
  std::string text(4 << 20, '7');
  text += "123";
  size_t longest = 0;
  const auto measure = [&](std::string_view utf8, int size) {
    longest = std::max(longest, utf8.size());
    return HalfEmInk(utf8, size);
  };
  const DisplayFit fit = FitDisplay(text, kRoom, measure);
  EXPECT_TRUE(fit.cut);
  EXPECT_EQ(fit.shown.substr(fit.shown.size() - 3), "123");
  EXPECT_LE(longest, 1024u);
}

TEST(FitDisplayTest, TheTailStartsOnAWholeCharacter) {
  // Two-byte characters: a tail never starts inside one.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "é";
  const DisplayFit fit = FitDisplay(text, kRoom, HalfEmInk);
  ASSERT_TRUE(fit.cut);
  const std::string tail = fit.shown.substr(forms::kContinuedMark.size());
  EXPECT_EQ(tail.size() % 2, 0u);
  EXPECT_EQ(tail.substr(0, 2), "é");
}

// Characters of unequal widths: the tail is still the longest that fits beside the mark.
TEST(FitDisplayTest, UnequalWidthsGiveTheLongestTailThatFits) {
  const auto uneven = [](std::string_view utf8, int size) {
    int width = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
      if (utf8.substr(i, forms::kContinuedMark.size()) == forms::kContinuedMark) {
        width += size;
        i += forms::kContinuedMark.size() - 1;
      } else {
        width += utf8[i] == '1' ? 2 : utf8[i] == '8' ? 9 : 5;  // narrow, wide, middle
      }
    }
    return width;
  };
  const auto unevenInk = [&uneven](std::string_view utf8, int size) {
    return InkSize{uneven(utf8, size), size * 3 / 4};
  };
  for (const std::string& text :
       {std::string(40, '1') + std::string(30, '8'), std::string(30, '8') + std::string(40, '1'),
        std::string("18811881188118811881188118811881")}) {
    const DisplayFit fit = FitDisplay(text, kRoom, unevenInk);
    ASSERT_TRUE(fit.cut) << text;
    const std::string tail = fit.shown.substr(forms::kContinuedMark.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const int room = kWidth - uneven(forms::kContinuedMark, forms::kDisplayMinimumSize);
    EXPECT_LE(uneven(tail, 9), room) << text;
    EXPECT_GT(uneven(text.substr(text.size() - tail.size() - 1), 9), room) << text;
  }
}

}  // namespace
