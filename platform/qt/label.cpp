#include "platform/label.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/form.h"

namespace platform {
namespace {

constexpr int kTextFlags = Qt::TextShowMnemonic | Qt::TextExpandTabs;

}  // namespace

Label::Label(Form& form, QString name) : form_(form), name_(std::move(name)) {}

void Label::SetBounds(int left, int top, int width, int height) {
  fitPending_ = false;
  const QRect fresh(left, top, width, height);
  if (fresh == rect_) return;
  const QRect old = rect_;
  rect_ = fresh;
  Repaint(old);
  Repaint(rect_);
}

void Label::SetText(QString text) {
  if (text == text_) return;
  text_ = std::move(text);
  Refit();
  Repaint(rect_);
}

void Label::SetFont(const QFont& font) {
  font_ = font;
  Refit();
  Repaint(rect_);
}

void Label::SetColor(QColor color) {
  color_ = color;
  Repaint(rect_);
}

void Label::SetBackground(QColor color) {
  background_ = color;
  Repaint(rect_);
}

void Label::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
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
  if (visible_ || !fitPending_) Repaint(Bounds());
}

QSize Label::TextSize() const {
  const QFontMetrics metrics(font_);
  const QString measured = text_.isEmpty() ? QStringLiteral(" ") : text_;
  const QSize size = metrics.size(kTextFlags, measured);
  return {size.width(), std::max(size.height(), metrics.height())};
}

void Label::Refit() {
  if (!autoSize_) return;
  if (visible_ && form_.isVisible()) {
    fitPending_ = false;
    const QSize size = TextSize();
    SetBounds(rect_.x(), rect_.y(), size.width(), size.height());
  } else {
    fitPending_ = true;
  }
}

const QRect& Label::Bounds() const {
  if (fitPending_) {
    fitPending_ = false;
    rect_.setSize(TextSize());
  }
  return rect_;
}

void Label::Draw(QPainter& painter) const {
  const QRect& rect = Bounds();
  if (background_.isValid()) painter.fillRect(rect, background_);
  if (text_.isEmpty()) return;
  painter.setFont(font_);
  painter.setPen(color_);
  painter.drawText(rect, static_cast<int>(alignment_) | kTextFlags, text_);
}

void Label::Repaint(const QRect& area) const {
  if (!area.isEmpty()) form_.Invalidate(area);
}

QFont PixelFont(const char* family, int pixelSize, bool bold, bool italic) {
  // The substitute is asked for by name: a family the font database lacks would first have
  // its fallback fonts looked up, which costs more than all the rest of the first frame.
  QFont font(QFont::substitute(QString::fromUtf8(family)));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setItalic(italic);
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

QString TailToFill(std::string_view utf8, const QFont& font, int width) {
  size_t take = 256;
  // A short text is drawn whole; only a long one is measured (which needs the font loaded).
  if (take >= utf8.size())
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const QFontMetrics metrics(font);
  // Room for the widest characters beyond the edge, so that the cut never shows.
  const int wanted = width + 4 * metrics.maxWidth();
  for (;;) {
    if (take >= utf8.size())
      return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    size_t start = utf8.size() - take;
    // Start on the first byte of a character.
    while (start < utf8.size() && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) {
      ++start;
    }
    QString tail =
        QString::fromUtf8(utf8.data() + start, static_cast<qsizetype>(utf8.size() - start));
    if (metrics.horizontalAdvance(tail) >= wanted) return tail;
    take *= 4;
  }
}

}  // namespace platform
