// The calculator window from the keyboard and the clipboard, the display drawn to fit, the
// point key's separator, the marks' rectangles and the labels' accessibility, headless; every
// calculator key by its face key and by its keyboard key, in one table.

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <array>
#include <ostream>

#include "core/calculator.h"
#include "core/keys.h"
#include "form_fixture.h"
#include "forms/display_fit.h"

namespace {

using test::FormsTest;

// Key events as the window system sends them, with a scan code per physical key.
class Keyboard {
 public:
  // Keeps a reference only, so the form must outlive this object; in the tests that means creating
  // it after Start() and not using it after Destroy().
  explicit Keyboard(platform::Form& form) : form_(form) {}

  // Sends the press alone. Leaving out the release keeps the key down, and repeat marks the
  // further presses that a held key produces.
  void Press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             bool repeat = false) {
    Send(QEvent::KeyPress, key, text, modifiers, repeat);
  }
  void Release(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::KeyRelease, key, text, modifiers, false);
  }
  // Presses and releases each character in turn.
  void Type(const QString& keys) {
    for (const QChar c : keys) {
      // Qt's codes for letters are those of the capitals, and digits and signs have their
      // character's own code, hence toUpper. Return lies outside that scheme, so '\r' needs its
      // own case.
      const int key = c == '\r' ? static_cast<int>(Qt::Key_Return) : c.toUpper().unicode();
      Press(key, c);
      Release(key, c);
    }
  }

 private:
  void Send(QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers modifiers,
            bool repeat) {
    // The scan code comes from the low 16 bits of the key code plus 8: Key_7 (0x37) gives 63 and
    // Key_Return (0x01000004) gives 12. A press and its release therefore carry the same code and
    // can be paired.
    QKeyEvent event(type, key, modifiers, static_cast<quint32>(key & 0xFFFF) + 8, 0, 0, text,
                    repeat);
    // Delivered at once and straight to the form's widget, so the effects can be checked on return
    // and the keyboard focus plays no part.
    QApplication::sendEvent(&test::W(form_), &event);
  }

  platform::Form& form_;
};

