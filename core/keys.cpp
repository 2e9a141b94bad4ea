// Press: a key's method on the calculator (keys.h names the keys).

#include "core/keys.h"

namespace core {

// The switch has no default, so a Key added without a case here falls out of it and the press does
// nothing.
void Press(Calculator& calc, Key key) {
  switch (key) {
    case Key::Digit0:
    case Key::Digit1:
    case Key::Digit2:
    case Key::Digit3:
    case Key::Digit4:
    case Key::Digit5:
    case Key::Digit6:
    case Key::Digit7:
    case Key::Digit8:
    case Key::Digit9:
    case Key::Point:
      // The eleven typing keys share this call: Digit7 passes '7' and Point passes '.', whatever
      // separator number texts use. The '\0' DigitCharacter gives for other keys can't arrive,
      // since only these cases lead here.
      calc.Digit(DigitCharacter(key));
      return;
    case Key::Divide:
      calc.Divide();
      return;
    case Key::Multiply:
      calc.Multiply();
      return;
    case Key::Minus:
      calc.Minus();
      return;
    case Key::Plus:
      calc.Plus();
      return;
    case Key::Equals:
      calc.Equals();
      return;
    case Key::Clear:
      calc.Clear();
      return;
    case Key::AllClear:
      calc.AllClear();
      return;
    case Key::Back:
      calc.Back();
      return;
    case Key::MemoryClear:
      calc.MemoryClear();
      return;
    case Key::MemoryRead:
      calc.MemoryRead();
      return;
    case Key::MemorySet:
      calc.MemorySet();
      return;
    case Key::MemoryPlus:
      calc.MemoryPlus();
      return;
  }
}

}  // namespace core
