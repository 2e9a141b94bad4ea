// The keyboard map and the paste rule, without a window.

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <string_view>
#include <vector>

#include "core/calculator.h"
#include "core/errors.h"
#include "core/keys.h"
#include "forms/keyboard.h"
#include "platform/application.h"
#include "support.h"

namespace {

using core::Key;
using forms::CommandFor;
using forms::KeyCommand;
using platform::KeyboardKey;
using platform::KeyEvent;
using Kind = KeyCommand::Kind;
using namespace std::string_view_literals;

// One row of the keyboard table: a key event built by the helpers below and the exact command
// CommandFor must give for it. No window, display or calculator takes part, so a failing row
// points at the mapping alone.
struct MapCase {
  const char* name;
  KeyEvent key;
  KeyCommand command;
};

// gtest names a row by its name.
void PrintTo(const MapCase& row, std::ostream* out) { *out << row.name; }

// A key that types text. With the key left at Other only the text can decide, as in the "Comma"
// row; rows that name a key as well check that both together give the same command.
KeyEvent Typed(const char* text, KeyboardKey key = KeyboardKey::Other,
               unsigned modifiers = platform::kNoModifier) {
  return {key, text, 0, modifiers};
}
// A key that types nothing, so the result can come only from the key and the modifiers. Insert
// uses it: Ctrl gives copy, Shift gives paste, and neither gives no command.
KeyEvent Pressed(KeyboardKey key, unsigned modifiers = platform::kNoModifier) {
  return {key, "", 0, modifiers};
}
// A letter held with Ctrl, its key left at Other, so the letter itself has to be recognised. The
// second argument adds further modifiers: "ControlShiftC" passes Shift and expects nothing, where
// plain Ctrl+C copies.
KeyEvent WithControl(const char* letter, unsigned more = platform::kNoModifier) {
  return {KeyboardKey::Other, letter, 0, platform::kCtrl | more};
}
KeyCommand Face(Key key) { return {Kind::FaceKey, key}; }
// Copy and paste name no calculator key, so the key part is value-initialised; the comparison in
// the test covers the whole command.
const KeyCommand kCopy{Kind::Copy, {}};
const KeyCommand kPaste{Kind::Paste, {}};
// A default-constructed command stands for "not ours". Rows expecting it cover keys that must stay
// without effect, such as a digit held with Ctrl or Alt.
const KeyCommand kNothing{};

class KeyMapTest : public ::testing::TestWithParam<MapCase> {};

// The comparison is between whole commands, so a row fails on the right kind with the wrong key as
// well as on the wrong kind.
TEST_P(KeyMapTest, KeyGivesCommand) { EXPECT_EQ(CommandFor(GetParam().key), GetParam().command); }

// Both "," and "." give the Point key whichever separator is in use; choosing the character to
// enter is left to the calculator. The "P" of MemoryPlus is upper case while the other Ctrl
// letters are lower case, so the match must ignore case. A full-width "７" is refused here although
// the paste table below accepts full-width digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapTest,
    ::testing::Values(
        MapCase{"Digit", Typed("7", KeyboardKey::Digit7), Face(Key::Digit7)},
        MapCase{"PadDigit", Typed("0", KeyboardKey::Pad0), Face(Key::Digit0)},
        MapCase{"Point", Typed(".", KeyboardKey::Point), Face(Key::Point)},
        MapCase{"PadDecimalComma", Typed(",", KeyboardKey::PadDecimal), Face(Key::Point)},
        MapCase{"Comma", Typed(","), Face(Key::Point)},
        MapCase{"ShiftedPlus", Typed("+", KeyboardKey::Plus, platform::kShift), Face(Key::Plus)},
        MapCase{"PadMinus", Typed("-", KeyboardKey::PadMinus), Face(Key::Minus)},
        MapCase{"ShiftedTimes", Typed("*", KeyboardKey::Multiply, platform::kShift),
                Face(Key::Multiply)},
        MapCase{"PadDivide", Typed("/", KeyboardKey::PadDivide), Face(Key::Divide)},
        MapCase{"EqualsSign", Typed("=", KeyboardKey::Equals), Face(Key::Equals)},
        MapCase{"Enter", Typed("\r", KeyboardKey::Enter), Face(Key::Equals)},
        MapCase{"PadEnter", Typed("\r", KeyboardKey::PadEnter), Face(Key::Equals)},
        MapCase{"BackSpace", Typed("\b", KeyboardKey::BackSpace), Face(Key::Back)},
        MapCase{"Escape", Typed("\x1b", KeyboardKey::Escape), Face(Key::Clear)},
        MapCase{"Delete", Typed("\x7f", KeyboardKey::Delete), Face(Key::AllClear)},
        MapCase{"MemoryClear", WithControl("l"), Face(Key::MemoryClear)},
        MapCase{"MemoryRead", WithControl("r"), Face(Key::MemoryRead)},
        MapCase{"MemorySet", WithControl("m"), Face(Key::MemorySet)},
        MapCase{"MemoryPlus", WithControl("P"), Face(Key::MemoryPlus)},
        MapCase{"Copy", WithControl("c"), kCopy},
        MapCase{"CopyInsert", Pressed(KeyboardKey::Insert, platform::kCtrl), kCopy},
        MapCase{"Paste", WithControl("v"), kPaste},
        MapCase{"PasteInsert", Pressed(KeyboardKey::Insert, platform::kShift), kPaste},
        MapCase{"PlainInsert", Pressed(KeyboardKey::Insert), kNothing},
        MapCase{"ControlDigit", Typed("7", KeyboardKey::Digit7, platform::kCtrl), kNothing},
        MapCase{"ControlShiftC", WithControl("c", platform::kShift), kNothing},
        MapCase{"AltDigit", Typed("7", KeyboardKey::Digit7, platform::kAlt), kNothing},
        MapCase{"Letter", Typed("a"), kNothing},
        MapCase{"Space", Typed(" ", KeyboardKey::Space), kNothing},
        MapCase{"FullWidthDigit", Typed("７"), kNothing}, MapCase{"Nothing", Typed(""), kNothing}),
    [](const auto& info) { return std::string(info.param.name); });

