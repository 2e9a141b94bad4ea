// Writes the program's icon at whole multiples of its size for the icon theme. Every pixel is
// repeated (nearest neighbour), so the small 16-colour picture stays crisp at any size.
//
//   scale_icon ICON.png OUT_DIR SIZE...
//       writes OUT_DIR/mirukaru-SIZE.png for each SIZE, a whole multiple of the icon's width

#include <QImage>
#include <QString>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

int Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "scale_icon: %s: %s\n", what, detail);
  return 1;
}

QImage Repeated(const QImage& icon, int factor) {
  QImage out(icon.width() * factor, icon.height() * factor, icon.format());
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, icon.pixel(x / factor, y / factor));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Fail("usage", "scale_icon ICON.png OUT_DIR SIZE...");
  QImage icon(QString::fromLocal8Bit(argv[1]));
  if (icon.isNull()) return Fail("cannot read", argv[1]);
  if (icon.width() != icon.height()) return Fail("not square", argv[1]);
  icon =
      icon.convertToFormat(icon.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int i = 3; i < argc; ++i) {
    const std::string_view text(argv[i]);
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size <= 0 ||
        size % icon.width() != 0) {
      return Fail("not a whole multiple of the icon's width", argv[i]);
    }
    QImage out = Repeated(icon, size / icon.width());
    if (!icon.hasAlphaChannel()) out = out.convertToFormat(QImage::Format_RGB888);
    const QString path =
        QString::fromLocal8Bit(argv[2]) + QStringLiteral("/mirukaru-%1.png").arg(size);
    if (!out.save(path, "PNG")) return Fail("cannot write", path.toLocal8Bit().constData());
  }
  return 0;
}
