/*
 * Runs the calculator's keys as a small state machine over the registers and a Display it only
 * refers to. Digit builds up the display text; an operator key parses that text into BackCache and
 * records PendingOp; Equals parses the text again as the right operand and shows the formatted
 * result. The number being typed therefore lives only in the display, and parsing and formatting
 * must use the same separator.
 */
#include "core/calculator.h"

#include "core/arithmetic.h"
#include "core/number_text.h"

namespace core {

Calculator::Calculator(Display& display, char separator)
    : display_(display), separator_(separator) {}

void Calculator::Reset() {
  regs_ = Registers{};
  display_.SetDisplayText("0");
  SetIndicators(isHide, isHide, isHide);
}

void Calculator::SetIndicators(TIndicatorSwitch memory, TIndicatorSwitch plus,
                               TIndicatorSwitch minus) {
  const auto apply = [this](Indicator which, TIndicatorSwitch change) {
    if (change == isShow) display_.ShowIndicator(which, true);
    if (change == isHide) display_.ShowIndicator(which, false);
  };
  apply(Indicator::Memory, memory);
  apply(Indicator::Plus, plus);
  apply(Indicator::Minus, minus);
}

// Overwrites BackCache without carrying out an operation already pending: 2 + 3 + 4 = takes 2,
// then 3, and gives 7. Parsing comes before the display is reset, so a text that fails to parse
// stays visible and the caller's PendingOp is not reached.
void Calculator::TakeOperand() {
  if (display_.DisplayText().Empty()) display_.SetDisplayText("0");
  regs_.BackCache = Parse(display_.DisplayText().View(), separator_);
  display_.SetDisplayText("0");
  SetIndicators(isLeave, isHide, isHide);
}

void Calculator::Digit(char key) {
  // The point key types "." or, where the window types the locale's separator, that.
  const bool point = key == '.' || key == separator_;
  if (!point && (key < '0' || key > '9')) return;
  regs_.BackScreen = display_.DisplayText();
  // Copies of a Text share its bytes, and appending to the display (the longest view of its
  // buffer) grows it in place: a key costs the same on a display of any length.
  Text text = display_.DisplayText();
  // A lone "0" gives way to a digit but not to the point: "0" then 5 is "5", "0" then the point is
  // "0.".
  if (!point && text == "0") text = Text();
  if (point && text.Empty()) return;
  text.Append(std::string_view(&key, 1));
  display_.SetDisplayText(std::move(text));
}

void Calculator::Divide() {
  TakeOperand();
  regs_.PendingOp = Operation::Divide;
}

void Calculator::Multiply() {
  TakeOperand();
  regs_.PendingOp = Operation::Multiply;
}

// The sign branch leaves BackCache and PendingOp alone, so after 6 and multiply, which resets the
// display to "0", minus then 2 enters "-2".
void Calculator::Minus() {
  const Text& text = display_.DisplayText();
  if (text == "0" || text == "-") {
    const bool startSign = text == "0";
    regs_.BackScreen = text;
    display_.SetDisplayText(startSign ? "-" : "0");
    return;
  }
  TakeOperand();
  SetIndicators(isLeave, isLeave, isShow);
  regs_.PendingOp = Operation::Minus;
}

void Calculator::Plus() {
  TakeOperand();
  SetIndicators(isLeave, isShow, isLeave);
  regs_.PendingOp = Operation::Plus;
}

// BackCache and PendingOp survive, so a repeat reuses the left operand: 10 - 3 gives 7, then 10 -
// 7 gives 3. If the arithmetic throws, MainValue, the marks and the display stay, though
// BackScreen is already replaced.
void Calculator::Equals() {
  regs_.BackScreen = display_.DisplayText();
  const double operand = Parse(display_.DisplayText().View(), separator_);
  switch (regs_.PendingOp) {
    case Operation::Divide:
      // Qualified because the member Divide() hides the free function.
      regs_.MainValue = core::Divide(regs_.BackCache, operand);
      break;
    case Operation::Multiply:
      regs_.MainValue = core::Multiply(regs_.BackCache, operand);
      break;
    case Operation::Plus:
      regs_.MainValue = Add(regs_.BackCache, operand);
      break;
    case Operation::Minus:
      regs_.MainValue = Subtract(regs_.BackCache, operand);
      break;
    case Operation::None:
      break;
  }
  SetIndicators(isLeave, isHide, isHide);
  display_.SetDisplayText(Format(regs_.MainValue, separator_));
}

// BackScreen is kept, so Back can still bring back an earlier text.
void Calculator::Clear() {
  regs_.PendingOp = Operation::None;
  display_.SetDisplayText("0");
  regs_.BackCache = 0;
  regs_.MainValue = 0;
  SetIndicators(isLeave, isHide, isHide);
}

void Calculator::AllClear() {
  regs_.PendingOp = Operation::None;
  display_.SetDisplayText("0");
  regs_.BackCache = 0;
  regs_.MainValue = 0;
  regs_.MemoryValue = 0;
  SetIndicators(isHide, isHide, isHide);
}

void Calculator::Back() { display_.SetDisplayText(regs_.BackScreen); }

void Calculator::MemoryClear() {
  regs_.MemoryValue = 0;
  SetIndicators(isHide, isLeave, isLeave);
}

void Calculator::MemoryRead() { display_.SetDisplayText(Format(regs_.MemoryValue, separator_)); }

void Calculator::MemorySet() {
  regs_.MemoryValue = Parse(display_.DisplayText().View(), separator_);
  SetIndicators(isShow, isLeave, isLeave);
}

void Calculator::MemoryPlus() {
  regs_.MemoryValue =
      core::MemoryPlus(ParseExtended(display_.DisplayText().View(), separator_), regs_.MemoryValue);
}

}  // namespace core
