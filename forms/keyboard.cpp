// The keyboard map and the paste rule (forms/keyboard.h).

#include "forms/keyboard.h"

#include <array>
#include <utility>

#include "core/errors.h"
#include "core/number_text.h"

namespace forms {
namespace {

using Kind = KeyCommand::Kind;
using core::Key;
using platform::KeyboardKey;

constexpr KeyCommand Face(Key key) { return {Kind::FaceKey, key}; }

// Keys by what they are, then keys by what they type.
constexpr std::array<std::pair<KeyboardKey, Key>, 34> kKeys = {{
    {KeyboardKey::Digit0, Key::Digit0},     {KeyboardKey::Digit1, Key::Digit1},
    {KeyboardKey::Digit2, Key::Digit2},     {KeyboardKey::Digit3, Key::Digit3},
    {KeyboardKey::Digit4, Key::Digit4},     {KeyboardKey::Digit5, Key::Digit5},
    {KeyboardKey::Digit6, Key::Digit6},     {KeyboardKey::Digit7, Key::Digit7},
    {KeyboardKey::Digit8, Key::Digit8},     {KeyboardKey::Digit9, Key::Digit9},
    {KeyboardKey::Pad0, Key::Digit0},       {KeyboardKey::Pad1, Key::Digit1},
    {KeyboardKey::Pad2, Key::Digit2},       {KeyboardKey::Pad3, Key::Digit3},
    {KeyboardKey::Pad4, Key::Digit4},       {KeyboardKey::Pad5, Key::Digit5},
    {KeyboardKey::Pad6, Key::Digit6},       {KeyboardKey::Pad7, Key::Digit7},
    {KeyboardKey::Pad8, Key::Digit8},       {KeyboardKey::Pad9, Key::Digit9},
    {KeyboardKey::Point, Key::Point},       {KeyboardKey::PadDecimal, Key::Point},
    {KeyboardKey::Plus, Key::Plus},         {KeyboardKey::PadPlus, Key::Plus},
    {KeyboardKey::Minus, Key::Minus},       {KeyboardKey::PadMinus, Key::Minus},
    {KeyboardKey::Multiply, Key::Multiply}, {KeyboardKey::PadMultiply, Key::Multiply},
    {KeyboardKey::Divide, Key::Divide},     {KeyboardKey::PadDivide, Key::Divide},
    {KeyboardKey::Enter, Key::Equals},      {KeyboardKey::PadEnter, Key::Equals},
    {KeyboardKey::Equals, Key::Equals},     {KeyboardKey::BackSpace, Key::Back},
}};

// The characters typed by keys the window system names no better (a "," key, a layout's own).
constexpr std::array<std::pair<std::string_view, Key>, 17> kTyped = {{
    {"0", Key::Digit0},
    {"1", Key::Digit1},
    {"2", Key::Digit2},
    {"3", Key::Digit3},
    {"4", Key::Digit4},
    {"5", Key::Digit5},
    {"6", Key::Digit6},
    {"7", Key::Digit7},
    {"8", Key::Digit8},
    {"9", Key::Digit9},
    {".", Key::Point},
    {",", Key::Point},
    {"+", Key::Plus},
    {"-", Key::Minus},
    {"*", Key::Multiply},
    {"/", Key::Divide},
    {"=", Key::Equals},
}};

// With Ctrl: the memory keys by their initials (L for clear, as R M P are read, set, plus).
constexpr std::array<std::pair<std::string_view, Key>, 4> kControl = {{
    {"l", Key::MemoryClear},
    {"r", Key::MemoryRead},
    {"m", Key::MemorySet},
    {"p", Key::MemoryPlus},
}};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool Blank(std::string_view text, size_t at, size_t& length) {
  static constexpr std::string_view kIdeographicSpace = "\u3000";
  const char c = text[at];
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
    length = 1;
    return true;
  }
  if (text.substr(at, kIdeographicSpace.size()) == kIdeographicSpace) {
    length = kIdeographicSpace.size();
    return true;
  }
  return false;
}

}  // namespace

