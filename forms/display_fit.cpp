#include "forms/display_fit.h"

#include <algorithm>
#include <vector>

namespace forms {
namespace {

// A text of more bytes than this is not measured whole, nor a tail longer than this: no
// character of the display font is narrow enough (about 1 px) for more to fit. The display
// may hold megabytes.
constexpr size_t kMeasuredBytes = 128;

bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

DisplayFit FitDisplay(std::string_view text, int width, const MeasureText& measure) {
  // Most texts fit at the designed size. Below it, widths grow with the size, nearly in
  // proportion: the first size tried is the one the designed size's width gives, and the
  // search walks up or down from there, so a text is measured at two or three sizes, not at
  // every one; a text that does not fit at the smallest size is cut.
  if (text.size() <= kMeasuredBytes) {
    const int full = measure(text, kDisplayFontSize);
    if (full <= width) return {kDisplayFontSize, std::string(text), false};
    int size = std::clamp(kDisplayFontSize * width / std::max(full, 1), kDisplayMinimumSize,
                          kDisplayFontSize - 1);
    if (measure(text, size) <= width) {
      while (size + 1 < kDisplayFontSize && measure(text, size + 1) <= width) ++size;
      return {size, std::string(text), false};
    }
    while (size > kDisplayMinimumSize) {
      if (measure(text, --size) <= width) return {size, std::string(text), false};
    }
  }
  const int room = width - measure(kContinuedMark, kDisplayMinimumSize);
  // The starts of the last characters, nearest the end first.
  std::vector<size_t> starts;
  for (size_t i = text.size(); i > 0 && text.size() - i < kMeasuredBytes;) {
    --i;
    if (!ContinuationByte(text[i])) starts.push_back(i);
  }
  // The longest tail that fits: tails grow with the count of characters, and so does their
  // width. The first guess comes from the width of a short tail (right at once for a font of
  // equal widths); a binary search between the bounds found settles the rest.
  const auto fits = [&](size_t count) {
    return count == 0 || measure(text.substr(starts[count - 1]), kDisplayMinimumSize) <= room;
  };
  size_t low = 0, high = starts.size();  // tails of `low` characters fit, of `high` + 1 not
  if (!starts.empty() && room > 0) {
    const size_t sample = std::min<size_t>(starts.size(), 16);
    const int sampleWidth = measure(text.substr(starts[sample - 1]), kDisplayMinimumSize);
    const size_t guess = sampleWidth > 0
                             ? std::min(starts.size(), sample * static_cast<size_t>(room) /
                                                           static_cast<size_t>(sampleWidth))
                             : starts.size();
    if (fits(guess)) {
      low = guess;
      if (guess < high && !fits(guess + 1)) high = guess;
    } else {
      high = guess - 1;
      if (fits(high)) low = high;
    }
  }
  while (low < high) {
    const size_t count = (low + high + 1) / 2;
    if (fits(count)) {
      low = count;
    } else {
      high = count - 1;
    }
  }
  std::string shown(kContinuedMark);
  if (low > 0) shown += text.substr(starts[low - 1]);
  return {kDisplayMinimumSize, std::move(shown), true};
}

}  // namespace forms
