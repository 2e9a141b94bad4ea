// Windows and pictures of known content for the end-to-end tests, drawn by the same Qt and
// fonts as the program, so a test can compare the program's pixels with them.
//
//   mirukaru-e2e-helper backdrop X Y WIDTH HEIGHT #RRGGBB
//       a plain frameless window of one colour; it stands behind the calculator, so the tests
//       know what shows through the calculator's shaped corners, and it writes a line
//       "press <global x> <global y> <button>" on stdout for every mouse press
//   mirukaru-e2e-helper error-box TITLE TEXT
//       a critical message box with one OK button, as the program's error box should look
//   mirukaru-e2e-helper display TEXT FILE.ppm [PIXELS]
//       TEXT in black on the display glass's colour as the calculator's display draws it
//       (105 x 18, the display font, its ink ending one column before the right edge, and
//       top-aligned, clipped); with PIXELS, in the display font of that size, its ink so
//       placed, in the middle of the height
//   mirukaru-e2e-helper display-whole TEXT PIXELS FILE.ppm
//       TEXT in the display font of PIXELS pixels, black on the display glass's colour, drawn
//       whole: a picture of the label's 18 rows, as wide as the text's box with 30 columns of
//       glass on either side, the text from the left of its box (x 30) and vertically as the
//       display places that size; nothing is clipped left or right
//   mirukaru-e2e-helper glyph FAMILY PIXELS TEXT FILE.ppm
//       TEXT in the regular font FAMILY of PIXELS pixels, black on the display glass's colour,
//       whole, with 10 columns and rows of glass around its box
//   mirukaru-e2e-helper text-width FAMILY PIXELS TEXT
//       prints the width in pixels of TEXT in the bold font FAMILY of PIXELS pixels
//   mirukaru-e2e-helper ink-rows PIXELS TEXT
//       prints how many rows the dark pixels of TEXT take (luminance below 100, as the tests
//       count them), drawn whole in the display font of PIXELS pixels, black on the glass

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <charconv>
#include <iostream>
#include <string_view>

namespace {

class Backdrop : public QWidget {
 public:
  explicit Backdrop(QColor color) : QWidget(nullptr, Qt::FramelessWindowHint), color_(color) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint global = event->globalPosition().toPoint();
    // X's button numbers: 1 left, 2 middle, 3 right.
    const int button = event->button() == Qt::LeftButton    ? 1
                       : event->button() == Qt::RightButton ? 3
                                                            : 2;
    std::cout << "press " << global.x() << ' ' << global.y() << ' ' << button << std::endl;
  }

 private:
  QColor color_;
};

bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int RunBackdrop(int argc, char** argv) {
  int geometry[4] = {};
  bool ok = argc == 7;
  for (int i = 0; ok && i < 4; ++i) ok = ParseInt(argv[i + 2], geometry[i]);
  const QColor color = ok ? QColor::fromString(std::string_view(argv[6])) : QColor();
  if (!color.isValid()) return 2;
  Backdrop window(color);
  window.setGeometry(geometry[0], geometry[1], geometry[2], geometry[3]);
  window.show();
  return QApplication::exec();
}

int RunErrorBox(int argc, char** argv) {
  if (argc != 4) return 2;
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]),
                  QMessageBox::Ok);
  box.exec();
  return 0;
}

QFont DisplayFont(int pixels) {
  QFont font(QStringLiteral("IPAMincho"));
  font.setPixelSize(pixels);
  font.setBold(true);
  font.setItalic(true);
  return font;
}

constexpr int kDisplayWidth = 105, kDisplayHeight = 18;
const QColor kGlass(0xD5, 0xDC, 0xBA);

// The text drawn whole from the left of its box at x `glass`, with that many columns of glass
// on either side, in the label's rows: the designed size from their top, a smaller one in
// their middle.
QImage WholeDisplay(const QString& text, int pixels, int glass) {
  const QFont font = DisplayFont(pixels);
  const int width = QFontMetrics(font).size(Qt::TextSingleLine, text).width();
  QImage image(width + 2 * glass, kDisplayHeight, QImage::Format_RGB32);
  image.fill(kGlass);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(glass, 0, width, kDisplayHeight),
                   Qt::AlignLeft | (pixels == 21 ? Qt::AlignTop : Qt::AlignVCenter) |
                       Qt::TextSingleLine | Qt::TextDontClip,
                   text);
  return image;
}

