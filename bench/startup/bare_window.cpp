// The bare Qt Widgets window that bench/startup.sh measures next to the calculator: the same
// size, flags and place (frameless, on top, 150 x 235, centred), filled with one flat colour,
// the colour of the calculator's display glass, and nothing else.

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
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
