#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <string_view>

class QPainter;

namespace platform {

class Form;

// A text or hot area drawn on a form's surface. Not a widget: the form draws it, hit-tests it
// and routes mouse presses to it. Changing what it shows repaints its rectangle.
//
// Text is drawn with tabs expanded and "&" underlining the next character ("&&" draws one),
// clipped to the rectangle. An auto-sized label takes the size of its text (one line per line
// break; an empty text measures as one space).
class Label {
 public:
  using Handler = std::function<void(Label& sender)>;

  Label(Form& form, QString name);
  Label(const Label&) = delete;
  Label& operator=(const Label&) = delete;

  const QString& Name() const { return name_; }
  Form& Owner() const { return form_; }

  QRect Rect() const { return Bounds(); }
  int Left() const { return Bounds().x(); }
  int Top() const { return Bounds().y(); }
  int Width() const { return Bounds().width(); }
  int Height() const { return Bounds().height(); }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }

  const QString& Text() const { return text_; }
  void SetText(QString text);
  const QFont& Font() const { return font_; }
  void SetFont(const QFont& font);
  QColor Color() const { return color_; }
  void SetColor(QColor color);
  // Invalid (the default): no background, the face shows through.
  void SetBackground(QColor color);
  void SetAlignment(Qt::Alignment alignment);
  void SetAutoSize(bool on);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Empty: the form's own hint applies.
  const QString& Hint() const { return hint_; }
  void SetHint(QString hint) { hint_ = std::move(hint); }

  Handler OnClick;
  Handler OnMouseDown;
  Handler OnMouseUp;

  // Draws the text; the painter is already clipped to the rectangle.
  void Draw(QPainter& painter) const;
  // The size the text needs, in the label's font.
  QSize TextSize() const;

 private:
  void Repaint(const QRect& area) const;
  // An auto-sized label that nobody can see measures its text only when its size is asked
  // for: measuring loads the font, which is start-up time spent on a hidden mark or window.
  void Refit();
  const QRect& Bounds() const;

  Form& form_;
  QString name_;
  mutable QRect rect_;
  mutable bool fitPending_ = false;
  QString text_;
  QFont font_;
  QColor color_ = Qt::black;
  QColor background_;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
  bool autoSize_ = false;
  bool visible_ = true;
  QString hint_;
};

// The last characters of a UTF-8 text, enough of them to fill `width` pixels in `font`
// with room to spare: what a right-aligned label of that width shows of a long text.
QString TailToFill(std::string_view utf8, const QFont& font, int width);

// A font of `family` (through the substitutes the application installs) at a size in pixels.
// The program's fonts cover every character it shows, so no fallback fonts are merged in:
// looking them up would cost start-up time for nothing.
QFont PixelFont(const char* family, int pixelSize, bool bold, bool italic = false);

}  // namespace platform
