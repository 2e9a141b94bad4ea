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

void Calculator::TakeOperand() {
  if (display_.DisplayText().Empty()) display_.SetDisplayText("0");
  regs_.BackCache = Parse(display_.DisplayText().View(), separator_);
  display_.SetDisplayText("0");
  SetIndicators(isLeave, isHide, isHide);
}

void Calculator::Label10Click(char key) {
  const bool point = key == '.';
  if (!point && (key < '0' || key > '9')) return;
  regs_.BackScreen = display_.DisplayText();
  // Copies of a Text share its bytes, and appending to the display (the longest view of its
  // buffer) grows it in place: a key costs the same on a display of any length.
  Text text = display_.DisplayText();
  if (!point && text == "0") text = Text();
  if (point && text.Empty()) return;
  text.Append(point ? std::string_view(".") : std::string_view(&key, 1));
  display_.SetDisplayText(std::move(text));
}

void Calculator::Label13Click() {
  TakeOperand();
  regs_.PendingOp = "/";
}

void Calculator::Label18Click() {
  TakeOperand();
  regs_.PendingOp = "*";
}

void Calculator::Label23Click() {
  const Text& text = display_.DisplayText();
  if (text == "0" || text == "-") {
    const bool startSign = text == "0";
    regs_.BackScreen = text;
    display_.SetDisplayText(startSign ? "-" : "0");
    return;
  }
  TakeOperand();
  SetIndicators(isLeave, isLeave, isShow);
  regs_.PendingOp = "-";
}

void Calculator::Label28Click() {
  TakeOperand();
  SetIndicators(isLeave, isShow, isLeave);
  regs_.PendingOp = "+";
}

void Calculator::Label27Click() {
  regs_.BackScreen = display_.DisplayText();
  const double operand = Parse(display_.DisplayText().View(), separator_);
  const std::string& op = regs_.PendingOp;
  if (op == "/") {
    regs_.MainValue = Divide(regs_.BackCache, operand);
  } else if (op == "*") {
    regs_.MainValue = Multiply(regs_.BackCache, operand);
  } else if (op == "+") {
    regs_.MainValue = Add(regs_.BackCache, operand);
  } else if (op == "-") {
    regs_.MainValue = Subtract(regs_.BackCache, operand);
  }
  SetIndicators(isLeave, isHide, isHide);
  display_.SetDisplayText(Format(regs_.MainValue, separator_));
}

void Calculator::Label7Click() {
  regs_.PendingOp.clear();
  display_.SetDisplayText("0");
  regs_.BackCache = 0;
  regs_.MainValue = 0;
  SetIndicators(isLeave, isHide, isHide);
}

void Calculator::Label8Click() {
  regs_.PendingOp.clear();
  display_.SetDisplayText("0");
  regs_.BackCache = 0;
  regs_.MainValue = 0;
  regs_.MemoryValue = 0;
  SetIndicators(isHide, isHide, isHide);
}

void Calculator::Label6Click() { display_.SetDisplayText(regs_.BackScreen); }

void Calculator::Label9Click() {
  regs_.MemoryValue = 0;
  SetIndicators(isHide, isLeave, isLeave);
}

void Calculator::Label14Click() { display_.SetDisplayText(Format(regs_.MemoryValue, separator_)); }

void Calculator::Label19Click() {
  regs_.MemoryValue = Parse(display_.DisplayText().View(), separator_);
  SetIndicators(isShow, isLeave, isLeave);
}

void Calculator::Label24Click() {
  regs_.MemoryValue =
      MemoryPlus(ParseExtended(display_.DisplayText().View(), separator_), regs_.MemoryValue);
}

}  // namespace core
