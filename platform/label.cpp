// Label, the same for every backend: geometry, text, font, colours, the auto-size rule and
// where a text is placed by its ink; it asks its form to repaint what changes. The backend
// finds a text's ink (FindTextExtent) and draws.

#include "platform/label.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/form.h"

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

}  // namespace

TextExtent MeasureTextExtent(const FontDescription& font, std::string_view text) {
  static std::mutex lock;
  static auto& known = *new std::unordered_map<ExtentKey, TextExtent, ExtentKeyHash>;
  ExtentKey key{font, std::string(text)};
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (auto found = known.find(key); found != known.end()) return found->second;
  }
  const TextExtent extent = FindTextExtent(font, text);
  const std::lock_guard<std::mutex> hold(lock);
  if (known.size() >= kKeptExtents) known.clear();
  known.emplace(std::move(key), extent);
  return extent;
}

Size MeasureText(const FontDescription& font, std::string_view text) {
  const TextExtent extent = MeasureTextExtent(font, text);
  return {WidthShownWhole(extent, HorizontalAlign::Left), extent.box.height};
}

int WidthShownWhole(const TextExtent& extent, HorizontalAlign align) {
  if (!extent.HasInk()) return extent.box.width;
  switch (align) {
    case HorizontalAlign::Left:
      return std::max(extent.box.width, extent.inkRight) + std::max(0, -extent.inkLeft);
    case HorizontalAlign::Center:
      return extent.inkRight - extent.inkLeft;
    case HorizontalAlign::Right:
      return extent.inkRight - extent.inkLeft + kInkMargin;
  }
  return extent.box.width;
}

int TextBoxLeft(const Rect& bounds, HorizontalAlign align, const TextExtent& extent) {
  if (!extent.HasInk()) {
    switch (align) {
      case HorizontalAlign::Left:
        return bounds.left;
      case HorizontalAlign::Center:
        return bounds.left + (bounds.width - extent.box.width) / 2;
      case HorizontalAlign::Right:
        return bounds.Right() - extent.box.width;
    }
  }
  switch (align) {
    case HorizontalAlign::Left:
      return bounds.left + std::max(0, -extent.inkLeft);
    case HorizontalAlign::Center:
      return bounds.left + (bounds.width - (extent.inkRight - extent.inkLeft)) / 2 - extent.inkLeft;
    case HorizontalAlign::Right:
      return bounds.Right() - kInkMargin - extent.inkRight;
  }
  return bounds.left;
}

Label::Label(Form& form, std::string name) : form_(form), name_(std::move(name)) {}

void Label::SetBounds(int left, int top, int width, int height) {
  fitPending_ = false;
  const Rect fresh{left, top, width, height};
  if (fresh == rect_) return;
  const Rect old = rect_;
  rect_ = fresh;
  Repaint(old);
  Repaint(rect_);
}

void Label::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Refit();
  Repaint(rect_);
}

void Label::SetFont(FontDescription font) {
  font_ = std::move(font);
  Refit();
  Repaint(rect_);
}

void Label::SetTextColor(Color color) {
  color_ = color;
  Repaint(rect_);
}

void Label::SetBackground(std::optional<Color> color) {
  background_ = color;
  Repaint(rect_);
}

void Label::SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
  Repaint(rect_);
}

void Label::SetAutoSize(bool on) {
  autoSize_ = on;
  Refit();
}

void Label::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // A label still waiting for its size has never been drawn: hiding it repaints nothing.
  if (visible_ || !fitPending_) Repaint(Measured());
}

Size Label::TextSize() const { return MeasureText(font_, text_); }

void Label::Refit() {
  if (!autoSize_) return;
  if (visible_ && form_.IsVisible()) {
    fitPending_ = false;
    const Size size = TextSize();
    SetBounds(rect_.left, rect_.top, size.width, size.height);
  } else {
    fitPending_ = true;
  }
}

const Rect& Label::Measured() const {
  if (fitPending_) {
    fitPending_ = false;
    const Size size = TextSize();
    rect_.width = size.width;
    rect_.height = size.height;
  }
  return rect_;
}

void Label::Repaint(const Rect& area) const {
  if (!area.IsEmpty()) form_.Invalidate(area);
}

}  // namespace platform
