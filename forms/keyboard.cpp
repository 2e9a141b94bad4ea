#include "forms/keyboard.h"

#include <array>
#include <utility>

#include "core/errors.h"
#include "core/number_text.h"

namespace forms {
namespace {

using Kind = KeyCommand::Kind;
using Named = KeyStroke::Named;

constexpr KeyCommand Face(std::string_view key) { return {Kind::FaceKey, key}; }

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

KeyCommand CommandFor(const KeyStroke& key) {
  if (key.alt) return {};
  if (key.control) {
    if (key.named == Named::Insert && !key.shift) return {Kind::Copy, {}};
    const std::string letter = Lower(key.text);
    if (key.shift) return {};
    if (letter == "c") return {Kind::Copy, {}};
    if (letter == "v") return {Kind::Paste, {}};
    for (const auto& [typed, face] : kControl) {
      if (letter == typed) return Face(face);
    }
    return {};
  }
  switch (key.named) {
    case Named::Return:
    case Named::Enter:
      return Face("=");
    case Named::Backspace:
      return Face("BACK");
    case Named::Escape:
      return Face("C");
    case Named::Delete:
      return Face("AC");
    case Named::Insert:
      return key.shift ? KeyCommand{Kind::Paste, {}} : KeyCommand{};
    case Named::None:
      break;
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