// The display's picture: the whole drawing placed so that its last inked column is the one
// before the label's last, and cut to the label.
int RunDisplay(int argc, char** argv) {
  int pixels = 21;
  if ((argc != 4 && argc != 5) || (argc == 5 && !ParseInt(argv[4], pixels))) return 2;
  const QImage whole = WholeDisplay(QString::fromUtf8(argv[2]), pixels, kDisplayWidth);
  int last = whole.width() - 1;
  const auto inked = [&whole](int x) {
    for (int y = 0; y < whole.height(); ++y) {
      if (whole.pixelColor(x, y) != kGlass) return true;
    }
    return false;
  };
  while (last > 0 && !inked(last)) --last;
  const QImage image = whole.copy(last - (kDisplayWidth - 2), 0, kDisplayWidth, kDisplayHeight);
  return image.save(QString::fromUtf8(argv[3]), "PPM") ? 0 : 1;
}

int RunDisplayWhole(int argc, char** argv) {
  int pixels = 0;
  if (argc != 5 || !ParseInt(argv[3], pixels)) return 2;
  return WholeDisplay(QString::fromUtf8(argv[2]), pixels, 30)
                 .save(QString::fromUtf8(argv[4]), "PPM")
             ? 0
             : 1;
}

int RunGlyph(int argc, char** argv) {
  int pixels = 0;
  if (argc != 6 || !ParseInt(argv[3], pixels)) return 2;
  QFont font(QString::fromUtf8(argv[2]));
  font.setPixelSize(pixels);
  const QString text = QString::fromUtf8(argv[4]);
  constexpr int kGlass = 10;
  const QSize box = QFontMetrics(font).size(0, text);
  QImage image(box + QSize(2 * kGlass, 2 * kGlass), QImage::Format_RGB32);
  image.fill(QColor(0xD5, 0xDC, 0xBA));
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(QPoint(kGlass, kGlass), box), Qt::AlignLeft | Qt::AlignTop, text);
  painter.end();
  return image.save(QString::fromUtf8(argv[5]), "PPM") ? 0 : 1;
}

int RunTextWidth(int argc, char** argv) {
  int pixels = 0;
  if (argc != 5 || !ParseInt(argv[3], pixels)) return 2;
  QFont font(QString::fromUtf8(argv[2]));
  font.setPixelSize(pixels);
  font.setBold(true);
  std::cout << QFontMetrics(font).horizontalAdvance(QString::fromUtf8(argv[4])) << std::endl;
  return 0;
}

int RunInkRows(int argc, char** argv) {
  int pixels = 0;
  if (argc != 4 || !ParseInt(argv[2], pixels)) return 2;
  const QFont font = DisplayFont(pixels);
  const QString text = QString::fromUtf8(argv[3]);
  // An em of glass on every side: nothing of the ink is cut.
  const QSize box = QFontMetrics(font).size(Qt::TextSingleLine, text);
  QImage image(box + QSize(2 * pixels, 2 * pixels), QImage::Format_RGB32);
  image.fill(kGlass);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(QPoint(pixels, pixels), box), Qt::AlignLeft | Qt::AlignTop, text);
  painter.end();
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < image.width() && !dark; ++x) {
      const QRgb p = image.pixel(x, y);
      dark = 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p) < 100 * 1000;
    }
    rows += dark;
  }
  std::cout << rows << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "display" || mode == "display-whole" || mode == "glyph" || mode == "text-width" ||
      mode == "ink-rows")
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 2;
  if (mode == "backdrop") status = RunBackdrop(argc, argv);
  if (mode == "error-box") status = RunErrorBox(argc, argv);
  if (mode == "display") status = RunDisplay(argc, argv);
  if (mode == "display-whole") status = RunDisplayWhole(argc, argv);
  if (mode == "glyph") status = RunGlyph(argc, argv);
  if (mode == "text-width") status = RunTextWidth(argc, argv);
  if (mode == "ink-rows") status = RunInkRows(argc, argv);
  if (status == 2) std::cerr << "usage: see the top of tests/e2e/helper.cpp\n";
  return status;
}
