// The extent of a text as a label draws it: what the backend finds (FindTextExtent), kept
// once per font and text, and the size an auto-sized label takes from it. Called by the forms'
// labels (through Form::MeasureLabelText), the display's fit, the backends' drawing, and the
// tests, all on the main thread.

#include <string>
#include <unordered_map>

#include "platform/label.h"

namespace platform {
namespace {

struct ExtentKey {
  FontDescription font;
  std::string text;
  friend bool operator==(const ExtentKey&, const ExtentKey&) = default;
};

struct ExtentKeyHash {
  size_t operator()(const ExtentKey& key) const {
    size_t hash = std::hash<std::string>{}(key.text);
    hash ^= std::hash<std::string>{}(key.font.family) + 0x9E3779B9 + (hash << 6) + (hash >> 2);
    return hash ^ (static_cast<size_t>(key.font.pixelSize) << 2 |
                   static_cast<size_t>(key.font.bold) << 1 | static_cast<size_t>(key.font.italic));
  }
};

// Enough for the texts a window shows at once and the sizes the display tries for each of
// its texts; past it the cache starts again rather than grow with every text ever shown.
constexpr size_t kKeptExtents = 512;

using Cache = std::unordered_map<ExtentKey, TextExtent, ExtentKeyHash>;

Cache& TheCache() {
  static auto& cache = *new Cache;
  return cache;
}

}  // namespace

TextExtent MeasureTextExtent(const FontDescription& font, std::string_view text) {
  Cache& cache = TheCache();
  ExtentKey key{font, std::string(text)};
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  const TextExtent extent = FindTextExtent(font, text);
  if (cache.size() >= kKeptExtents) cache.clear();
  cache[std::move(key)] = extent;
  return extent;
}

Size MeasureText(const FontDescription& font, std::string_view text) {
  const TextExtent extent = MeasureTextExtent(font, text);
  return {WidthShownWhole(extent, HorizontalAlign::Left), extent.box.height};
}

}  // namespace platform
