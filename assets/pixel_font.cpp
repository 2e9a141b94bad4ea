/*
 * Holds three bitmap fonts as rows of text and looks their glyphs up by code point. Each shape is
 * an array of equally long strings; one table per font pairs a code with a span over such an
 * array, and the public lookups scan their own table through Find. Glyph::Width reads the first
 * row alone while Glyph::Ink indexes whichever row it is given, so a shorter row lower down would
 * be read past its end.
 */
#include "assets/pixel_font.h"

#include <algorithm>

namespace assets {
namespace {

// clang-format off
// Key legends, 8 px tall.
constexpr std::string_view kL0[] = {
    ".###.",
    "#...#",
    "#...#",
    "#...#",
    "#...#",
    "#...#",
    "#...#",
    ".###.",
};
constexpr std::string_view kL1[] = {
    "..#..",
    ".##..",
    "#.#..",
    "..#..",
    "..#..",
    "..#..",
    "..#..",
    "#####",
};
constexpr std::string_view kL2[] = {
    ".###.",
    "#...#",
    "....#",
    "...#.",
    "..#..",
    ".#...",
    "#....",
    "#####",
};
constexpr std::string_view kL3[] = {
    ".###.",
    "#...#",
    "....#",
    "..##.",
    "....#",
    "....#",
    "#...#",
    ".###.",
};
constexpr std::string_view kL4[] = {
    "...#.",
    "..##.",
    ".#.#.",
    "#..#.",
    "#..#.",
    "#####",
    "...#.",
    "...#.",
};
constexpr std::string_view kL5[] = {
    "#####",
    "#....",
    "#....",
    "####.",
    "....#",
    "....#",
    "#...#",
    ".###.",
};
constexpr std::string_view kL6[] = {
    "..##.",
    ".#...",
    "#....",
    "####.",
    "#...#",
    "#...#",
    "#...#",
    ".###.",
};
constexpr std::string_view kL7[] = {
    "#####",
    "....#",
    "...#.",
    "...#.",
    "..#..",
    "..#..",
    "..#..",
    "..#..",
};
constexpr std::string_view kL8[] = {
    ".###.",
    "#...#",
    "#...#",
    ".###.",
    "#...#",
    "#...#",
    "#...#",
    ".###.",
};
constexpr std::string_view kL9[] = {
    ".###.",
    "#...#",
    "#...#",
    "#...#",
    ".####",
    "....#",
    "...#.",
    ".##..",
};
constexpr std::string_view kLC[] = {
    ".###.",
    "#...#",
    "#....",
    "#....",
    "#....",
    "#....",
    "#...#",
    ".###.",
};
constexpr std::string_view kLE[] = {
    "#####",
    "#....",
    "#....",
    "####.",
    "#....",
    "#....",
    "#....",
    "#####",
};
constexpr std::string_view kLM[] = {
    "#...#",
    "##.##",
    "#.#.#",
    "#.#.#",
    "#...#",
    "#...#",
    "#...#",
    "#...#",
};
constexpr std::string_view kLR[] = {
    "####.",
    "#...#",
    "#...#",
    "####.",
    "#.#..",
    "#..#.",
    "#...#",
    "#...#",
};
constexpr std::string_view kLS[] = {
    ".###.",
    "#...#",
    "#....",
    ".###.",
    "....#",
    "....#",
    "#...#",
    ".###.",
};
constexpr std::string_view kLQuestion[] = {
    ".###.",
    "#...#",
    "....#",
    "...#.",
    "..#..",
    "..#..",
    ".....",
    "..#..",
};
// The blank rows are part of the glyph: DrawLegend aligns glyphs by their tops, so in "M+" they
// hold the sign at mid-height beside the 8-row M. Trimming them would move it to the top.
constexpr std::string_view kLPlus[] = {
    ".....",
    ".....",
    "..#..",
    "..#..",
    "#####",
    "..#..",
    "..#..",
    ".....",
};
constexpr std::string_view kLMinus[] = {
    ".....",
    ".....",
    ".....",
    ".....",
    "#####",
    ".....",
    ".....",
    ".....",
};
// Three columns instead of the five of U+2212, for the legend "+/-": 5 + 4 + 3 px and two gaps
// make 14, which fits the 20 px key with 3 px to spare on each side.
constexpr std::string_view kLShortMinus[] = {
    "...",
    "...",
    "...",
    "...",
    "###",
    "...",
    "...",
    "...",
};
constexpr std::string_view kLDivide[] = {
    ".....",
    ".....",
    "..#..",
    ".....",
    "#####",
    ".....",
    "..#..",
    ".....",
};
constexpr std::string_view kLTimes[] = {
    ".....",
    ".....",
    "..#..",
    "#.#.#",
    ".###.",
    "#.#.#",
    "..#..",
    ".....",
};
constexpr std::string_view kLSlash[] = {
    "...#",
    "...#",
    "..#.",
    "..#.",
    ".#..",
    ".#..",
    "#...",
    "#...",
};
// Only two rows, with no blank ones above. DrawLegend centres the ink box, so the dot lands at row
// (17 - 2) / 2 = 7 of the key, near its middle and not on the digits' baseline.
constexpr std::string_view kLDot[] = {
    "##",
    "##",
};
constexpr std::string_view kLCross[] = {
    "#.....#",
    "##...##",
    ".##.##.",
    "..###..",
    ".##.##.",
    "##...##",
    "#.....#",
};
// Seven rows like the exit cross, so both start at row (17 - 7) / 2 = 5 of the key, one lower than
// the 8-row legends.
constexpr std::string_view kLBack[] = {
    "...#....",
    "..##....",
    ".#######",
    "########",
    ".#######",
    "..##....",
    "...#....",
};

// DrawLegend uses the lookup's result without a null check, so each character in kLegends needs an
// entry here. U+2212 and '-' are separate codes with different widths.
constexpr Glyph kLegendFont[] = {
    {U'0', kL0}, {U'1', kL1}, {U'2', kL2}, {U'3', kL3}, {U'4', kL4},
    {U'5', kL5}, {U'6', kL6}, {U'7', kL7}, {U'8', kL8}, {U'9', kL9},
    {U'C', kLC}, {U'E', kLE}, {U'M', kLM}, {U'R', kLR}, {U'S', kLS},
    {U'?', kLQuestion}, {U'+', kLPlus}, {U'\u2212', kLMinus}, {U'-', kLShortMinus},
    {U'\u00F7', kLDivide}, {U'*', kLTimes}, {U'/', kLSlash}, {U'.', kLDot},
    {U'\u2715', kLCross}, {U'\u232B', kLBack},
};

// Word mark capitals, bold with serifs, 11 px tall.
constexpr std::string_view kWM[] = {
    "###...###",
    ".###.###.",
    ".###.###.",
    ".##.#.##.",
    ".##.#.##.",
    ".##...##.",
    ".##...##.",
    ".##...##.",
    ".##...##.",
    ".##...##.",
    "###...###",
};
constexpr std::string_view kWK[] = {
    "###.###",
    ".##..#.",
    ".##.#..",
    ".####..",
    ".###...",
    ".####..",
    ".##.##.",
    ".##.##.",
    ".##..##",
    ".##..##",
    "###.###",
};
// DrawWordMark advances by width + 1 from x = 20, so M covers columns 20 to 28, K 30 to 36 and R
// 38 to 44.
constexpr std::string_view kWR[] = {
    "######.",
    ".##..##",
    ".##..##",
    ".##..##",
    ".#####.",
    ".##.##.",
    ".##.##.",
    ".##..##",
    ".##..##",
    ".##..##",
    "###..##",
};

constexpr Glyph kWordMarkFont[] = {{U'M', kWM}, {U'K', kWK}, {U'R', kWR}};

// The icon's tiny glyphs, 5 px tall.
constexpr std::string_view kIM[] = {
    "#.#",
    "###",
    "#.#",
    "#.#",
    "#.#",
};
// DrawIcon places the three letters at a fixed 4 px pitch, so they must stay 3 px wide to keep a 1
// px gap.
constexpr std::string_view kIK[] = {
    "#.#",
    "#.#",
    "##.",
    "#.#",
    "#.#",
};
constexpr std::string_view kIR[] = {
    "##.",
    "#.#",
    "##.",
    "#.#",
    "#.#",
};
constexpr std::string_view kI1[] = {
    ".#.",
    "##.",
    ".#.",
    ".#.",
    "###",
};
constexpr std::string_view kI2[] = {
    "##.",
    "..#",
    ".#.",
    "#..",
    "###",
};
// At 5 px wide, a sign starts (8 - 5) / 2 = 1 px into its 8 px key, and its five rows fill the
// space inside the bevel exactly. A larger glyph would paint over the border.
constexpr std::string_view kIPlus[] = {
    ".....",
    "..#..",
    "#####",
    "..#..",
    ".....",
};
constexpr std::string_view kIMinus[] = {
    ".....",
    ".....",
    "#####",
    ".....",
    ".....",
};
constexpr std::string_view kITimes[] = {
    "#...#",
    ".#.#.",
    "..#..",
    ".#.#.",
    "#...#",
};
constexpr std::string_view kIDivide[] = {
    "..#..",
    ".....",
    "#####",
    ".....",
    "..#..",
};

// The letters of kWordMark are looked up here as well as in kWordMarkFont, so a changed word mark
// needs glyphs in both.
constexpr Glyph kIconFont[] = {
    {U'M', kIM}, {U'K', kIK}, {U'R', kIR}, {U'1', kI1}, {U'2', kI2},
    {U'+', kIPlus}, {U'\u2212', kIMinus}, {U'\u00D7', kITimes}, {U'\u00F7', kIDivide},
};

// clang-format on

const Glyph* Find(std::span<const Glyph> font, char32_t code) {
  auto it =
      std::find_if(font.begin(), font.end(), [code](const Glyph& g) { return g.Code == code; });
  // The pointer leads into the table itself, so it stays valid because the tables passed in have
  // static storage.
  return it == font.end() ? nullptr : &*it;
}

}  // namespace

const Glyph* LegendGlyph(char32_t code) { return Find(kLegendFont, code); }
const Glyph* WordMarkGlyph(char32_t code) { return Find(kWordMarkFont, code); }
const Glyph* IconGlyph(char32_t code) { return Find(kIconFont, code); }

}  // namespace assets
