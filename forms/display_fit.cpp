#include "forms/display_fit.h"

#include <vector>

namespace forms {
namespace {

// A text of more bytes than this is not measured whole: no character of the display font is
// narrow enough for it to fit. The display may hold megabytes.
constexpr size_t kMeasuredBytes = 512;

bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

DisplayFit FitDisplay(std::string_view text, int width, const MeasureText& measure) {
  // A text that does not fit at the smallest size is not tried at the others.
  if (text.size() <= kMeasuredBytes && measure(text, kDisplayMinimumSize) <= width) {
    for (int size = kDisplayFontSize; size > kDisplayMinimumSize; --size) {
      if (measure(text, size) <= width) return {size, std::string(text), false};
    }
    return {kDisplayMinimumSize, std::string(text), false};
  }
  const int room = width - measure(kContinuedMark, kDisplayMinimumSize);
  // The starts of the last characters, nearest the end first.
  std::vector<size_t> starts;
  for (size_t i = text.size(); i > 0 && text.size() - i < kMeasuredBytes;) {
    --i;
    if (!ContinuationByte(text[i])) starts.push_back(i);
  }
  // The longest tail that fits: tails grow with the count of characters, and so does their
  // width.
  size_t low = 0, high = starts.size();  // tails of `low` characters fit, of `high` + 1 not
  while (low < high) {
    const size_t count = (low + high + 1) / 2;
    if (measure(text.substr(starts[count - 1]), kDisplayMinimumSize) <= room) {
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