// Every calculator key: the label of its face key (the form's field and its name), and a
// keyboard key that stands for it.
struct KeyRow {
  core::Key key;
  // A pointer to member, since the table is built before any form exists; a test applies it to the
  // form that Start() made.
  platform::Label* TForm1::*field;
  const char* label;
  int keyboardKey;
  // What the key types. With Ctrl a letter types a control character: L, the 12th letter, gives
  // \x0c. Ctrl+M gives \x0d, the same text as Return, so the text alone can't tell MemorySet from
  // Equals.
  const char* text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// gtest names a row by its key's name.
void PrintTo(const KeyRow& row, std::ostream* out) { *out << core::KeyName(row.key); }

using core::Key;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// In the order of core::Key.
const KeyRow kKeyRows[] = {
    {Key::Digit0, &TForm1::Label25, "Label25", Qt::Key_0, "0"},
    {Key::Digit1, &TForm1::Label10, "Label10", Qt::Key_1, "1"},
    {Key::Digit2, &TForm1::Label11, "Label11", Qt::Key_2, "2"},
    {Key::Digit3, &TForm1::Label12, "Label12", Qt::Key_3, "3"},
    {Key::Digit4, &TForm1::Label15, "Label15", Qt::Key_4, "4"},
    {Key::Digit5, &TForm1::Label16, "Label16", Qt::Key_5, "5"},
    {Key::Digit6, &TForm1::Label17, "Label17", Qt::Key_6, "6"},
    {Key::Digit7, &TForm1::Label20, "Label20", Qt::Key_7, "7"},
    {Key::Digit8, &TForm1::Label21, "Label21", Qt::Key_8, "8"},
    {Key::Digit9, &TForm1::Label22, "Label22", Qt::Key_9, "9"},
    {Key::Point, &TForm1::Label26, "Label26", Qt::Key_Period, "."},
    {Key::Divide, &TForm1::Label13, "Label13", Qt::Key_Slash, "/"},
    {Key::Multiply, &TForm1::Label18, "Label18", Qt::Key_Asterisk, "*"},
    {Key::Minus, &TForm1::Label23, "Label23", Qt::Key_Minus, "-"},
    {Key::Plus, &TForm1::Label28, "Label28", Qt::Key_Plus, "+"},
    {Key::Equals, &TForm1::Label27, "Label27", Qt::Key_Return, "\r"},
    {Key::Clear, &TForm1::Label7, "Label7", Qt::Key_Escape, "\x1b"},
    {Key::AllClear, &TForm1::Label8, "Label8", Qt::Key_Delete, "\x7f"},
    {Key::Back, &TForm1::Label6, "Label6", Qt::Key_Backspace, "\b"},
    {Key::MemoryClear, &TForm1::Label9, "Label9", Qt::Key_L, "\x0c", kCtrl},
    {Key::MemoryRead, &TForm1::Label14, "Label14", Qt::Key_R, "\x12", kCtrl},
    {Key::MemorySet, &TForm1::Label19, "Label19", Qt::Key_M, "\x0d", kCtrl},
    {Key::MemoryPlus, &TForm1::Label24, "Label24", Qt::Key_P, "\x10", kCtrl},
};

// The sizes are asserted first because the loop indexes both arrays with one counter. A key added
// to the core without a row here fails this test rather than going untested.
TEST(KeyTable, HasEveryCalculatorKeyOnceInOrder) {
  ASSERT_EQ(std::size(kKeyRows), std::size(core::kKeys));
  for (size_t i = 0; i < std::size(kKeyRows); ++i) EXPECT_EQ(kKeyRows[i].key, core::kKeys[i].key);
}

// What a key leaves behind: the display, the registers and the marks.
struct Outcome {
  // Copies of the texts, not views: CoreOutcome returns an Outcome after its calculator and
  // display are gone.
  std::string display, backScreen;
  core::Operation pendingOp;
  double backCache, mainValue, memoryValue;
  // In the order memory, plus, minus, as OutcomeOf fills them and PrintTo prints them.
  std::array<bool, 3> marks;
  // Compares every field, the doubles exactly. That suits these tests, as both sides come from the
  // same key sequence through the same calculator code.
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Lets a failed comparison show the fields by name; the operation appears as its number and each
// mark as 0 or 1.
void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "display " << o.display << ", back screen " << o.backScreen << ", operation "
       << static_cast<int>(o.pendingOp) << ", back cache " << o.backCache << ", main "
       << o.mainValue << ", memory " << o.memoryValue << ", marks " << o.marks[0] << o.marks[1]
       << o.marks[2];
}

// Reads any calculator through its registers and its screen, so the one behind the window and the
// one on a PlainDisplay are measured in the same way.
Outcome OutcomeOf(const core::Calculator& calc) {
  const core::Registers& regs = calc.Regs();
  const core::Display& screen = calc.Screen();
  return {
      std::string(screen.DisplayText().View()),
      std::string(regs.BackScreen.View()),
      regs.PendingOp,
      regs.BackCache,
      regs.MainValue,
      regs.MemoryValue,
      {screen.IndicatorShown(core::Indicator::Memory), screen.IndicatorShown(core::Indicator::Plus),
       screen.IndicatorShown(core::Indicator::Minus)}};
}

// Before each key: 7 MS 3 + 2, from which every key leads somewhere of its own.
constexpr Key kBefore[] = {Key::Digit7, Key::MemorySet, Key::Digit3, Key::Plus, Key::Digit2};

// What the core does with the key after kBefore.
Outcome CoreOutcome(Key key) {
  // A new calculator for each call, so no key inherits what an earlier one did. Reset comes before
  // the keys to give each run the same start.
  core::PlainDisplay plain;
  core::Calculator calc(plain, '.');
  calc.Reset();
  for (const Key before : kBefore) core::Press(calc, before);
  core::Press(calc, key);
  return OutcomeOf(calc);
}

// A key that did another key's work (or none) cannot pass for itself.
TEST(KeyTable, EveryKeyLeadsSomewhereOfItsOwn) {
  for (size_t i = 0; i < std::size(core::kKeys); ++i) {
    // Starting at i + 1 compares each pair once: 23 keys make 253 pairs. If two keys led to equal
    // outcomes, the tests below could not notice one wired in place of the other.
    for (size_t j = i + 1; j < std::size(core::kKeys); ++j) {
      EXPECT_NE(CoreOutcome(core::kKeys[i].key), CoreOutcome(core::kKeys[j].key))
          << core::kKeys[i].name << " and " << core::kKeys[j].name;
    }
  }
  // The state after kBefore without a further key. Each key must differ from it, otherwise a dead
  // key would match its expected outcome.
  core::PlainDisplay plain;
  core::Calculator calc(plain, '.');
  calc.Reset();
  for (const Key before : kBefore) core::Press(calc, before);
  for (const core::KeyWords& entry : core::kKeys)
    EXPECT_NE(CoreOutcome(entry.key), OutcomeOf(calc)) << entry.name << " changes nothing";
}

class KeyTableTest : public FormsTest, public ::testing::WithParamInterface<KeyRow> {
 protected:
  // kBefore by the face keys, through the window.
  void Before() {
    // The labels for 7, MS, 3, + and 2 according to kKeyRows. They must follow kBefore, or the
    // window and CoreOutcome would start from different states. Start() has to come first, as it
    // makes the labels and the mouse.
    for (platform::Label* key :
         {form1->Label20, form1->Label19, form1->Label12, form1->Label28, form1->Label11})
      Click(key);
  }
};

// Finds the key's label in three ways, by FaceKey, by field and by name, and expects the same one.
// The click then has to leave the window's calculator as the core leaves a bare one, which rests
// on a window without saved settings starting like a calculator after Reset.
TEST_P(KeyTableTest, TheFaceKeyIsItsLabelAndItsClickDoesTheKey) {
  Start();
  platform::Label* label = form1->FaceKey(GetParam().key);
  // Stops the test here, since the lines below dereference the label.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label, form1.get()->*GetParam().field);
  EXPECT_EQ(label->Name(), GetParam().label);
  EXPECT_EQ(label->Accessibility().role, platform::Accessible::Role::Button);
  Before();
  Click(label);
  EXPECT_EQ(OutcomeOf(form1->Calc()), CoreOutcome(GetParam().key));
}

// The keys before are entered with the mouse, so only the key under test comes from the keyboard
// and a failure belongs to that key alone.
TEST_P(KeyTableTest, TheKeyboardKeyDoesTheKey) {
  Start();
  Before();
  Keyboard keys(*form1);
  const KeyRow& row = GetParam();
  keys.Press(row.keyboardKey, QString::fromLatin1(row.text), row.modifiers);
  keys.Release(row.keyboardKey, QString::fromLatin1(row.text), row.modifiers);
  EXPECT_EQ(OutcomeOf(form1->Calc()), CoreOutcome(row.key));
}

// Names each test after its calculator key instead of a row number.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest, ::testing::ValuesIn(kKeyRows), [](const auto& info) {
  return std::string(core::KeyName(info.param.key));
});

