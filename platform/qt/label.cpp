// The Qt backend's text: fonts from their descriptions, finding where a text's ink lies
// (FindTextExtent), drawing a label, the conversions of pictures, and the OK button's tick.

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/label.h"
#include "platform/qt/backend.h"
#include "platform/qt/convert.h"

namespace platform {
namespace {

constexpr int kTextFlags = Qt::TextShowMnemonic | Qt::TextExpandTabs;

}  // namespace

namespace qt {

const QFont& QtFont(const FontDescription& wanted) {
  // A handful of fonts per program: a list searched in order is enough. Kept to the end of
  // the process (a font outliving the application object is harmless, one destroyed after it
  // need not be), and in a deque, so that a font once given out never moves.
  static auto& made = *new std::deque<std::pair<FontDescription, QFont>>;
  for (const auto& [known, font] : made) {
    if (known == wanted) return font;
  }
  // The substitute is asked for by name: a family the font database lacks would first have
  // its fallback fonts looked up, which costs more than all the rest of the first frame.
  QFont font(QFont::substitute(ToQString(wanted.family)));
  font.setPixelSize(wanted.pixelSize);
  font.setBold(wanted.bold);
  font.setItalic(wanted.italic);
  font.setStyleStrategy(QFont::NoFontMerging);
  made.emplace_back(wanted, font);
  return made.back().second;
}

QImage ImageView(const Picture& picture) {
  if (picture.IsNull()) return {};
  return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                picture.height, static_cast<qsizetype>(picture.width) * 4,
                picture.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
}

Picture FromImage(const QImage& image) {
  Picture picture;
  if (image.isNull()) return picture;
  const QImage argb = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                              : image.convertToFormat(QImage::Format_RGB32);
  picture.width = argb.width();
  picture.height = argb.height();
  picture.opaque = !image.hasAlphaChannel();
  picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    picture.pixels.insert(picture.pixels.end(), line, line + argb.width());
  }
  return picture;
}

QIcon TickIcon(qreal ratio) {
  QPixmap pixmap(QSize(16, 16) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x00, 0x99, 0x00), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF tick[] = {{2.5, 8.5}, {6.0, 12.0}, {13.5, 3.5}};
  painter.drawPolyline(tick, 3);
  return QIcon(pixmap);
}

}  // namespace qt

TextExtent FindTextExtent(const FontDescription& font, std::string_view text) {
  const QFont& qfont = qt::QtFont(font);
  const QFontMetrics metrics(qfont);
  const QString measured = text.empty() ? QStringLiteral(" ") : qt::ToQString(text);
  const QSize size = metrics.size(kTextFlags, measured);
  TextExtent extent;
  extent.box = {size.width(), std::max(size.height(), metrics.height())};
  // The text drawn as a label draws it, at a whole pixel, with an em of room on every side for
  // the ink that reaches out of the box; then the columns any pixel of it touches.
  const int room = font.pixelSize + 2;
  // (Text draws into 32-bit pixels twice as fast as into 8-bit alpha.)
  QImage picture(extent.box.width + 2 * room, extent.box.height + 2 * room,
                 QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setFont(qfont);
    painter.setPen(Qt::black);
    painter.drawText(QRect(room, room, extent.box.width, extent.box.height),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | kTextFlags, measured);
  }
  const int width = picture.width(), height = picture.height();
  std::vector<QRgb> inked(static_cast<size_t>(width), 0);
  int top = height, bottom = 0;
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    bool solid = false;
    for (int x = 0; x < width; ++x) {
      inked[static_cast<size_t>(x)] |= line[x];
      solid |= qAlpha(line[x]) >= kSolidCoverage;
    }
    if (solid) {
      top = std::min(top, y);
      bottom = y + 1;
    }
  }
  const auto touched = [](QRgb pixel) { return qAlpha(pixel) != 0; };
  const auto first = std::find_if(inked.begin(), inked.end(), touched);
  if (first == inked.end()) return extent;
  const auto last = std::find_if(inked.rbegin(), inked.rend(), touched);
  const int left = static_cast<int>(first - inked.begin());
  const int right = static_cast<int>(inked.rend() - last);
  extent.inkLeft = left - room;
  extent.inkRight = right - room;
  // The body of the ink ends at the last line's baseline.
  const int baseline = metrics.ascent() +
                       static_cast<int>(measured.count(QLatin1Char('\n'))) * metrics.lineSpacing();
  extent.inkBottom = std::min(bottom - room, baseline);
  extent.inkTop = std::min(top - room, extent.inkBottom);
  return extent;
}

void DrawLabel(QPainter& painter, const Label& label) {
  const QRect rect = qt::ToQRect(label.Bounds());
  if (label.Background()) painter.fillRect(rect, qt::ToQColor(*label.Background()));
  if (label.Text().empty()) return;
  const TextExtent extent = MeasureTextExtent(label.Font(), label.Text());
  // The text is laid out from the top left of its box, as when its extent was found; the
  // label places the box by its ink.
  const QRect box(TextBoxLeft(label.Bounds(), label.HAlign(), extent),
                  TextBoxTop(label.Bounds(), label.VAlign(), extent), extent.box.width,
                  extent.box.height);
  painter.setFont(qt::QtFont(label.Font()));
  painter.setPen(qt::ToQColor(label.TextColor()));
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | kTextFlags,
                   qt::ToQString(label.Text()));
}

}  // namespace platform
