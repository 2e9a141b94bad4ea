// Text: copies share bytes, appends leave other copies as they were.

#include <gtest/gtest.h>

#include <string>

#include "core/calculator.h"
#include "core/text.h"

namespace {

using core::Text;

TEST(Text, CopiesAreIndependentValues) {
  const Text original = "123";
  Text longer = original;
  longer.Append("4");
  Text branch = original;  // a shorter view of the buffer that `longer` grew
  branch.Append("9");
  EXPECT_EQ(original, "123");
  EXPECT_EQ(longer, "1234");
  EXPECT_EQ(branch, "1239");
  longer.Append("5");
  EXPECT_EQ(longer, "12345");
  EXPECT_EQ(branch, "1239");
}

TEST(Text, HoldsAnyBytes) {
  Text text(std::string("a\0b", 3));
  text.Append(std::string_view("\xff\0", 2));
  EXPECT_EQ(text.Size(), 5u);
  EXPECT_EQ(text.View(), std::string_view("a\0b\xff\0", 5));
}

TEST(Text, DigitKeySharesTheDisplayBytesWithTheBackText) {
  core::PlainDisplay display;
  core::Calculator calc(display);
  display.SetDisplayText(std::string(1'000'000, '7'));
  calc.Digit('1');
  // No copy: the back text and the longer display are views of one buffer.
  EXPECT_EQ(calc.Regs().BackScreen.View().data(), display.DisplayText().View().data());
  EXPECT_EQ(calc.Regs().BackScreen.Size(), 1'000'000u);
  EXPECT_EQ(display.DisplayText().Size(), 1'000'001u);
  EXPECT_EQ(display.DisplayText().View().back(), '1');
}

}  // namespace
