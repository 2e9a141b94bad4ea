// The extent of a text as a label draws it: what the backend finds (FindTextExtent), kept
// once per font and text, and the size an auto-sized label takes from it; with the texts kept
// from the last run (platform/text_store.h), found without the backend until the fonts have
// measured them again. Called by the forms' labels (through Form::MeasureLabelText), the
// display's fit, the backends' drawing and application objects, and the tests.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/label.h"
#include "platform/text_store.h"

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

struct Known {
  TextExtent extent;
  // A kept text's ink (null for the others).
  std::shared_ptr<const TextInk> ink;
  // Kept from the last run and not yet measured again with the fonts.
  bool beforeFonts = false;
  // Measured while the program was starting.
  bool atStart = false;
  // When it was last measured (a count of measurements); 0: not in this run.
  std::uint64_t lastMeasured = 0;
  // Its place in the store it was kept in.
  size_t keptAt = 0;
};

// Enough for the texts a window shows at once and the sizes the display tries for each of
// its texts; past it the cache starts again rather than grow with every text ever shown.
constexpr size_t kKeptExtents = 512;

struct Cache {
  std::mutex lock;
  std::unordered_map<ExtentKey, Known, ExtentKeyHash> known;
  std::uint64_t measurements = 0;
  bool started = false;
  // Some kept text awaits the fonts: until then every label's drawing asks for its ink.
  std::atomic<bool> anyBeforeFonts{false};
};

Cache& TheCache() {
  static auto& cache = *new Cache;
  return cache;
}

}  // namespace

TextExtent MeasureTextExtent(const FontDescription& font, std::string_view text) {
  Cache& cache = TheCache();
  ExtentKey key{font, std::string(text)};
  {
    const std::lock_guard<std::mutex> hold(cache.lock);
    if (auto found = cache.known.find(key); found != cache.known.end()) {
      found->second.lastMeasured = ++cache.measurements;
      found->second.atStart |= !cache.started;
      return found->second.extent;
    }
  }
  const TextExtent extent = FindTextExtent(font, text, nullptr);
  const std::lock_guard<std::mutex> hold(cache.lock);
  if (cache.known.size() >= kKeptExtents) cache.known.clear();
  Known& entry = cache.known[std::move(key)];
  entry.extent = extent;
  entry.lastMeasured = ++cache.measurements;
  entry.atStart = !cache.started;
  return extent;
}

Size MeasureText(const FontDescription& font, std::string_view text) {
  const TextExtent extent = MeasureTextExtent(font, text);
  return {WidthShownWhole(extent, HorizontalAlign::Left), extent.box.height};
}

void AddStoredTexts(std::vector<StoredText> texts) {
  Cache& cache = TheCache();
  const std::lock_guard<std::mutex> hold(cache.lock);
  for (size_t i = 0; i < texts.size() && cache.known.size() < kKeptExtents; ++i) {
    StoredText& kept = texts[i];
    Known& entry = cache.known[ExtentKey{std::move(kept.font), std::move(kept.text)}];
    entry.extent = kept.extent;
    entry.ink = std::make_shared<const TextInk>(std::move(kept.ink));
    entry.beforeFonts = true;
    entry.keptAt = i;
    cache.anyBeforeFonts = true;
  }
}

std::shared_ptr<const TextInk> InkBeforeFonts(const FontDescription& font, std::string_view text) {
  Cache& cache = TheCache();
  if (!cache.anyBeforeFonts) return nullptr;
  const std::lock_guard<std::mutex> hold(cache.lock);
  const auto found = cache.known.find(ExtentKey{font, std::string(text)});
  if (found == cache.known.end() || !found->second.beforeFonts) return nullptr;
  return found->second.ink;
}

void EndOfStart() {
  Cache& cache = TheCache();
  const std::lock_guard<std::mutex> hold(cache.lock);
  cache.started = true;
}

bool ConfirmStoredTexts() {
  Cache& cache = TheCache();
  std::vector<ExtentKey> unconfirmed;
  {
    const std::lock_guard<std::mutex> hold(cache.lock);
    for (const auto& [key, entry] : cache.known) {
      if (entry.beforeFonts) unconfirmed.push_back(key);
    }
  }
  bool changed = false;
  for (const ExtentKey& key : unconfirmed) {
    TextInk ink;
    const TextExtent extent = FindTextExtent(key.font, key.text, &ink);
    const std::lock_guard<std::mutex> hold(cache.lock);
    const auto found = cache.known.find(key);
    if (found == cache.known.end()) continue;
    Known& entry = found->second;
    if (entry.extent != extent || entry.ink == nullptr || *entry.ink != ink) {
      changed = true;
      entry.extent = extent;
      entry.ink = std::make_shared<const TextInk>(std::move(ink));
    }
    entry.beforeFonts = false;
  }
  cache.anyBeforeFonts = false;
  return changed;
}

std::vector<StoredText> TextsToStore() {
  Cache& cache = TheCache();
  struct Candidate {
    ExtentKey key;
    Known entry;
  };
  std::vector<Candidate> candidates;
  {
    const std::lock_guard<std::mutex> hold(cache.lock);
    for (const auto& [key, entry] : cache.known) {
      if (entry.lastMeasured != 0 || entry.ink != nullptr) candidates.push_back({key, entry});
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.entry.atStart != b.entry.atStart) return a.entry.atStart;
    if (a.entry.lastMeasured != b.entry.lastMeasured) {
      return a.entry.lastMeasured > b.entry.lastMeasured;
    }
    return a.entry.keptAt < b.entry.keptAt;
  });
  std::vector<StoredText> texts;
  size_t inkBytes = 0;
  for (Candidate& candidate : candidates) {
    if (texts.size() == kStoredTextsMost) break;
    StoredText stored{candidate.key.font, candidate.key.text, candidate.entry.extent, {}};
    if (candidate.entry.ink != nullptr) {
      stored.ink = *candidate.entry.ink;
    } else {
      stored.extent = FindTextExtent(stored.font, stored.text, &stored.ink);
    }
    // A text with no ink is kept too (it has nothing to draw); a backend that gives no ink for
    // a text that has some keeps nothing.
    if (stored.ink.IsEmpty() && stored.extent.HasInk()) continue;
    if (inkBytes + stored.ink.coverage.size() > kStoredInkBytesMost) continue;
    inkBytes += stored.ink.coverage.size();
    texts.push_back(std::move(stored));
  }
  return texts;
}

}  // namespace platform