TEST_F(FormsTest, TypedKeysActAsTheirFaceKeys) {
  Start();
  Keyboard keys(*form1);
  keys.Type("12+3=");
  EXPECT_EQ(Display(), "15");
  // After a result a digit starts a new number, so the display reads "7" and not "157".
  keys.Type("7");
  keys.Press(Qt::Key_Backspace, "\b");
  keys.Release(Qt::Key_Backspace, "\b");
  EXPECT_EQ(Display(), "15");  // back: the text before the 7 was typed
  // Stores the 15. Escape then clears the display but not the memory, which is why Ctrl+R can
  // bring the 15 back.
  keys.Press(Qt::Key_M, "\x0d", Qt::ControlModifier);
  keys.Release(Qt::Key_M, "\x0d", Qt::ControlModifier);
  EXPECT_TRUE(form1->IndicatorShown(core::Indicator::Memory));
  keys.Press(Qt::Key_Escape, "\x1b");
  keys.Release(Qt::Key_Escape, "\x1b");
  EXPECT_EQ(Display(), "0");
  keys.Press(Qt::Key_R, "\x12", Qt::ControlModifier);
  keys.Release(Qt::Key_R, "\x12", Qt::ControlModifier);
  EXPECT_EQ(Display(), "15");
}

TEST_F(FormsTest, TheFaceKeyShowsPressedWhileTheKeyIsDownAndARepeatRepeatsTheAction) {
  Start();
  Keyboard keys(*form1);
  // Clipped to the window's area, so that the comparison doesn't look for pixels the grabbed image
  // lacks.
  const QRect seven =
      test::W(*form1).rect().intersected(QRect(form1->Label20->Left(), form1->Label20->Top(),
                                               form1->Label20->Width(), form1->Label20->Height()));
  const QImage before = test::Grab(*form1);
  keys.Press(Qt::Key_7, "7");
  EXPECT_TRUE(test::IsNegativeOf(test::Grab(*form1), before, seven));
  EXPECT_EQ(Display(), "7");
  // Repeats arrive without a release between them: one press and two repeats enter three digits.
  keys.Press(Qt::Key_7, "7", Qt::NoModifier, true);
  keys.Press(Qt::Key_7, "7", Qt::NoModifier, true);
  EXPECT_EQ(Display(), "777");
  EXPECT_TRUE(test::IsNegativeOf(test::Grab(*form1), before, seven));
  keys.Release(Qt::Key_7, "7");
  const QImage after = test::Grab(*form1);
  // Only the key's rectangle is compared, as the display has gone from "0" to "777" since the
  // first grab.
  EXPECT_EQ(after.copy(seven), before.copy(seven));
}

