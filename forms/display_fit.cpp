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

bool Fits(InkSize ink, InkSize room) {
  return ink.width <= room.width && ink.height <= room.height;
}

// The size at which a text of `full` at the designed size would just fit into `room`, were its
// ink in proportion to the size.
int SizeInProportion(InkSize full, InkSize room) {
  int size = kDisplayFontSize;
  if (full.width > room.width) size = std::min(size, kDisplayFontSize * room.width / full.width);
  if (full.height > room.height) {
    size = std::min(size, kDisplayFontSize * room.height / full.height);
  }
  return size;
}

}  // namespace

platform::FontDescription DisplayFont(int pixelSize) {
  return {"ＭＳ 明朝", pixelSize, true, true};
}

DisplayFit FitDisplay(std::string_view text, InkSize room, const MeasureText& measure) {
  const auto fitsAt = [&](int size) { return Fits(measure(text, size), room); };
  // Most texts fit at the designed size. Below it, the ink grows with the size, nearly in
  // proportion: the first size tried is the one the designed size's ink gives, and the search
  // walks up or down from there, so a text is measured at two or three sizes, not at every
  // one; a text that does not fit at the smallest size is cut.
  if (text.size() <= kMeasuredBytes) {
    const InkSize full = measure(text, kDisplayFontSize);
    if (Fits(full, room)) return {kDisplayFontSize, std::string(text), false};
    int size = std::clamp(SizeInProportion(full, room), kDisplayMinimumSize, kDisplayFontSize - 1);
    if (fitsAt(size)) {
      while (size + 1 < kDisplayFontSize && fitsAt(size + 1)) ++size;
      return {size, std::string(text), false};
    }
    while (size > kDisplayMinimumSize) {
      if (fitsAt(--size)) return {size, std::string(text), false};
    }
  }
  const InkSize tailRoom{room.width - measure(kContinuedMark, kDisplayMinimumSize).width,
                         room.height};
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
    return count == 0 ||
           Fits(measure(text.substr(starts[count - 1]), kDisplayMinimumSize), tailRoom);
  };
  size_t low = 0, high = starts.size();  // tails of `low` characters fit, of `high` + 1 not
  if (!starts.empty() && tailRoom.width > 0) {
    const size_t sample = std::min<size_t>(starts.size(), 16);
    const int sampleWidth = measure(text.substr(starts[sample - 1]), kDisplayMinimumSize).width;
    const size_t guess =
        sampleWidth > 0 ? std::min(starts.size(), sample * static_cast<size_t>(tailRoom.width) /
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