// Paste: a display "12" with the back text "1", then the clipboard.
struct PasteCase {
  // Becomes part of the test's name through the lambda at the end of the table, so it must be
  // unique there and hold only letters, digits or underscores.
  const char* name;
  // A view with its own length, so a row can hold a NUL; the text it points to must live as long
  // as the tests.
  std::string_view clipboard;
  // The decimal separator given to the calculator. It also settles which character groups digits:
  // "," under '.', and "." under ','.
  char separator;
  const char* display;     // afterwards; nullptr: not taken, registers and display unchanged
  // Read only when display is nullptr. It is a view too, because a message quoting a pasted NUL
  // would be cut short as a C string.
  std::string_view error;  // when not taken: the conversion error; empty: nothing happens
};

// gtest names a row by its name.
void PrintTo(const PasteCase& row, std::ostream* out) { *out << row.name; }

class PasteTest : public ::testing::TestWithParam<PasteCase> {};

// Enters 12 + 4 before pasting, so that a number on the display, a pending operation and a first
// operand are all there to be disturbed. The row's display and error then choose one of three
// outcomes: taken, ignored, or refused with an exception.
TEST_P(PasteTest, ReplacesTheDisplayOrRefuses) {
  const PasteCase& c = GetParam();
  core::PlainDisplay display;
  core::Calculator calc(display, c.separator);
  calc.Digit('1');
  calc.Digit('2');
  calc.Plus();
  calc.Digit('4');
  // These two hold the starting point: "4" on the display and "0" behind it. If entry itself
  // changed, the test stops here instead of blaming the paste.
  ASSERT_EQ(display.DisplayText(), "4");
  ASSERT_EQ(calc.Regs().BackScreen, "0");
  if (c.display != nullptr) {
    forms::Paste(calc, c.clipboard);
    EXPECT_EQ(display.DisplayText(), c.display);
    // A paste that is taken moves the replaced text to the back screen, so the "4" ends up there.
    EXPECT_EQ(calc.Regs().BackScreen, "4");
  } else if (c.error.empty()) {
    // An empty or blank clipboard is no error: nothing is thrown and both texts stay as they were.
    EXPECT_NO_THROW(forms::Paste(calc, c.clipboard));
    EXPECT_EQ(display.DisplayText(), "4");
    EXPECT_EQ(calc.Regs().BackScreen, "0");
  } else {
    try {
      forms::Paste(calc, c.clipboard);
      // Reached only if Paste returned normally; without it a paste that wrongly succeeded would
      // skip the message check unnoticed.
      ADD_FAILURE() << "the paste was taken";
    } catch (const core::EConvertError& refused) {
      EXPECT_EQ(refused.Message(), c.error);
    }
    // Checked after the exception, so a paste that changed the calculator first and threw
    // afterwards would fail here.
    EXPECT_EQ(display.DisplayText(), "4");
    EXPECT_EQ(calc.Regs().BackScreen, "0");
  }
  // The operation pending before the paste goes on with the pasted number.
  EXPECT_EQ(calc.Regs().BackCache, 12);
  // Holds for all three outcomes: the first operand 12 and the plus mark outlast the paste, taken
  // or not.
  EXPECT_TRUE(display.IndicatorShown(core::Indicator::Plus));
}

