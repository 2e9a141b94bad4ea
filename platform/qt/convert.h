#pragma once

// Between the window layer's value types (platform/types.h) and Qt's: texts, points,
// rectangles, colours, pictures and fonts.
//
// Who calls it: the Qt backend, and the tests of the Qt backend (tests/forms).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform::qt {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

inline QPoint ToQPoint(Point p) { return {p.x, p.y}; }
inline Point FromQPoint(QPoint p) { return {p.x(), p.y()}; }
inline QRect ToQRect(const Rect& r) { return {r.left, r.top, r.width, r.height}; }
inline Rect FromQRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline QColor ToQColor(Color c) { return QColor(c.red, c.green, c.blue); }

// A view of the picture's pixels (which must outlive it), without a copy.
QImage ImageView(const Picture& picture);
// The image's pixels, 0xAARRGGBB.
Picture FromImage(const QImage& image);

// The font of `wanted`: the family through the substitutes the application installs, the size
// in pixels. The program's fonts cover every character it shows, so no fallback fonts are
// merged in: looking them up would cost start-up time for nothing. Made once per font description.
const QFont& QtFont(const FontDescription& wanted);

}  // namespace platform::qt
