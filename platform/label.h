#pragma once

// Label: a text or hot area on a form. Not a window of its own: a plain object (rectangle,
// text, font, colours, alignment, visibility, hint, handlers) that its form draws, hit-tests
// and routes mouse presses to. Changing what it shows repaints its rectangle. The label itself
// is the same for every backend (platform/label.cpp); measuring and drawing text are the
// backend's (FindTextExtent below, and the form's rendering).
//
// Text is drawn with tabs expanded and "&" underlining the next character ("&&" draws one),
// clipped to the rectangle. It is placed by its ink, not by its advance: a slanted or
// overhanging last glyph reaches past its advance, and the clip would cut it. A left-aligned
// text starts at the left edge (further in where its ink reaches left of its start); a
// right-aligned one ends one clear column before the right edge; a centred one has its ink in
// the middle (the lines of a text of several lines start at the left of its box). Top, middle
// or bottom, a text whose ink would reach above or below the label's rows at that place is
// moved up or down until its body lies inside, as far as the rows hold it (a font whose ascent
// differs from the designed font's; TextExtent says what the body is). An auto-sized label
// takes the size of its text, ink included (one line per line break; an empty text measures
// as one space).
//
// Who calls it: the forms (through Form::AddLabel) and the backends. It lives in the window
// rules' library (platform/window_rules.h), which measures through its window; the measuring
// functions below that need the backend are in platform/text_extent.cpp.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

class WindowRules;

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Center, Bottom };

// What an accessibility client is told about a label: data only, for backends that publish it.
struct Accessible {
  enum class Role { None, Button, StaticText };
  Role role = Role::None;
  std::string name;
  // Set for a name that follows a text held elsewhere (the display's whole text, which may be
  // megabytes): the name is read from it whenever a client asks, in place of `name`, so that
  // nothing is copied while nobody listens.
  std::function<std::string_view()> readName = nullptr;
};

class Label {
 public:
  using Handler = std::function<void(Label& sender)>;

  Label(WindowRules& owner, std::string name);
  Label(const Label&) = delete;
  Label& operator=(const Label&) = delete;

  const std::string& Name() const { return name_; }
  // Window pixels.
  Rect Bounds() const { return Measured(); }
  int Left() const { return Measured().left; }
  int Top() const { return Measured().top; }
  int Width() const { return Measured().width; }
  int Height() const { return Measured().height; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  const FontDescription& Font() const { return font_; }
  void SetFont(FontDescription font);
  Color TextColor() const { return color_; }
  void SetTextColor(Color color);
  // None (the default): no background, the face shows through.
  const std::optional<Color>& Background() const { return background_; }
  void SetBackground(std::optional<Color> color);
  HorizontalAlign HAlign() const { return horizontal_; }
  VerticalAlign VAlign() const { return vertical_; }
  void SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical = VerticalAlign::Top);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Empty: the form's own hint applies.
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }

  const Accessible& Accessibility() const { return accessible_; }
  void SetAccessibility(Accessible accessible) { accessible_ = std::move(accessible); }
  // The name a client reads now: the one read through readName, or the fixed one.
  std::string_view AccessibleName() const {
    return accessible_.readName ? accessible_.readName() : std::string_view(accessible_.name);
  }

  Handler OnClick;
  Handler OnMouseDown;
  Handler OnMouseUp;

  // The size the text needs, in the label's font.
  Size TextSize() const;

 private:
  void Repaint(const Rect& area) const;
  // An auto-sized label that nobody can see measures its text only when its size is asked
  // for: measuring loads the font, which is start-up time spent on a hidden mark or window.
  void Refit();
  const Rect& Measured() const;

  WindowRules& owner_;
  std::string name_;
  mutable Rect rect_;
  mutable bool fitPending_ = false;
  std::string text_;
  FontDescription font_;
  Color color_;
  std::optional<Color> background_;
  HorizontalAlign horizontal_ = HorizontalAlign::Left;
  VerticalAlign vertical_ = VerticalAlign::Top;
  bool autoSize_ = false;
  bool visible_ = true;
  std::string hint_;
  Accessible accessible_;
};

// Where a text lies when its layout box is drawn with its top left corner at 0, 0. The box is
// the layout (the advance of the longest line by the lines' height, at least one line's
// height); the columns inkLeft to inkRight - 1 hold its ink: every pixel the drawn text
// touches, the slant of an italic and the overhang of the last glyph included, so it may reach
// left of 0 or past the box. The rows inkTop to inkBottom - 1 hold the body of its ink: what
// covers at least half of a pixel (kSolidCoverage) above the last line's baseline; the faint
// edge that smoothing adds to a stroke's end and a descender (a comma's tail) may reach
// further, and a label may cut them, as a label of a line's height cuts the designed font's
// descenders. A font with another ascent than the designed one may reach above or below the
// box. A text without ink (blanks) has inkLeft == inkRight.
struct TextExtent {
  Size box;
  int inkLeft = 0;
  int inkRight = 0;
  int inkTop = 0;
  int inkBottom = 0;

  bool HasInk() const { return inkRight > inkLeft; }
  friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

// The clear column between a right-aligned text's ink and its label's right edge.
inline constexpr int kInkMargin = 1;
// The coverage (of 255) from which a pixel of a text counts for the rows of its ink.
inline constexpr int kSolidCoverage = 128;

// The extent of `text` (UTF-8) in `font` with the label's drawing rules (tabs, "&", one line
// per line break, an empty text measuring as one space). Measured once per font and text:
// later calls, such as every repaint, find it again.
TextExtent MeasureTextExtent(const FontDescription& font, std::string_view text);

// The size a label needs to show `text` whole when aligned left (what an auto-sized label
// takes): its layout box widened to its ink.
Size MeasureText(const FontDescription& font, std::string_view text);

// The narrowest label that shows a text of `extent` whole with alignment `align`.
int WidthShownWhole(const TextExtent& extent, HorizontalAlign align);

// Where a label of `bounds` with alignment `align` puts the left edge of its text's layout
// box (window pixels); the backends lay the text out from that box's left edge, as they do
// when they find its extent.
int TextBoxLeft(const Rect& bounds, HorizontalAlign align, const TextExtent& extent);

// Where a label of `bounds` with alignment `align` puts the top edge of its text's layout box
// (window pixels): at the label's top, in its middle or at its bottom, and moved up or down as
// far as the body of its ink needs to lie inside the label's rows (its top row kept where the
// body is taller than the label). The backends lay the text out from that box's top.
int TextBoxTop(const Rect& bounds, VerticalAlign align, const TextExtent& extent);

// ---- defined by the backend

// Draws `text` as a label draws it into a picture of its own and finds the columns and rows of
// its ink (MeasureTextExtent keeps what this finds).
TextExtent FindTextExtent(const FontDescription& font, std::string_view text);

}  // namespace platform
