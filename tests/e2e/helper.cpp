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
//       (105 x 18, the display font, right- and top-aligned, clipped); with PIXELS, in the
//       display font of that size, right-aligned and in the middle of the height
//   mirukaru-e2e-helper text-width FAMILY PIXELS TEXT
//       prints the width in pixels of TEXT in the bold font FAMILY of PIXELS pixels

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

int RunDisplay(int argc, char** argv) {
  int pixels = 21;
  if ((argc != 4 && argc != 5) || (argc == 5 && !ParseInt(argv[4], pixels))) return 2;
  QImage image(105, 18, QImage::Format_RGB32);
  image.fill(QColor(0xD5, 0xDC, 0xBA));
  QFont font(QStringLiteral("IPAMincho"));
  font.setPixelSize(pixels);
  font.setBold(true);
  font.setItalic(true);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(
      image.rect(),
      Qt::AlignRight | (argc == 5 ? Qt::AlignVCenter : Qt::AlignTop) | Qt::TextSingleLine,
      QString::fromUtf8(argv[2]));
  painter.end();
  return image.save(QString::fromUtf8(argv[3]), "PPM") ? 0 : 1;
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

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "display" || mode == "text-width") qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 2;
  if (mode == "backdrop") status = RunBackdrop(argc, argv);
  if (mode == "error-box") status = RunErrorBox(argc, argv);
  if (mode == "display") status = RunDisplay(argc, argv);
  if (mode == "text-width") status = RunTextWidth(argc, argv);
  if (status == 2) std::cerr << "usage: see the top of tests/e2e/helper.cpp\n";
  return status;
}