TEST_F(FormsTest, AKeyStillDownWhenTheWindowLosesTheKeyboardIsReleased) {
  Start();
  Keyboard keys(*form1);
  const QRect eight(form1->Label21->Left(), form1->Label21->Top(), form1->Label21->Width(),
                    form1->Label21->Height());
  const QImage before = test::Grab(*form1).copy(eight);
  keys.Press(Qt::Key_8, "8");
  // Sent by hand while the 8 is still down. The key's picture must return to normal without
  // waiting for a release, which may go to another window.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&test::W(*form1), &deactivate);
  EXPECT_EQ(test::Grab(*form1).copy(eight), before);
  keys.Release(Qt::Key_8, "8");  // the late release changes nothing
  EXPECT_EQ(test::Grab(*form1).copy(eight), before);
  // Losing the keyboard takes back the pressed look, not the action: the one press has entered one
  // 8.
  EXPECT_EQ(Display(), "8");
}

TEST_F(FormsTest, AFailingKeyShowsTheErrorAndItsFaceKeyStaysPressed) {
  Start();
  test::ErrorBoxes boxes;
  Keyboard keys(*form1);
  // Leaves a lone "-" on the display, which is not a number yet. The divide key has to convert it
  // and fails.
  keys.Type("-");
  // Taken once the minus key is up again and before the divide key goes down, so it shows the
  // divide key at rest.
  const QImage before = test::Grab(*form1);
  const QRect divide(form1->Label13->Left(), form1->Label13->Top(), form1->Label13->Width(),
                     form1->Label13->Height());
  keys.Press(Qt::Key_Slash, "/");
  keys.Release(Qt::Key_Slash, "/");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"ミルカル改|'-' は浮動小数点数ではありません."});
  EXPECT_EQ(Display(), "-");
  // As after a failing click: the key stays pressed until its area is repainted.
  EXPECT_TRUE(test::IsNegativeOf(test::Grab(*form1), before, divide));
}

