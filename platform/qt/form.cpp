#include "platform/form.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "platform/application.h"

namespace platform {

Form::Form(Application& app, QString title, Qt::WindowFlags flags)
    : QWidget(nullptr, flags | Qt::FramelessWindowHint), app_(app), hints_(*this) {
  setWindowTitle(title);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  // Right presses and releases come to the mouse handlers; the menu is opened by the form.
  setContextMenuPolicy(Qt::PreventContextMenu);
  background_ = palette().color(QPalette::Button);
  topmost_ = flags.testFlag(Qt::WindowStaysOnTopHint);
  app_.AddForm(this);
}

Form::~Form() {
  if (modalLoop_ != nullptr) modalLoop_->quit();
  app_.RemoveForm(this);
}

Label& Form::AddLabel(QString name) {
  labels_.push_back(std::make_unique<Label>(*this, std::move(name)));
  return *labels_.back();
}

Label* Form::LabelAt(QPoint point) const {
  for (auto it = labels_.rbegin(); it != labels_.rend(); ++it) {
    if ((*it)->Visible() && (*it)->Rect().contains(point)) return it->get();
  }
  return nullptr;
}

void Form::SetClientSize(int width, int height) { setFixedSize(width, height); }

void Form::SetBackgroundColor(QColor color) {
  background_ = color;
  InvalidateAll();
}

void Form::Invalidate(const QRect& area) {
  const QRect inside = area & rect();
  if (inside.isEmpty()) return;
  dirty_ += inside;
  update(inside);
}

void Form::RepaintNow(const QRegion& region) {
  const QRegion inside = region & rect();
  if (inside.isEmpty()) return;
  dirty_ += inside;
  skipOnExpose_ += inside;
  repaint(inside);
}

QRect Form::DeviceRect(const QRect& logical) const {
  const qreal ratio = surface_.devicePixelRatio();
  return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                logical.height() * ratio)
      .toAlignedRect();
}

void Form::InvertKey(const Label& label) {
  if (EnsureSurface()) {
    Render(rect());
    dirty_ = QRegion();
  }
  const QRect area = DeviceRect(label.Rect()) & surface_.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(surface_.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) line[x] ^= 0x00FFFFFFu;
  }
  update(label.Rect());
}

void Form::SetShape(const QRegion& region, bool redraw) {
  if (redraw) {
    skipOnExpose_ = QRegion();
    setMask(region);
    InvalidateAll();
    return;
  }
  const QRegion old = mask().isEmpty() ? QRegion(rect()) : mask();
  const QRegion gained = (region & rect()) - old;
  if (!gained.isEmpty() && isVisible()) {
    if (EnsureSurface()) {
      Render(rect());
      dirty_ = QRegion();
    }
    const QImage screen = GrabScreen(QRect(mapToGlobal(QPoint(0, 0)), size()));
    if (!screen.isNull()) {
      QPainter painter(&surface_);
      painter.setClipRegion(gained);
      painter.drawImage(rect(), screen);
    }
    dirty_ -= gained;
    skipOnExpose_ += gained;
  }
  setMask(region);
  // Painting is clipped to the outline, so only now can the gained area reach the window.
  if (!gained.isEmpty() && isVisible()) repaint(gained);
}

QImage Form::GrabScreen(const QRect& global) const {
  if (grabber_) return grabber_(global);
  QScreen* where = screen();
  if (where == nullptr) return {};
  const QPoint origin = where->geometry().topLeft();
  return where
      ->grabWindow(0, global.x() - origin.x(), global.y() - origin.y(), global.width(),
                   global.height())
      .toImage();
}

void Form::StartWindowDrag() {
  if (QWindow* window = windowHandle(); window != nullptr && window->startSystemMove()) return;
  manualDrag_ = true;
  dragOffset_ = pressGlobal_ - pos();
}

void Form::ShowModal() {
  if (modalLoop_ != nullptr) return;
  app_.BeginModal(this);
  BeforeShow();
  QEventLoop loop;
  modalLoop_ = &loop;
  show();
  raise();
  activateWindow();
  const bool shown = isVisible();
  if (shown) loop.exec(QEventLoop::DialogExec);
  modalLoop_ = nullptr;
  const QRegion covered = (mask().isEmpty() ? QRegion(rect()) : mask()).translated(pos());
  hide();
  app_.EndModal();
  // The windows below repaint what this one covered before the caller goes on.
  if (shown) app_.RepaintUnder(covered, this);
}

void Form::SetTopmost(bool on) {
  if (!topmost_) return;
  Qt::WindowFlags flags = windowFlags();
  if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  // Changes the window system's state of the mapped window without re-creating it.
  overrideWindowFlags(flags);
  if (QWindow* window = windowHandle()) window->setFlags(flags);
  if (on && isVisible()) raise();
}

void Form::PaintFace(QPainter&) {}

void Form::BarePress() { StartWindowDrag(); }

bool Form::EnsureSurface() {
  const qreal ratio = devicePixelRatioF();
  const QSize device = (QSizeF(size()) * ratio).toSize();
  if (surface_.size() == device && surface_.devicePixelRatio() == ratio) return false;
  surface_ = QImage(device, QImage::Format_RGB32);
  surface_.setDevicePixelRatio(ratio);
  surface_.fill(background_);
  dirty_ = rect();
  return true;
}

