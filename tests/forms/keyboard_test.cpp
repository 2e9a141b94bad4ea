// The keyboard map and the paste rule, without a window.

#include <gtest/gtest.h>

#include <string>

#include "core/calculator.h"
#include "core/errors.h"
#include "forms/keyboard.h"

namespace {

using forms::CommandFor;
using forms::KeyCommand;
using forms::KeyStroke;
using Kind = KeyCommand::Kind;
using Named = KeyStroke::Named;

struct MapCase {
  const char* name;
  KeyStroke key;
  KeyCommand command;
};

KeyStroke Typed(const char* text) { return {Named::None, text}; }
KeyStroke WithControl(const char* text, bool shift = false) {
  return {Named::None, text, shift, true};
}
KeyCommand Face(const char* key) { return {Kind::FaceKey, key}; }

class KeyMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(KeyMapTest, KeyGivesCommand) { EXPECT_EQ(CommandFor(GetParam().key), GetParam().command); }

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapTest,
    ::testing::Values(
        MapCase{"Digit", Typed("7"), Face("7")}, MapCase{"Zero", Typed("0"), Face("0")},
        MapCase{"Point", Typed("."), Face(".")}, MapCase{"Comma", Typed(","), Face(".")},
        MapCase{"Plus", Typed("+"), Face("+")}, MapCase{"Minus", Typed("-"), Face("-")},
        MapCase{"Times", Typed("*"), Face("*")}, MapCase{"Divide", Typed("/"), Face("/")},
        MapCase{"EqualsSign", Typed("="), Face("=")},
        MapCase{"Return", {Named::Return, "\r"}, Face("=")},
        MapCase{"KeypadEnter", {Named::Enter, "\r"}, Face("=")},
        MapCase{"Backspace", {Named::Backspace, "\b"}, Face("BACK")},
        MapCase{"Escape", {Named::Escape, "\x1b"}, Face("C")},
        MapCase{"Delete", {Named::Delete, "\x7f"}, Face("AC")},
        MapCase{"ShiftedPlus", {Named::None, "+", true}, Face("+")},
        MapCase{"MemoryClear", WithControl("l"), Face("MC")},
        MapCase{"MemoryRead", WithControl("r"), Face("MR")},
        MapCase{"MemorySet", WithControl("m"), Face("MS")},
        MapCase{"MemoryPlus", WithControl("P"), Face("M+")},
        MapCase{"Copy", WithControl("c"), KeyCommand{Kind::Copy, {}}},
        MapCase{"CopyInsert", {Named::Insert, "", false, true}, KeyCommand{Kind::Copy, {}}},
        MapCase{"Paste", WithControl("v"), KeyCommand{Kind::Paste, {}}},
        MapCase{"PasteInsert", {Named::Insert, "", true}, KeyCommand{Kind::Paste, {}}},
        MapCase{"PlainInsert", {Named::Insert, ""}, KeyCommand{}},
        MapCase{"ControlDigit", WithControl("7"), KeyCommand{}},
        MapCase{"ControlShiftC", WithControl("C", true), KeyCommand{}},
        MapCase{"AltDigit", {Named::None, "7", false, false, true}, KeyCommand{}},
        MapCase{"Letter", Typed("a"), KeyCommand{}},
        MapCase{"FullWidthDigit", Typed("７"), KeyCommand{}},
        MapCase{"Nothing", Typed(""), KeyCommand{}}),
    [](const auto& info) { return std::string(info.param.name); });

// Paste: a display "12" with the back text "1", then the clipboard.
struct PasteCase {
  const char* name;
  const char* clipboard;
  char separator;
  const char* display;  // afterwards; nullptr: refused with the conversion error below
  const char* error;
};

class PasteTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteTest, ReplacesTheDisplayOrRefuses) {
  const PasteCase& c = GetParam();
  core::PlainDisplay display;
  core::Calculator calc(display, c.separator);
  calc.Label10Click('1');
  calc.Label10Click('2');
  calc.Label28Click();
  calc.Label10Click('4');
  ASSERT_EQ(display.DisplayText(), "4");
  ASSERT_EQ(calc.Regs().BackScreen, "0");
  if (c.display != nullptr) {
    forms::Paste(calc, c.clipboard);
    EXPECT_EQ(display.DisplayText(), c.display);
    EXPECT_EQ(calc.Regs().BackScreen, "4");
  } else {
    try {
      forms::Paste(calc, c.clipboard);
      ADD_FAILURE() << "the paste was taken";
    } catch (const core::EConvertError& refused) {
      EXPECT_EQ(refused.Message(), c.error);
    }
    EXPECT_EQ(display.DisplayText(), "4");
    EXPECT_EQ(calc.Regs().BackScreen, "0");
  }
  // The operation pending before the paste goes on with the pasted number.
  EXPECT_EQ(calc.Regs().BackCache, 12);
  EXPECT_TRUE(display.IndicatorShown(core::Indicator::Plus));
}

const std::string kTooLong(5000, '1');

INSTANTIATE_TEST_SUITE_P(
    Clipboard, PasteTest,
    ::testing::Values(
        PasteCase{"Number", "42.5", '.', "42.5", nullptr},
        PasteCase{"BlanksTrimmed", " \t42.5\r\n", '.', "42.5", nullptr},
        PasteCase{"IdeographicSpace", "\u30007\u3000", '.', "7", nullptr},
        PasteCase{"Negative", "-0.5e-3", '.', "-0.5e-3", nullptr},
        PasteCase{"BeyondBinary64", "1e400", '.', "1e400", nullptr},
        PasteCase{"CommaLocale", "2,5", ',', "2,5", nullptr},
        PasteCase{"Letters", "abc", '.', nullptr, "'abc' は浮動小数点数ではありません"},
        PasteCase{"PointUnderCommaLocale", "2.5", ',', nullptr,
                  "'2.5' は浮動小数点数ではありません"},
        PasteCase{"Empty", "  ", '.', nullptr, "'' は浮動小数点数ではありません"},
        PasteCase{"InnerLineBreak", "1\n2", '.', nullptr, "'1\n2' は浮動小数点数ではありません"},
        PasteCase{"TooLong", kTooLong.c_str(), '.', nullptr, "結果が 4096 文字以上あります"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasteTest, ATooLongNumberIsRefusedThoughItParses) {
  core::PlainDisplay display;
  core::Calculator calc(display, '.');
  const std::string longNumber = "0." + std::string(4100, '0') + "1";
  try {
    forms::Paste(calc, longNumber);
    ADD_FAILURE() << "the paste was taken";
  } catch (const core::EConvertError& refused) {
    EXPECT_EQ(refused.Message(), "結果が 4096 文字以上あります");
  }
  EXPECT_EQ(display.DisplayText(), "0");
}

}  // namespace
