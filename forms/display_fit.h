#pragma once

// How the calculator's display shows a text that is larger than the display: smaller, and only
// past the smallest legible size its tail behind a mark that says the text goes on; and the
// display's font.
//
// Who calls it: TForm1 (Unit1) each time the display text changes, with the display label's
// size and a measure of its font; tests/forms checks the rule with a made-up measure.

#include <functional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace forms {

// The display font's sizes in pixels: its designed size, and the smallest size a text is drawn
// at. At 9 px the display font (half-width characters of 0.5 em) fits 22 characters, the
// slant of the last one and a clear column into the 105-pixel display, so every result the
// format can give (at most 22 characters, such as "-1.23456789012345E-300") is shown whole.
inline constexpr int kDisplayFontSize = 21;
inline constexpr int kDisplayMinimumSize = 9;
// Drawn at the left of a text cut at the minimum size: the text goes on to the left.
inline constexpr std::string_view kContinuedMark = "…";

// The display's font at a pixel size: a bold italic mincho, whatever face the system gives
// for it.
platform::FontDescription DisplayFont(int pixelSize = kDisplayFontSize);

struct DisplayFit {
  int pixelSize = kDisplayFontSize;
  // What the display draws: the whole text, or the mark and the text's tail.
  std::string shown;
  bool cut = false;

  friend bool operator==(const DisplayFit&, const DisplayFit&) = default;
};

// The room a text needs in the display, in pixels: as wide as its ink, the slant of its last
// glyph included, with the clear column between the ink and the display's right edge; as high
// as the rows its ink touches. (The display places a text up or down so that ink of no more
// rows than its own lies inside it, whatever the font's ascent and descent.)
struct InkSize {
  int width = 0;
  int height = 0;

  friend bool operator==(const InkSize&, const InkSize&) = default;
};
using MeasureText = std::function<InkSize(std::string_view utf8, int pixelSize)>;

// The largest size from kDisplayFontSize down to kDisplayMinimumSize at which `text` fits
// into `room` both ways (the ink growing with the size). When none does: the minimum size, and
// kContinuedMark followed by the longest tail of `text` (whole characters) that fits beside it.
DisplayFit FitDisplay(std::string_view text, InkSize room, const MeasureText& measure);

}  // namespace forms
