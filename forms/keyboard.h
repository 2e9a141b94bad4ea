#pragma once

// The calculator's keyboard: which keyboard key stands for which face key, and what a pasted
// text does to the display.
//
// Who calls it: TForm1 (Unit1) on every key the window gets and on Ctrl+V; tests/forms checks
// the map and the paste rule without a window.

#include <string>
#include <string_view>

#include "core/calculator.h"

namespace forms {

// A key as the window system reports it: a few keys by name, every other key by the text it
// types (after the keyboard layout and Shift), and the modifiers held.
struct KeyStroke {
  enum class Named { None, Return, Enter, Backspace, Escape, Delete, Insert };
  Named named = Named::None;
  // UTF-8; empty for a key that types nothing. With Control: the key's letter ("c" for
  // Ctrl+C), not the control character it types.
  std::string text;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// What a keyboard key does: a face key (named by the calculator's key words "0".."9", ".",
// "/", "*", "-", "+", "=", "C", "AC", "BACK", "MC", "MR", "MS", "M+"), the clipboard, or
// nothing.
struct KeyCommand {
  enum class Kind { None, FaceKey, Copy, Paste };
  Kind kind = Kind::None;
  std::string_view faceKey;

  friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
};

// The key map:
//   0-9 (main row and keypad)      the digits
//   . and , (and the keypad's)     the point key
//   + - * / (and the keypad's)     the operators
//   Return, keypad Enter, =        equals
//   BackSpace                      back
//   Esc                            clear
//   Delete                         all clear
//   Ctrl+L / Ctrl+R / Ctrl+M / Ctrl+P   memory clear / read / set / plus
//   Ctrl+C, Ctrl+Insert            copy the display text
//   Ctrl+V, Shift+Insert           paste
// Alt with anything, and Ctrl with anything else, is no calculator key.
KeyCommand CommandFor(const KeyStroke& key);

// A pasted text: blanks around it trimmed, a text the number parser accepts replaces the
// display as if typed, the back text taking the display first as a digit key does. Anything
// else raises the conversion error for the trimmed text (which is the "too long" message for
// a text beyond the 4096-byte rule) and leaves the registers and the display as they were.
void Paste(core::Calculator& calc, std::string_view clipboard);

// The text pasted after trimming: spaces, tabs, line breaks and ideographic spaces at either
// end go.
std::string_view TrimBlanks(std::string_view text);

}  // namespace forms
