#include "forms/keyboard.h"

#include <array>
#include <utility>

#include "core/errors.h"
#include "core/number_text.h"

namespace forms {
namespace {

using Kind = KeyCommand::Kind;
using platform::Key;

constexpr KeyCommand Face(std::string_view key) { return {Kind::FaceKey, key}; }

// Keys by what they are, then keys by what they type.
constexpr std::array<std::pair<Key, std::string_view>, 34> kKeys = {{
    {Key::Digit0, "0"}, {Key::Digit1, "1"},       {Key::Digit2, "2"},   {Key::Digit3, "3"},
    {Key::Digit4, "4"}, {Key::Digit5, "5"},       {Key::Digit6, "6"},   {Key::Digit7, "7"},
    {Key::Digit8, "8"}, {Key::Digit9, "9"},       {Key::Pad0, "0"},     {Key::Pad1, "1"},
    {Key::Pad2, "2"},   {Key::Pad3, "3"},         {Key::Pad4, "4"},     {Key::Pad5, "5"},
    {Key::Pad6, "6"},   {Key::Pad7, "7"},         {Key::Pad8, "8"},     {Key::Pad9, "9"},
    {Key::Point, "."},  {Key::PadDecimal, "."},   {Key::Plus, "+"},     {Key::PadPlus, "+"},
    {Key::Minus, "-"},  {Key::PadMinus, "-"},     {Key::Multiply, "*"}, {Key::PadMultiply, "*"},
    {Key::Divide, "/"}, {Key::PadDivide, "/"},    {Key::Enter, "="},    {Key::PadEnter, "="},
    {Key::Equals, "="}, {Key::BackSpace, "BACK"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTyped = {{
    {"0", "0"},
    {"1", "1"},
    {"2", "2"},
    {"3", "3"},
    {"4", "4"},
    {"5", "5"},
    {"6", "6"},
    {"7", "7"},
    {"8", "8"},
    {"9", "9"},
    {".", "."},
    {",", "."},
    {"+", "+"},
    {"-", "-"},
    {"*", "*"},
    {"/", "/"},
    {"=", "="},
}};

// With Ctrl: the memory keys by their initials (L for clear, as R M P are read, set, plus).
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kControl = {{
    {"l", "MC"},
    {"r", "MR"},
    {"m", "MS"},
    {"p", "M+"},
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
  if (key.key == Key::Insert) {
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
  if (key.key == Key::Escape) return Face("C");
  if (key.key == Key::Delete) return Face("AC");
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

void Paste(core::Calculator& calc, std::string_view clipboard) {
  const std::string_view text = TrimBlanks(clipboard);
  // A text too long for the conversion error to quote it is refused with the "too long"
  // message, even one that would parse: that message is the only one shorter than its text.
  core::EConvertError refusal = core::ConvertError(text);
  if (refusal.Message().size() < text.size()) throw refusal;
  // Throws the conversion error, also the "too long" one, before anything changes. A text
  // beyond binary64 but inside the parser's range is taken, as a typed one would be; the
  // operator that stores it reports the overflow.
  core::ParseExtended(text, calc.Separator());
  core::Display& display = calc.Screen();
  calc.Regs().BackScreen = display.DisplayText();
  display.SetDisplayText(core::Text(text));
}

}  // namespace forms
