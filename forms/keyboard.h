#pragma once

// The calculator's keyboard: which keyboard key stands for which face key, and what a pasted
// text does to the display.
//
// Who calls it: TForm1 (Unit1) on every key the window gets; tests/forms checks the map and
// the paste rule without a window.

#include <string>
#include <string_view>

#include "core/calculator.h"
#include "core/keys.h"
#include "platform/types.h"

namespace forms {

// What a keyboard key does: a face key (the calculator key it is), the clipboard, or nothing.
struct KeyCommand {
  enum class Kind { None, FaceKey, Copy, Paste };
  Kind kind = Kind::None;
  core::Key key{};  // the face key's calculator key; only for Kind::FaceKey

  friend constexpr bool operator==(const KeyCommand& a, const KeyCommand& b) {
    return a.kind == b.kind && (a.kind != Kind::FaceKey || a.key == b.key);
  }
};

// The key map:
//   0-9 (main row and keypad)           the digits
//   . and , (and the keypad's decimal)  the point key
//   + - * / (and the keypad's)          the operators
//   Enter, keypad Enter, =              equals
//   BackSpace                           back
//   Esc                                 clear
//   Delete                              all clear
//   Ctrl+L / Ctrl+R / Ctrl+M / Ctrl+P   memory clear / read / set / plus
//   Ctrl+C, Ctrl+Insert                 copy the display text
//   Ctrl+V, Shift+Insert                paste
// Shift may be held for what it types; Alt with anything, and Ctrl with anything else, is no
// calculator key.
KeyCommand CommandFor(const platform::KeyEvent& key);

// A pasted text: blanks around it trimmed, a text the number parser accepts replaces the
// display as if typed, the back text taking the display first as a digit key does. An empty
// or blank clipboard does nothing. Anything else raises the conversion error for the trimmed text
// (which is the "too long" message for a text beyond the 4096-byte rule) and leaves the registers
// and the display as they were.
void Paste(core::Calculator& calc, std::string_view clipboard);

// The text pasted after trimming: spaces, tabs, line breaks and ideographic spaces at either
// end go.
std::string_view TrimBlanks(std::string_view text);

}  // namespace forms