TEST_F(FormsTest, CopyAndPaste) {
  Start();
  test::ErrorBoxes boxes;
  platform::Application& app = platform::Application::Instance();
  Keyboard keys(*form1);
  keys.Type("12+3=");
  keys.Press(Qt::Key_C, "\x03", Qt::ControlModifier);
  EXPECT_EQ(app.ClipboardText(), "15");

  // The blank and the line break have to be trimmed. The 15 that was displayed moves to the back
  // screen, as the next checks show.
  app.SetClipboardText(" 42.5\n");
  keys.Press(Qt::Key_V, "\x16", Qt::ControlModifier);
  EXPECT_EQ(Display(), "42.5");
  EXPECT_EQ(form1->Calc().Regs().BackScreen, "15");

  // The refused paste goes through Shift+Insert, so both paste keys are covered. The display keeps
  // 42.5 and the error reaches the user in a box.
  app.SetClipboardText("abc");
  keys.Press(Qt::Key_Insert, "", Qt::ShiftModifier);
  EXPECT_EQ(Display(), "42.5");
  EXPECT_EQ(boxes.shown,
            std::vector<std::string>{"ミルカル改|'abc' は浮動小数点数ではありません."});
}

TEST_F(FormsTest, ThePointKeyTypesTheSeparator) {
  Start();
  form1->Calc().SetSeparator(',');
  // Types 1 , 5 + 1 =. The sum "2,5" shows that the comma is used in typing, in reading the
  // operand and in writing the result.
  for (auto* key : {form1->Label10, form1->Label26, form1->Label16, form1->Label28, form1->Label10,
                    form1->Label27})
    Click(key);
  EXPECT_EQ(Display(), "2,5");
}

TEST_F(FormsTest, EveryQuickClickEntersItsDigit) {
  Start();
  Click(form1->Label10);
  mouse->Click(Qt::LeftButton, test::Centre(*form1->Label25));
  // The third click passes true, unlike the one before it at the same place, and must still enter
  // its 0: "1", "10", "100".
  mouse->Click(Qt::LeftButton, test::Centre(*form1->Label25), true);
  EXPECT_EQ(Display(), "100");
}

TEST_F(FormsTest, TheDisplayDrawsALongTextSmallerOrItsTailBehindTheMark) {
  Start();
  // At 17 characters the text is too wide for the full font size but fits whole in a smaller one.
  // It is then centred vertically instead of standing at the top.
  form1->SetDisplayText("0.333333333333333");
  EXPECT_EQ(form1->ekisyou->Text(), "0.333333333333333");
  EXPECT_LT(form1->ekisyou->Font().pixelSize, forms::kDisplayFontSize);
  EXPECT_LE(platform::WidthShownWhole(
                platform::MeasureTextExtent(form1->ekisyou->Font(), form1->ekisyou->Text()),
                platform::HorizontalAlign::Right),
            form1->ekisyou->Width());
  EXPECT_EQ(form1->ekisyou->VAlign(), platform::VerticalAlign::Center);

  // Sixty digits don't fit even at the smallest size, so the label shows the mark and the tail of
  // the number.
  const std::string digits(60, '7');
  form1->SetDisplayText(digits);
  EXPECT_EQ(form1->ekisyou->Font().pixelSize, forms::kDisplayMinimumSize);
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the mark.
  EXPECT_EQ(form1->ekisyou->Text().rfind(forms::kContinuedMark, 0), 0u);
  // The cut affects the drawing only: the accessible name and the message opened by clicking the
  // display still give all sixty digits.
  EXPECT_EQ(form1->ekisyou->AccessibleName(), digits);
  EXPECT_EQ(ClickForMessage(form1->ekisyou), digits);

  // A short text must bring back both the size and the alignment; neither may stick from the long
  // one.
  form1->SetDisplayText("15");
  EXPECT_EQ(form1->ekisyou->Font().pixelSize, forms::kDisplayFontSize);
  EXPECT_EQ(form1->ekisyou->VAlign(), platform::VerticalAlign::Top);
}