// Lives at namespace scope because its row keeps only a view of it; a temporary string would be
// gone before the test ran.
const std::string kTooLong(5000, '1');

// In "InnerNul" the sv suffix keeps what follows the NUL, and the space after \0 stops the escape
// from taking in the digits 34. Grouping is strict: under '.', "1,234.5" loses its comma and
// becomes "1234.5", while "1,23" and "1234,567" are refused because a group has the wrong length.
// Under ',' the text "1,234.567" is refused, since its "." comes after the decimal separator.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, PasteTest,
    ::testing::Values(
        PasteCase{"Number", "42.5", '.', "42.5", {}},
        PasteCase{"BlanksTrimmed", " \t42.5\r\n", '.', "42.5", {}},
        PasteCase{"IdeographicSpace", "\u30007\u3000", '.', "7", {}},
        PasteCase{"Negative", "-0.5e-3", '.', "-0.5e-3", {}},
        PasteCase{"BeyondBinary64", "1e400", '.', "1e400", {}},
        PasteCase{"CommaLocale", "2,5", ',', "2,5", {}},
        PasteCase{"Letters", "abc", '.', nullptr, "'abc' は浮動小数点数ではありません"},
        PasteCase{"PointUnderCommaLocale", "2.5", ',', nullptr,
                  "'2.5' は浮動小数点数ではありません"},
        PasteCase{"Empty", "", '.', nullptr, {}},
        PasteCase{"Blank", " \t\u3000\r\n", '.', nullptr, {}},
        PasteCase{"InnerLineBreak", "1\n2", '.', nullptr, "'1\n2' は浮動小数点数ではありません"},
        PasteCase{"InnerNul", "12\0 34"sv, '.', nullptr,
                  "'12\0 34' は浮動小数点数ではありません"sv},
        PasteCase{"TooLong", kTooLong, '.', nullptr, "結果が 4096 文字以上あります"},
        // Numbers as people write them: full-width forms, and the locale's group separator
        // between groups of three digits before the decimal separator.
        PasteCase{"FullWidthDigits", "１２３", '.', "123", {}},
        PasteCase{"FullWidthSignPointExponent", "－１２．５Ｅ＋３", '.', "-12.5E+3", {}},
        PasteCase{"FullWidthCommaLocale", "\u3000＋１，５\u3000", ',', "+1,5", {}},
        PasteCase{"FullWidthLettersQuotedAsPasted", "ａｂｃ", '.', nullptr,
                  "'ａｂｃ' は浮動小数点数ではありません"},
        PasteCase{"InnerIdeographicSpace", "１\u3000２", '.', nullptr,
                  "'１\u3000２' は浮動小数点数ではありません"},
        PasteCase{"Grouped", "1,234.5", '.', "1234.5", {}},
        PasteCase{"GroupedMillions", "12,345,678", '.', "12345678", {}},
        PasteCase{"GroupedNegativeWithExponent", "-1,234e2", '.', "-1234e2", {}},
        PasteCase{"GroupedFullWidth", "１，２３４．５", '.', "1234.5", {}},
        PasteCase{"GroupedCommaLocale", "1.234,5", ',', "1234,5", {}},
        PasteCase{"GroupedMillionsCommaLocale", "-12.345.678", ',', "-12345678", {}},
        PasteCase{"GroupOfTwo", "1,23", '.', nullptr, "'1,23' は浮動小数点数ではありません"},
        PasteCase{"GroupOfFour", "1,2345", '.', nullptr, "'1,2345' は浮動小数点数ではありません"},
        PasteCase{"GroupFirst", ",123", '.', nullptr, "',123' は浮動小数点数ではありません"},
        PasteCase{"GroupFirstOfFour", "1234,567", '.', nullptr,
                  "'1234,567' は浮動小数点数ではありません"},
        PasteCase{"GroupDoubled", "1,,234", '.', nullptr, "'1,,234' は浮動小数点数ではありません"},
        PasteCase{"GroupLast", "1,234,", '.', nullptr, "'1,234,' は浮動小数点数ではありません"},
        PasteCase{"GroupAfterPoint", "1.234,567", '.', nullptr,
                  "'1.234,567' は浮動小数点数ではありません"},
        PasteCase{"GroupOfTwoCommaLocale", "1.23", ',', nullptr,
                  "'1.23' は浮動小数点数ではありません"},
        PasteCase{"GroupAfterCommaCommaLocale", "1,234.567", ',', nullptr,
                  "'1,234.567' は浮動小数点数ではありません"},
        PasteCase{"GroupInExponent", "1e1,234", '.', nullptr,
                  "'1e1,234' は浮動小数点数ではありません"}),
    [](const auto& info) { return std::string(info.param.name); });