KeyCommand CommandFor(const platform::KeyEvent& key) {
  const bool shift = (key.modifiers & platform::kShift) != 0;
  const bool control = (key.modifiers & platform::kCtrl) != 0;
  if ((key.modifiers & platform::kAlt) != 0) return {};
  if (key.key == KeyboardKey::Insert) {
    if (key.Only(platform::kCtrl)) return {Kind::Copy, {}};
    if (key.Only(platform::kShift)) return {Kind::Paste, {}};
    return {};
  }
  if (control) {
    if (shift) return {};
    const std::string letter = Lower(key.text);
    if (letter == "c") return {Kind::Copy, {}};
    if (letter == "v") return {Kind::Paste, {}};
    for (const auto& [typed, face] : kControl) {
      if (letter == typed) return Face(face);
    }
    return {};
  }
  if (key.key == KeyboardKey::Escape) return Face(Key::Clear);
  if (key.key == KeyboardKey::Delete) return Face(Key::AllClear);
  for (const auto& [which, face] : kKeys) {
    if (key.key == which) return Face(face);
  }
  for (const auto& [typed, face] : kTyped) {
    if (key.text == typed) return Face(face);
  }
  return {};
}

std::string_view TrimBlanks(std::string_view text) {
  size_t length = 0;
  size_t begin = 0;
  while (begin < text.size() && Blank(text, begin, length)) begin += length;
  size_t end = text.size();
  for (;;) {
    // A blank ends the text if one starts at end - 1 (ASCII) or end - 3 (the ideographic one).
    if (end > begin && Blank(text, end - 1, length) && length == 1) {
      end -= 1;
    } else if (end >= begin + 3 && Blank(text, end - 3, length) && length == 3) {
      end -= 3;
    } else {
      break;
    }
  }
  return text.substr(begin, end - begin);
}

char GroupSeparatorFor(char separator) {
  if (separator == '.') return ',';
  if (separator == ',') return '.';
  return '\0';
}

std::string PastedNumber(std::string_view text, char separator) {
  // U+FF01 to U+FF3F are EF BC 81 to EF BC BF in UTF-8, U+FF40 to U+FF5E are EF BD 80 to
  // EF BD 9E; their ASCII forms are U+0021 to U+007E in the same order.
  std::string number;
  number.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (at + 2 < text.size() && byte(at) == 0xEF) {
      const unsigned char second = byte(at + 1);
      const unsigned char third = byte(at + 2);
      if (second == 0xBC && third >= 0x81 && third <= 0xBF) {
        number += static_cast<char>(0x21 + (third - 0x81));
        at += 2;
        continue;
      }
      if (second == 0xBD && third >= 0x80 && third <= 0x9E) {
        number += static_cast<char>(0x60 + (third - 0x80));
        at += 2;
        continue;
      }
    }
    number += text[at];
  }

  // The integer part: after a sign, the digits and group separators up to whatever ends them
  // (the decimal separator, the exponent, the end).
  const char group = GroupSeparatorFor(separator);
  if (group == '\0') return number;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t begin = 0;
  if (begin < number.size() && (number[begin] == '+' || number[begin] == '-')) ++begin;
  size_t end = begin;
  while (end < number.size() && (digit(number[end]) || number[end] == group)) ++end;
  const std::string_view whole = std::string_view(number).substr(begin, end - begin);
  const size_t firstGroup = whole.find(group);
  if (firstGroup == std::string_view::npos) return number;
  // One to three digits, then each group separator followed by exactly three digits.
  if (firstGroup < 1 || firstGroup > 3 || (whole.size() - firstGroup) % 4 != 0) return number;
  for (size_t at = firstGroup; at < whole.size(); at += 4) {
    if (whole[at] != group || !digit(whole[at + 1]) || !digit(whole[at + 2]) ||
        !digit(whole[at + 3])) {
      return number;
    }
  }
  std::string ungrouped = number.substr(0, begin);
  for (char c : whole) {
    if (c != group) ungrouped += c;
  }
  ungrouped.append(number, end);
  return ungrouped;
}

void Paste(core::Calculator& calc, std::string_view clipboard) {
  const std::string_view text = TrimBlanks(clipboard);
  // An empty or blank clipboard holds nothing to paste.
  if (text.empty()) return;
  // A text too long for the conversion error to quote it is refused with the "too long"
  // message, even one that would parse: that message is the only one shorter than its text.
  core::EConvertError refusal = core::ConvertError(text);
  if (refusal.Message().size() < text.size()) throw refusal;
  const std::string number = PastedNumber(text, calc.Separator());
  // Refused before anything changes, quoting what was pasted rather than what it was read as.
  // A text beyond binary64 but inside the parser's range is taken, as a typed one would be;
  // the operator that stores it reports the overflow.
  try {
    core::ParseExtended(number, calc.Separator());
  } catch (const core::EConvertError&) {
    throw refusal;
  }
  core::Display& display = calc.Screen();
  calc.Regs().BackScreen = display.DisplayText();
  display.SetDisplayText(core::Text(number));
}

}  // namespace forms
