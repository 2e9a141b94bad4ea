#pragma once

// The calculator core: everything the calculator computes, with no window and no file.
//
//   text.h            Text, the display and back texts (shared, append-cheap bytes)
//   errors.h          Exception and its kinds, the message texts, the code page 932 byte count
//   number_text.h     Parse and Format between text and binary64, the decimal separator
//   decimal_binary.h  (inside Parse) the exact decimal -> long double rounding
//   arithmetic.h      the four operations and memory plus, computed with a 64-bit significand
//   calculator.h      Registers, the Display interface and Calculator, one method per key
//   keys.h            the keys: their names in code and words in text, pressing one
//
// Who calls it: the calculator window (forms/Unit1) runs a key's method when the key is
// clicked and implements Display over its labels; the settings (settings/) read and write the
// registers; the probe (tools/) drives it from the command line. Errors are thrown, never
// caught here. Only the C++ standard library is used, and nothing that reads the C locale.

#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/text.h"

namespace core {

// The operation that equals carries out: the last of divide, multiply, minus (as subtract)
// and plus since the last clear.
enum class Operation { None, Divide, Multiply, Minus, Plus };

// The registers besides the display text and the marks, which the window holds.
struct Registers {
  double BackCache = 0;
  double MainValue = 0;
  double MemoryValue = 0;
  Operation PendingOp = Operation::None;
  Text BackScreen = "0";
};

enum class Indicator { Memory, Plus, Minus };

// Where the display text and the three marks live: the window's labels, or a plain struct in
// tests and the probe.
class Display {
 public:
  virtual ~Display() = default;
  virtual const Text& DisplayText() const = 0;
  virtual void SetDisplayText(Text text) = 0;
  virtual bool IndicatorShown(Indicator which) const = 0;
  virtual void ShowIndicator(Indicator which, bool shown) = 0;
};

// One byte per mark. Any other value than isShow or isHide leaves the mark as it is.
using TIndicatorSwitch = unsigned char;
inline constexpr TIndicatorSwitch isLeave = 0;
inline constexpr TIndicatorSwitch isShow = 1;
inline constexpr TIndicatorSwitch isHide = 2;

// The calculator: the registers and one method per key. A method that throws stops at the
// failing step; what it did before stays done.
class Calculator {
 public:
  explicit Calculator(Display& display, char separator = '.');

  Registers& Regs() { return regs_; }
  const Registers& Regs() const { return regs_; }
  Display& Screen() { return display_; }
  const Display& Screen() const { return display_; }
  char Separator() const { return separator_; }
  void SetSeparator(char separator) { separator_ = separator; }

  // Every register, the display text and the marks to their start values.
  void Reset();

  void SetIndicators(TIndicatorSwitch memory, TIndicatorSwitch plus, TIndicatorSwitch minus);
  void TakeOperand();

  // Digits '0'..'9', and the point key as '.' or as the separator (which it then types);
  // others do nothing.
  void Digit(char key);
  void Divide();
  void Multiply();
  void Minus();  // on "0" starts a negative entry, on "-" takes it back; else subtract
  void Plus();
  void Equals();  // carries out the pending operation (again on each press)
  void Clear();   // the entry and the operation; the memory stays
  void AllClear();
  void Back();  // the display text from before the last digit, sign entry or equals
  void MemoryClear();
  void MemoryRead();
  void MemorySet();
  void MemoryPlus();

 private:
  Display& display_;
  char separator_;
  Registers regs_;
};

// A Display held in plain members, for tests and the probe.
class PlainDisplay : public Display {
 public:
  const Text& DisplayText() const override { return text_; }
  void SetDisplayText(Text text) override { text_ = std::move(text); }
  bool IndicatorShown(Indicator which) const override { return marks_[static_cast<int>(which)]; }
  void ShowIndicator(Indicator which, bool shown) override {
    marks_[static_cast<int>(which)] = shown;
  }

 private:
  Text text_ = "0";
  bool marks_[3] = {false, false, false};
};

}  // namespace core
