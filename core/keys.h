#pragma once

// The calculator's keys by one vocabulary: Key names a key in the code, its word names it in
// text. The words are what the probe's command line, the key sequence data, the end-to-end
// harness and the asset tests call the keys: "0".."9", ".", "/", "*", "-", "+", "=", "C", "AC",
// "BACK", "MC", "MR", "MS", "M+". Press runs a key's method on a Calculator.
//
// Who calls it: the probe (tools/) and the tests that name keys by their words; the window
// (forms/) names its face keys and keyboard keys by Key and calls the Calculator's methods from
// its labels' handlers directly.

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "core/calculator.h"

namespace core {

enum class Key {
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Point,
  Divide,
  Multiply,
  Minus,
  Plus,
  Equals,
  Clear,
  AllClear,
  Back,
  MemoryClear,
  MemoryRead,
  MemorySet,
  MemoryPlus,
};

struct KeyWords {
  Key key;
  std::string_view word;  // the key in text
  std::string_view name;  // the enumerator's name, usable as an identifier (test row names)
};

// Every key once, in the order of Key.
inline constexpr KeyWords kKeys[] = {
    {Key::Digit0, "0", "Digit0"},
    {Key::Digit1, "1", "Digit1"},
    {Key::Digit2, "2", "Digit2"},
    {Key::Digit3, "3", "Digit3"},
    {Key::Digit4, "4", "Digit4"},
    {Key::Digit5, "5", "Digit5"},
    {Key::Digit6, "6", "Digit6"},
    {Key::Digit7, "7", "Digit7"},
    {Key::Digit8, "8", "Digit8"},
    {Key::Digit9, "9", "Digit9"},
    {Key::Point, ".", "Point"},
    {Key::Divide, "/", "Divide"},
    {Key::Multiply, "*", "Multiply"},
    {Key::Minus, "-", "Minus"},
    {Key::Plus, "+", "Plus"},
    {Key::Equals, "=", "Equals"},
    {Key::Clear, "C", "Clear"},
    {Key::AllClear, "AC", "AllClear"},
    {Key::Back, "BACK", "Back"},
    {Key::MemoryClear, "MC", "MemoryClear"},
    {Key::MemoryRead, "MR", "MemoryRead"},
    {Key::MemorySet, "MS", "MemorySet"},
    {Key::MemoryPlus, "M+", "MemoryPlus"},
};

constexpr bool InKeyOrder() {
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (static_cast<std::size_t>(kKeys[i].key) != i) return false;
  return std::size(kKeys) == static_cast<std::size_t>(Key::MemoryPlus) + 1;
}
static_assert(InKeyOrder(), "kKeys lists every Key once, in the order of Key");

constexpr const KeyWords& KeyEntry(Key key) { return kKeys[static_cast<std::size_t>(key)]; }
constexpr std::string_view KeyWord(Key key) { return KeyEntry(key).word; }
constexpr std::string_view KeyName(Key key) { return KeyEntry(key).name; }

// The character a digit key or the point key types ('0'..'9', '.'); '\0' for the other keys.
constexpr char DigitCharacter(Key key) {
  if (key >= Key::Digit0 && key <= Key::Digit9)
    return static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(Key::Digit0)));
  return key == Key::Point ? '.' : '\0';
}

// The key of a word, matched exactly (case counts: "c" is no key); nothing for another word.
constexpr std::optional<Key> FindKey(std::string_view word) {
  for (const KeyWords& entry : kKeys)
    if (entry.word == word) return entry.key;
  return std::nullopt;
}

// The word of the key that set the pending operation; empty for none.
constexpr std::string_view OperationWord(Operation operation) {
  switch (operation) {
    case Operation::Divide:
      return KeyWord(Key::Divide);
    case Operation::Multiply:
      return KeyWord(Key::Multiply);
    case Operation::Minus:
      return KeyWord(Key::Minus);
    case Operation::Plus:
      return KeyWord(Key::Plus);
    case Operation::None:
      break;
  }
  return {};
}

// Runs the key's method; what it throws passes through.
void Press(Calculator& calc, Key key);

}  // namespace core
