// Label, the same for every backend: geometry, text, font, colours, the auto-size rule and
// where a text is placed by its ink; it asks its window to repaint what changes. The window
// measures (platform/text_extent.cpp, through the backend's FindTextExtent) and the backend
// draws.

#include "platform/label.h"

#include <algorithm>

#include "platform/window_rules.h"

namespace platform {

// The width is the one TextBoxLeft needs to place the ink without clipping it, so the two must
// change together. With a box 40 wide and ink from -2 to 43, Left gives max(40, 43) + 2 = 45,
// Center 45 and Right 46. A text without ink falls back to its advance.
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
      // Subtracting inkLeft turns the ink's place into the box's: in a label 100 wide at 0, ink
      // from -2 to 43 should start at 27, so the box starts at 29.
      return bounds.left + (bounds.width - (extent.inkRight - extent.inkLeft)) / 2 - extent.inkLeft;
    case HorizontalAlign::Right:
      return bounds.Right() - kInkMargin - extent.inkRight;
  }
  return bounds.left;
}

int TextBoxTop(const Rect& bounds, VerticalAlign align, const TextExtent& extent) {
  int top = bounds.top;
  switch (align) {
    case VerticalAlign::Top:
      break;
    case VerticalAlign::Center:
      top += (bounds.height - extent.box.height) / 2;
      break;
    case VerticalAlign::Bottom:
      top += bounds.height - extent.box.height;
      break;
  }
  if (!extent.HasInk() || extent.inkBottom <= extent.inkTop) return top;
  // Below first, then above: an ink taller than the label keeps its top row.
  top = std::min(top, bounds.Bottom() - extent.inkBottom);
  return std::max(top, bounds.top - extent.inkTop);
}

Label::Label(WindowRules& owner, std::string name) : owner_(owner), name_(std::move(name)) {}

void Label::SetBounds(int left, int top, int width, int height) {
  // Cleared before the equality test, so that an explicit rectangle cancels a waiting fit even
  // when it equals the current one.
  fitPending_ = false;
  const Rect fresh{left, top, width, height};
  if (fresh == rect_) return;
  const Rect old = rect_;
  rect_ = fresh;
  // The old area is repainted too, or the text would stay visible where the label no longer is.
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

Size Label::TextSize() const { return owner_.MeasureLabelText(font_, text_); }

// Measures at once only when both the label and its window are visible. Otherwise rect_ keeps its
// old size until Measured settles the waiting fit.
void Label::Refit() {
  if (!autoSize_) return;
  if (visible_ && owner_.IsVisible()) {
    fitPending_ = false;
    const Size size = TextSize();
    SetBounds(rect_.left, rect_.top, size.width, size.height);
  } else {
    fitPending_ = true;
  }
}

// Settles a waiting fit on the first request for the geometry, hence the mutable members. It
// writes the size directly, without asking for a repaint.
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
  if (!area.IsEmpty()) owner_.Invalidate(area);
}

}  // namespace platform
