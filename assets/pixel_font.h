#pragma once

#include <span>
#include <string_view>

namespace assets {

// One glyph of our own pixel fonts: rows of '#' (ink) and '.' (no ink), all of one width.
struct Glyph {
  char32_t Code;
  std::span<const std::string_view> Rows;

  int Width() const { return Rows.empty() ? 0 : static_cast<int>(Rows.front().size()); }
  int Height() const { return static_cast<int>(Rows.size()); }
  bool Ink(int x, int y) const { return Rows[y][x] == '#'; }
};

// The three fonts the pictures use. Each returns nullptr for a code it does not hold.
//   LegendGlyph    the key legends, 8 px tall; U+2715 is the exit cross, U+232B the back arrow
//   WordMarkGlyph  the word mark's bold serif capitals, 11 px tall
//   IconGlyph      the icon's tiny letters and legends, 5 px tall
const Glyph* LegendGlyph(char32_t code);
const Glyph* WordMarkGlyph(char32_t code);
const Glyph* IconGlyph(char32_t code);

// The word mark's three letters.
inline constexpr std::u32string_view kWordMark = U"MKR";

}  // namespace assets
