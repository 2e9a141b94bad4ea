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

// A pasted text: blanks around it trimmed, then read as a number the way people write one
// (PastedNumber); a number the parser accepts replaces the display as if typed, in its ASCII
// form, the back text taking the display first as a digit key does. An empty or blank
// clipboard does nothing. Anything else raises the conversion error quoting the trimmed text as
// it was pasted (the "too long" message for a text beyond the 4096-byte rule) and leaves the
// registers and the display as they were.
void Paste(core::Calculator& calc, std::string_view clipboard);

// The text pasted after trimming: spaces, tabs, line breaks and ideographic spaces at either
// end go.
std::string_view TrimBlanks(std::string_view text);

// The number text a trimmed paste stands for. Each full-width form (U+FF01 to U+FF5E: "１２３",
// "．", "－", "Ｅ") becomes its ASCII character; then the group separator of the decimal
// separator `separator` (GroupSeparatorFor) is dropped where it stands between groups of three
// digits before the decimal separator ("1,234.5" under ".", "1.234,5" under ","). A group
// separator anywhere else ("1,23", ",123", "1,,234", one after the decimal separator) is left
// in place, for the parser to refuse. Only a paste is read this way: the display text and the
// settings file are parsed as they stand.
std::string PastedNumber(std::string_view text, char separator);

// The group separator written with a decimal separator: "," with ".", "." with ","; with any
// other separator none ('\0').
char GroupSeparatorFor(char separator);

}  // namespace forms
