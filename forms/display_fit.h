#pragma once

// How the calculator's display shows a text that is wider than the display: smaller, and only
// past the smallest legible size its tail behind a mark that says the text goes on.
//
// Who calls it: TForm1 (Unit1) each time the display text changes, with the display label's
// width and a measure of its font; tests/forms checks the rule with a made-up measure.

#include <functional>
#include <string>
#include <string_view>

namespace forms {

// The display font's sizes in pixels: its designed size, and the smallest size a text is drawn
// at. At 9 px the display font (half-width characters of 0.5 em) fits 22 characters, the
// slant of the last one and a clear column into the 105-pixel display, so every result the
// format can give (at most 22 characters, such as "-1.23456789012345E-300") is shown whole.
inline constexpr int kDisplayFontSize = 21;
inline constexpr int kDisplayMinimumSize = 9;
// Drawn at the left of a text cut at the minimum size: the text goes on to the left.
inline constexpr std::string_view kContinuedMark = "…";

struct DisplayFit {
  int pixelSize = kDisplayFontSize;
  // What the display draws: the whole text, or the mark and the text's tail.
  std::string shown;
  bool cut = false;

  friend bool operator==(const DisplayFit&, const DisplayFit&) = default;
};

// The width in pixels the display needs to show a UTF-8 text whole in its font at a pixel
// size: the text's ink, the slant of its last glyph included, and the clear column between
// the ink and the display's right edge.
using MeasureText = std::function<int(std::string_view utf8, int pixelSize)>;

// The largest size from kDisplayFontSize down to kDisplayMinimumSize at which `text` fits
// into `width` pixels (widths growing with the size). When none does: the minimum size, and
// kContinuedMark followed by the longest tail of `text` (whole characters) that fits beside it.
DisplayFit FitDisplay(std::string_view text, int width, const MeasureText& measure);

}  // namespace forms
