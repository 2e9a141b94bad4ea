#pragma once

// The small value types of the window layer: points, sizes and rectangles in window or screen
// pixels, colours, pictures (32-bit pixel buffers), font descriptions and key events. Texts are
// UTF-8 in std::string throughout the layer.
//
// Who calls it: every platform/*.h, the forms, and each backend (platform/qt, platform/win32),
// which converts these to its toolkit's own types.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Point {
  int x = 0;
  int y = 0;

  friend bool operator==(const Point&, const Point&) = default;
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
  int width = 0;
  int height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle of whole pixels: `left` and `top` are inside it, `Right()` and `Bottom()` (the
// first column and row past it) are not.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool Contains(Point p) const {
    return p.x >= left && p.x < Right() && p.y >= top && p.y < Bottom();
  }
  // The middle pixel, rounded towards the top left.
  Point Centre() const { return {left + (width - 1) / 2, top + (height - 1) / 2}; }
  Point TopLeft() const { return {left, top}; }
  Size GetSize() const { return {width, height}; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

// An opaque colour.
struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  // From 0xRRGGBB.
  static constexpr Color Rgb(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)};
  }
  constexpr std::uint32_t Argb() const {
    return 0xFF000000u | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
  }

  friend bool operator==(const Color&, const Color&) = default;
};

// A picture: `width` x `height` pixels, rows from the top, each pixel 0xAARRGGBB. An opaque
// picture's alpha is 0xFF everywhere and is drawn as it is, without blending.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool opaque = true;

  bool IsNull() const { return width <= 0 || height <= 0; }
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }

  friend bool operator==(const Picture&, const Picture&) = default;
};

// A font as the windows name it: the family by its system name (for example "ＭＳ 明朝"; each
// backend maps it to what the system has), the size in pixels, bold and italic.
struct FontDescription {
  std::string family;
  int pixelSize = 12;
  bool bold = false;
  bool italic = false;

  friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// The keys a form tells apart; every other key arrives as KeyboardKey::Other with its text.
enum class KeyboardKey {
  Other,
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
  Pad0,
  Pad1,
  Pad2,
  Pad3,
  Pad4,
  Pad5,
  Pad6,
  Pad7,
  Pad8,
  Pad9,
  Point,       // "." on the main keyboard
  PadDecimal,  // the keypad's decimal key (whatever it types)
  Plus,
  Minus,
  Multiply,  // "*"
  Divide,    // "/"
  PadPlus,
  PadMinus,
  PadMultiply,
  PadDivide,
  Enter,
  PadEnter,
  Equals,
  BackSpace,
  Escape,
  Delete,
  Insert,
  Space,
  Menu,
  F4,
};

enum Modifier : unsigned {
  kNoModifier = 0,
  kShift = 1u << 0,
  kCtrl = 1u << 1,
  kAlt = 1u << 2,
};

// One key going down (or, with autoRepeat, held down) or up.
struct KeyEvent {
  KeyboardKey key = KeyboardKey::Other;
  // What the key types, UTF-8; empty for keys that type nothing. With Ctrl held, a letter key
  // gives its letter in lower case ("c" for Ctrl+C), not the control character.
  std::string text;
  // The physical key (the backend's scan code; 0 when unknown): a release carries the code of
  // its press, while its key and text may differ (Shift let go first).
  unsigned physical = 0;
  // Modifier bits held with the key.
  unsigned modifiers = kNoModifier;
  bool autoRepeat = false;

  // Exactly these modifiers are held, no others.
  bool Only(unsigned wanted) const { return modifiers == wanted; }
};

}  // namespace platform
