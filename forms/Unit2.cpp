#include "forms/Unit2.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QtMath>
#include <algorithm>

#include "platform/application.h"
#include "platform/shapes.h"

namespace {

constexpr int kButtonWidth = 81;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 80;
// The X server refuses windows wider than this many device pixels.
constexpr int kMaxWindowExtent = 32767;

// The OK glyph: a green tick.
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

QRect PrimaryScreen() { return QGuiApplication::primaryScreen()->geometry(); }

}  // namespace

TForm2::TForm2(platform::Application& app)
    : platform::Form(app, QStringLiteral("Form2"), Qt::Tool | Qt::WindowStaysOnTopHint) {
  SetBackgroundColor(Qt::black);
  setFont(platform::PixelFont("ＭＳ Ｐゴシック", 12, false));
  SetClientSize(300, kClientHeight);
  SetShowInTaskBar(false);

  Label1 = &AddLabel(QStringLiteral("Label1"));
  Label1->SetBounds(20, 32, 0, 0);
  Label1->SetFont(platform::PixelFont("ＭＳ Ｐ明朝", 15, true));
  Label1->SetColor(QColor(0x00, 0xFF, 0x00));
  Label1->SetBackground(Qt::black);
  Label1->SetAutoSize(true);
}

// The button is made before the first showing rather than at start: the first push button
// sets up the widget style and measures its font, time the calculator's first frame should
// not wait for.
void TForm2::CreateButton() {
  if (BitBtn1 != nullptr) return;
  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(110, kButtonTop, kButtonWidth, kButtonHeight);
  BitBtn1->setIcon(TickIcon(devicePixelRatioF()));
  BitBtn1->setDefault(true);
  BitBtn1->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(BitBtn1);
  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { App().Guard([this] { BitBtn1Click(); }); });
}

void TForm2::FormShow() {
  CreateButton();
  const int widest = kMaxWindowExtent / std::max(1, qCeil(devicePixelRatioF()));
  SetClientSize(std::min(Label1->Width() + 2 * kTextMargin, widest), kClientHeight);
  Label1->SetTop((ClientHeight() - Label1->Height()) / 2);
  Label1->SetLeft(kTextMargin);
  BitBtn1->move((ClientWidth() - BitBtn1->width()) / 2, BitBtn1->y());
  SetShape(platform::EllipticRegion(0, 0, ClientWidth(), ClientHeight()), true);
  const QRect screen = PrimaryScreen();
  move(x(), screen.y() + (screen.height() - height()) / 2);
  move(screen.x() + (screen.width() - width()) / 2, y());
}

void TForm2::BeforeShow() {
  CreateButton();
  App().Guard([this] { FormShow(); });
  if (!shownBefore_) {
    // The first showing centres once more, keeping the window's left and top on the screen.
    shownBefore_ = true;
    const QRect screen = PrimaryScreen();
    move(screen.x() + std::max(0, (screen.width() - width()) / 2),
         screen.y() + std::max(0, (screen.height() - height()) / 2));
  }
  BitBtn1->setFocus();
}

void TForm2::BitBtn1Click() { close(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
      if (BitBtn1 != nullptr) BitBtn1->click();
      return;
    default:
      platform::Form::keyPressEvent(event);
  }
}