// The lit mark lies at its place, sized to its "M", whose ink it holds whole: the columns the
// lit mark darkens are as many as the glyph drawn unclipped has. Over the display's corner a
// press goes to the mark while it is lit and to the display while it is not.
TEST_F(FormsTest, TheMemoryMarkIsSizedToItsTextOverTheDisplaysCorner) {
  Start();
  // The background for the count below, so it has to be grabbed before the mark is lit.
  const QImage unlit = test::Grab(*form1);
  form1->ShowIndicator(core::Indicator::Memory, true);
  const platform::Rect mark = form1->memory->Bounds();
  EXPECT_EQ(mark.left, 16);
  EXPECT_EQ(mark.top, 38);
  EXPECT_EQ(mark.GetSize(), platform::MeasureText(form1->memory->Font(), "M"));
  EXPECT_GE(mark.width, 8);

  // Counts the columns holding at least one dark pixel, grey below 100. With a picture from
  // before, the pixel must also have changed, which leaves out dark parts of the window that were
  // already there. QRect's right and bottom are its last pixels, hence <= in both loops.
  const auto darkColumns = [](const QImage& image, const QRect& area, const QImage* before) {
    int columns = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
      bool dark = false;
      for (int y = area.top(); y <= area.bottom() && !dark; ++y) {
        dark =
            qGray(image.pixel(x, y)) < 100 && (!before || image.pixel(x, y) != before->pixel(x, y));
      }
      columns += dark;
    }
    return columns;
  };
  const QImage lit = test::Grab(*form1);
  // Roomy enough, with the baseline at (10, 20), for the letter to be drawn without clipping; its
  // column count is the measure for the mark in the window.
  QImage glyph(40, 30, QImage::Format_RGB32);
  glyph.fill(Qt::white);
  {
    QPainter painter(&glyph);
    painter.setFont(platform::qt::QtFont(form1->memory->Font()));
    painter.setPen(Qt::black);
    painter.drawText(10, 20, QStringLiteral("M"));
  }
  const int whole = darkColumns(glyph, glyph.rect(), nullptr);
  EXPECT_GE(whole, 8);
  // Fewer columns than the free glyph would mean that the mark's rectangle cuts the letter off.
  EXPECT_EQ(darkColumns(lit, test::Rect(*form1->memory), &unlit), whole);

  struct Press {
    // The point pressed, then the label that must be found there with the mark lit and with it
    // unlit; nullptr means no label at all.
    platform::Point at;
    platform::Label* lit;
    platform::Label* unlit;
  };
  // Right() and Bottom() lie one past the mark, so the last pixel is at minus 1 and the next two
  // points are just outside. At (16, 39) only the mark covers the window, so with it unlit nothing
  // is hit.
  const Press presses[] = {
      {{19, 44}, form1->memory, form1->ekisyou},                               // the corner
      {{mark.Right() - 1, mark.Bottom() - 1}, form1->memory, form1->ekisyou},  // its last pixel
      {{mark.Right(), 44}, form1->ekisyou, form1->ekisyou},                    // right of it
      {{19, mark.Bottom()}, form1->ekisyou, form1->ekisyou},                   // below it
      {{16, 39}, form1->memory, nullptr},  // left of the display
  };
  // Sets the mark both ways for each point, so no row depends on the state the previous one left.
  for (const Press& press : presses) {
    form1->ShowIndicator(core::Indicator::Memory, true);
    EXPECT_EQ(form1->LabelAt(press.at), press.lit) << press.at.x << "," << press.at.y;
    form1->ShowIndicator(core::Indicator::Memory, false);
    EXPECT_EQ(form1->LabelAt(press.at), press.unlit) << press.at.x << "," << press.at.y;
  }
}

TEST_F(FormsTest, FaceKeysAreAccessibleButtonsNamedByTheirHints) {
  Start();
  int buttons = 0;
  // Looks at all labels but checks the name only of those with the button role. A key that lost
  // its role would slip through the loop, so the count after it matters.
  for (const auto& label : form1->Labels()) {
    const platform::Accessible& accessible = label->Accessibility();
    if (accessible.role == platform::Accessible::Role::Button) {
      ++buttons;
      EXPECT_EQ(label->AccessibleName(), label->Hint());
    }
  }
  // The 23 calculator keys and four further buttons.
  EXPECT_EQ(buttons, 27);
  // The marks aren't buttons, so the loop passes them by. Their names are words and not the signs
  // they draw.
  EXPECT_EQ(form1->memory->AccessibleName(), "メモリー");
  EXPECT_EQ(form1->plus->AccessibleName(), "プラス");
  EXPECT_EQ(form1->mainasu->AccessibleName(), "マイナス");
}

}  // namespace