// The guard reads the failure as the program does: the box shows the refused text whole.
TEST(PasteTest, ARefusedTextReachesTheErrorBoxWhole) {
  core::PlainDisplay display;
  core::Calculator calc(display, '.');
  test::ErrorBoxes boxes;
  platform::Application& app = platform::Application::Instance();
  // Has to be set before Guard runs, as it supplies the text for the caught exception.
  app.SetFailureMessage(core::MessageOf);
  EXPECT_FALSE(app.Guard([&] { forms::Paste(calc, "12\0 34"sv); }));
  // The application object is shared by the whole test program, so the function is taken out
  // before the next test.
  app.SetFailureMessage(nullptr);
  EXPECT_EQ(boxes.shown,
            std::vector<std::string>{"ミルカル改|'12<NUL> 34' は浮動小数点数ではありません."});
}

TEST(PasteTest, ATooLongNumberIsRefusedThoughItParses) {
  core::PlainDisplay display;
  core::Calculator calc(display, '.');
  // 2 + 4100 + 1 = 4103 characters, past the 4096 named in the message. The text is well formed,
  // so only its length can be the reason for the refusal.
  const std::string longNumber = "0." + std::string(4100, '0') + "1";
  try {
    forms::Paste(calc, longNumber);
    ADD_FAILURE() << "the paste was taken";
  } catch (const core::EConvertError& refused) {
    EXPECT_EQ(refused.Message(), "結果が 4096 文字以上あります");
  }
  // The text of a calculator nothing was entered into: the refused number left no trace.
  EXPECT_EQ(display.DisplayText(), "0");
}

}  // namespace