void Form::Render(const QRegion& region) {
  QPainter painter(&surface_);
  painter.setClipRegion(region);
  painter.fillRect(rect(), background_);
  PaintFace(painter);
  for (const auto& label : labels_) {
    if (!label->Visible() || !region.intersects(label->Rect())) continue;
    painter.save();
    painter.setClipRect(label->Rect(), Qt::IntersectClip);
    label->Draw(painter);
    painter.restore();
  }
}

bool Form::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:      // hints come from our own controller
    case QEvent::ContextMenu:  // the menu opens on the right release
      return true;
    case QEvent::WindowDeactivate:
      hints_.PointerLeft();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QRegion exposed = static_cast<QExposeEvent*>(event)->region();
    QT_WARNING_POP
    if (exposed.isEmpty()) exposed = rect();
    const QRegion fresh = exposed - skipOnExpose_;
    skipOnExpose_ -= exposed;
    exposed = fresh;
    dirty_ += exposed & rect();
    update(exposed);
  }
  return QWidget::eventFilter(watched, event);
}

void Form::paintEvent(QPaintEvent* event) {
  EnsureSurface();
  const QRegion render = dirty_ & event->region();
  if (!render.isEmpty()) {
    Render(render);
    dirty_ -= render;
  }
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(QPoint(0, 0), surface_);
}

void Form::resizeEvent(QResizeEvent* event) {
  EnsureSurface();
  QWidget::resizeEvent(event);
}

void Form::showEvent(QShowEvent* event) {
  if (!filterInstalled_ && windowHandle() != nullptr) {
    windowHandle()->installEventFilter(this);
    filterInstalled_ = true;
  }
  QWidget::showEvent(event);
}

void Form::hideEvent(QHideEvent* event) {
  hints_.PointerLeft();
  captured_ = nullptr;
  manualDrag_ = false;
  if (modalLoop_ != nullptr) modalLoop_->quit();
  QWidget::hideEvent(event);
}

void Form::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (change->oldState().testFlag(Qt::WindowMinimized) &&
        !windowState().testFlag(Qt::WindowMinimized)) {
      raise();
      activateWindow();
    }
  }
  QWidget::changeEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
  event->accept();
  if (modalLoop_ != nullptr) modalLoop_->quit();
  if (app_.MainForm() == this) app_.MainFormClosed();
}

void Form::keyPressEvent(QKeyEvent* event) {
  hints_.Press();
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_F4 && modifiers == Qt::AltModifier) {
    close();
    return;
  }
  if (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) {
    if (OnMenuKey) app_.Guard([this] { OnMenuKey(); });
    return;
  }
  QWidget::keyPressEvent(event);
}

bool Form::OverWindow(QPoint point) const {
  return rect().contains(point) && (mask().isEmpty() || mask().contains(point));
}

void Form::mousePressEvent(QMouseEvent* event) {
  Press(*event, event->flags().testFlag(Qt::MouseEventCreatedDoubleClick));
}

// Qt delivers the second press of a quick pair as a double click instead of a press.
void Form::mouseDoubleClickEvent(QMouseEvent* event) { Press(*event, true); }

void Form::Press(const QMouseEvent& event, bool second) {
  hints_.Press();
  const QPoint point = event.position().toPoint();
  pressGlobal_ = event.globalPosition().toPoint();
  Label* label = LabelAt(point);
  switch (event.button()) {
    case Qt::LeftButton:
      if (label != nullptr) {
        captured_ = label;
        clickArmed_ = !second;
        if (label->OnMouseDown) app_.Guard([label] { label->OnMouseDown(*label); });
      } else if (!second) {
        app_.Guard([this] { BarePress(); });
      }
      break;
    case Qt::RightButton:
    case Qt::MiddleButton:
      if (label != nullptr && label->OnMouseDown) {
        app_.Guard([label] { label->OnMouseDown(*label); });
      }
      break;
    default:
      break;
  }
}

void Form::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  switch (event->button()) {
    case Qt::LeftButton: {
      manualDrag_ = false;
      Label* label = captured_;
      captured_ = nullptr;
      if (label == nullptr) return;
      const bool armed = clickArmed_;
      clickArmed_ = false;
      // The click runs between the two inversions; when it fails the key stays inverted.
      app_.Guard([&] {
        if (armed && label->Rect().contains(point) && label->OnClick) label->OnClick(*label);
        if (label->OnMouseUp) label->OnMouseUp(*label);
      });
      break;
    }
    case Qt::RightButton:
    case Qt::MiddleButton: {
      // No capture for these buttons: a release elsewhere is not ours.
      if (!OverWindow(point)) return;
      Label* label = LabelAt(point);
      const bool menu = event->button() == Qt::RightButton;
      const QPoint global = event->globalPosition().toPoint();
      app_.Guard([&] {
        if (label != nullptr && label->OnMouseUp) label->OnMouseUp(*label);
        if (menu && OnContextMenu) OnContextMenu(global);
      });
      break;
    }
    default:
      break;
  }
}

void Form::mouseMoveEvent(QMouseEvent* event) {
  if (manualDrag_) {
    if (event->buttons().testFlag(Qt::LeftButton)) {
      move(event->globalPosition().toPoint() - dragOffset_);
    } else {
      manualDrag_ = false;
    }
    return;
  }
  if (event->buttons() != Qt::NoButton) return;
  const Label* label = LabelAt(event->position().toPoint());
  const QString& hint = label != nullptr && !label->Hint().isEmpty() ? label->Hint() : hint_;
  hints_.PointerAt(label, hint);
}

void Form::leaveEvent(QEvent* event) {
  hints_.PointerLeft();
  QWidget::leaveEvent(event);
}

}  // namespace platform
