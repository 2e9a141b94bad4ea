// The Qt backend's hint controller: QToolTip shown and hidden by our own timers.

#include "platform/qt/hints.h"

#include <QApplication>
#include <QCursor>
#include <QToolTip>
#include <QWidget>

namespace platform::qt {

// PointerAt arms the show timer, whose timeout runs Show; Show arms the hide timer, whose timeout
// runs HideNow. HideNow leaves area_ and inArea_ alone, so after a timeout or a press the same
// area stays quiet until PointerLeft or a different area resets them. showing_ tells HideNow
// whether there is a tip to remove.
HintController::HintController(QWidget& owner) : owner_(owner) {
  showTimer_.setSingleShot(true);
  hideTimer_.setSingleShot(true);
  QObject::connect(&showTimer_, &QTimer::timeout, &owner_, [this] { Show(); });
  QObject::connect(&hideTimer_, &QTimer::timeout, &owner_, [this] { HideNow(); });
}

void HintController::PointerAt(const void* area, const QString& hint) {
  if (inArea_ && area == area_) return;
  // Read before HideNow clears showing_, or every move would get the long pause.
  const bool quick = showing_;
  HideNow();
  showTimer_.stop();
  inArea_ = true;
  area_ = area;
  hint_ = hint;
  if (!hint_.isEmpty()) showTimer_.start(quick ? kShortPauseMs : kPauseMs);
}

void HintController::PointerLeft() {
  HideNow();
  showTimer_.stop();
  inArea_ = false;
  area_ = nullptr;
}

void HintController::Press() {
  HideNow();
  showTimer_.stop();
}

void HintController::Show() {
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
  QToolTip::showText(QCursor::pos(), hint_, &owner_, QRect(), kHidePauseMs);
  showing_ = true;
  hideTimer_.start(kHidePauseMs);
}

void HintController::HideNow() {
  hideTimer_.stop();
  // With no hint of ours up, tooltips shown by other code stay untouched.
  if (!showing_) return;
  showing_ = false;
  QToolTip::hideText();
  // QToolTip fades out after a delay; a hint leaves at once.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const bool tip =
        widget->inherits("QTipLabel") || widget->objectName() == QLatin1String("qtooltip_label");
    if (tip && widget->isVisible()) widget->hide();
  }
}

}  // namespace platform::qt
