// The bare Qt Widgets window that bench/startup.sh measures next to the calculator: the same
// size, flags and place (frameless, on top, 150 x 235, centred), filled with one flat colour,
// the colour of the calculator's display glass, and nothing else.
//
// With --text it also draws one "0" where the calculator's display shows it, in the display's
// font (IPAMincho, bold italic, 21 pixels): the least a window that shows a text must do, the
// toolkit's font set-up (fontconfig's configuration and font list) and one font's loading
// included, with none of the calculator's own work.

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <cstring>
#include <memory>

namespace {

class TextWindow : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QFont font(QStringLiteral("IPAMincho"));
    font.setPixelSize(21);
    font.setBold(true);
    font.setItalic(true);
    font.setStyleStrategy(QFont::NoFontMerging);
    painter.setFont(font);
    painter.drawText(QRect(18, 43, 105, 18), Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip,
                     QStringLiteral("0"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  QApplication app(argc, argv);
  const Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  const std::unique_ptr<QWidget> made = text ? std::make_unique<TextWindow>(nullptr, flags)
                                             : std::make_unique<QWidget>(nullptr, flags);
  QWidget& window = *made;
  window.setFixedSize(150, 235);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0xD5, 0xDC, 0xBA));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  const QRect screen = window.screen()->geometry();
  window.move((screen.width() - 150) / 2, (screen.height() - 235) / 2);
  window.show();
  return QApplication::exec();
}
