// The Qt backend's Form: a frameless QWidget with the retained surface (a QImage), the mouse
// rules, the inversion, the outlines as masks, the drag, modal showing and the keys; and its
// menus and buttons.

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
#include <algorithm>
#include <vector>

#include "platform/hints.h"
#include "platform/qt/accessible.h"
#include "platform/qt/backend.h"
#include "platform/qt/convert.h"
#include "platform/qt/shapes.h"
#include "platform/qt/x11.h"

namespace platform {
namespace {

// The face painted with the form's painter.
class PainterCanvas final : public Canvas {
 public:
  explicit PainterCanvas(QPainter& painter) : painter_(painter) {}
  void DrawPicture(Point at, const Picture& picture) override {
    painter_.drawImage(qt::ToQPoint(at), qt::ImageView(picture));
  }

 private:
  QPainter& painter_;
};

KeyboardKey KeyOf(const QKeyEvent& event) {
  const bool pad = event.modifiers().testFlag(Qt::KeypadModifier);
  const int key = event.key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    const int digit = key - Qt::Key_0;
    return static_cast<KeyboardKey>(
        static_cast<int>(pad ? KeyboardKey::Pad0 : KeyboardKey::Digit0) + digit);
  }
  switch (key) {
    case Qt::Key_Period:
      return pad ? KeyboardKey::PadDecimal : KeyboardKey::Point;
    case Qt::Key_Comma:
      return pad ? KeyboardKey::PadDecimal : KeyboardKey::Other;
    case Qt::Key_Plus:
      return pad ? KeyboardKey::PadPlus : KeyboardKey::Plus;
    case Qt::Key_Minus:
      return pad ? KeyboardKey::PadMinus : KeyboardKey::Minus;
    case Qt::Key_Asterisk:
      return pad ? KeyboardKey::PadMultiply : KeyboardKey::Multiply;
    case Qt::Key_Slash:
      return pad ? KeyboardKey::PadDivide : KeyboardKey::Divide;
    case Qt::Key_Return:
      return KeyboardKey::Enter;
    case Qt::Key_Enter:
      return KeyboardKey::PadEnter;
    case Qt::Key_Equal:
      return KeyboardKey::Equals;
    case Qt::Key_Backspace:
      return KeyboardKey::BackSpace;
    case Qt::Key_Escape:
      return KeyboardKey::Escape;
    case Qt::Key_Delete:
      return KeyboardKey::Delete;
    case Qt::Key_Insert:
      return KeyboardKey::Insert;
    case Qt::Key_Space:
      return KeyboardKey::Space;
    case Qt::Key_Menu:
      return KeyboardKey::Menu;
    case Qt::Key_F4:
      return KeyboardKey::F4;
    default:
      return KeyboardKey::Other;
  }
}

KeyEvent ToKeyEvent(const QKeyEvent& event) {
  KeyEvent key;
  key.key = KeyOf(event);
  key.text = qt::ToUtf8(event.text());
  key.physical = event.nativeScanCode();
  const Qt::KeyboardModifiers held = event.modifiers();
  if (held.testFlag(Qt::ShiftModifier)) key.modifiers |= kShift;
  if (held.testFlag(Qt::ControlModifier)) key.modifiers |= kCtrl;
  if (held.testFlag(Qt::AltModifier)) key.modifiers |= kAlt;
  // With Ctrl a letter types a control character; the letter is what a shortcut names.
  if (held.testFlag(Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
    key.text = std::string(1, static_cast<char>('a' + (event.key() - Qt::Key_A)));
  }
  key.autoRepeat = event.isAutoRepeat();
  return key;
}

}  // namespace

// ---- Form, the backend's half

Form::Form(Application& app, std::string title, Kind kind) : app_(app) {
  const Qt::WindowFlags flags = (kind == Kind::Main ? Qt::Window : Qt::Tool);
  impl_ = std::make_unique<Impl>(*this, title, flags | Qt::WindowStaysOnTopHint);
}

Form::~Form() {
  if (impl_->modalLoop != nullptr) impl_->modalLoop->quit();
  app_.Backend().RemoveForm(this);
  impl_.reset();
}

PopupMenu& Form::AddPopupMenu(std::string name) {
  auto menu = std::make_unique<PopupMenu>(std::make_unique<PopupMenu::Impl>(impl_.get()));
  menu->Backend().setObjectName(qt::ToQString(name));
  impl_->menus.push_back(std::move(menu));
  return *impl_->menus.back();
}

Button& Form::AddButton(std::string name, const std::string& caption, Button::Kind kind) {
  auto button = std::make_unique<Button>(std::make_unique<Button::Impl>(impl_.get(), name));
  Button::Impl& push = button->Backend();
  push.button = button.get();
  push.setObjectName(qt::ToQString(name));
  push.setText(qt::ToQString(caption));
  if (kind == Button::Kind::Ok) push.setIcon(qt::TickIcon(impl_->devicePixelRatioF()));
  push.setFocusPolicy(Qt::StrongFocus);
  QObject::connect(&push, &QPushButton::clicked, &push, [this, target = button.get()] {
    app_.Guard([target] {
      if (target->OnClick) target->OnClick();
    });
  });
  impl_->buttons.push_back(std::move(button));
  return *impl_->buttons.back();
}

void Form::SetClientSize(int width, int height) { impl_->setFixedSize(width, height); }
int Form::ClientWidth() const { return impl_->width(); }
int Form::ClientHeight() const { return impl_->height(); }

void Form::SetBackgroundColor(Color color) {
  impl_->SetBackground(qt::ToQColor(color));
  InvalidateAll();
}

void Form::SetFont(const FontDescription& font) { impl_->setFont(qt::QtFont(font)); }

Point Form::Position() const { return qt::FromQPoint(impl_->pos()); }
void Form::SetPosition(int left, int top) { impl_->move(left, top); }
Point Form::ClientToScreen(Point point) const {
  return qt::FromQPoint(impl_->mapToGlobal(qt::ToQPoint(point)));
}
double Form::PixelRatio() const { return impl_->devicePixelRatioF(); }

void Form::Show() { impl_->show(); }
void Form::Hide() { impl_->hide(); }
void Form::Close() { impl_->close(); }
bool Form::IsVisible() const { return impl_->isVisible(); }
bool Form::IsActive() const { return impl_->isActiveWindow(); }

void Form::Invalidate(const Rect& area) {
  impl_->Invalidate(qt::ToQRect(area));
  qt::AccessibleLabelsChanged(*impl_);
}
void Form::InvalidateAll() { impl_->Invalidate(impl_->rect()); }
void Form::InvertLabel(const Label& label) { impl_->InvertKey(label); }
void Form::SetShape(const Shape& shape, bool redraw) {
  impl_->SetShape(qt::ToRegion(shape), redraw);
}
void Form::StartWindowDrag() { impl_->StartWindowDrag(); }
void Form::ShowModal() { impl_->ShowModal(); }
bool Form::InModalLoop() const { return impl_->modalLoop != nullptr; }
Picture Form::Surface() const { return qt::FromImage(impl_->SurfaceImage()); }

// ---- the widget

Form::Impl::Impl(Form& form, const std::string& title, Qt::WindowFlags flags)
    : QWidget(nullptr, flags | Qt::FramelessWindowHint),
      owner(form),
      app(form.App()),
      hints_(*this) {
  setWindowTitle(qt::ToQString(title));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  // Right presses and releases come to the mouse handlers; the menu is opened by the form.
  setContextMenuPolicy(Qt::PreventContextMenu);
  background_ = palette().color(QPalette::Button);
  topmost_ = flags.testFlag(Qt::WindowStaysOnTopHint);
  app.Backend().AddForm(&owner);
}

Form::Impl::~Impl() = default;

void Form::Impl::SetBackground(QColor color) { background_ = color; }

void Form::Impl::Invalidate(const QRect& area) {
  const QRect inside = area & rect();
  if (inside.isEmpty()) return;
  dirty_ += inside;
  update(inside);
}

void Form::Impl::RepaintNow(const QRegion& region) {
  const QRegion inside = region & rect();
  if (inside.isEmpty()) return;
  dirty_ += inside;
  skipOnExpose_ += inside;
  repaint(inside);
}

QRect Form::Impl::DeviceRect(const QRect& logical) const {
  const qreal ratio = surface_.devicePixelRatio();
  return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                logical.height() * ratio)
      .toAlignedRect();
}

void Form::Impl::InvertKey(const Label& label) {
  if (EnsureSurface()) {
    Render(rect());
    dirty_ = QRegion();
  }
  const QRect logical = qt::ToQRect(label.Bounds());
  const QRect area = DeviceRect(logical) & surface_.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(surface_.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) line[x] ^= 0x00FFFFFFu;
  }
  update(logical);
}

void Form::Impl::SetShape(const QRegion& region, bool redraw) {
  if (redraw) {
    skipOnExpose_ = QRegion();
    setMask(region);
    Invalidate(rect());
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

QImage Form::Impl::GrabScreen(const QRect& global) const {
  if (grabber_) return grabber_(global);
  QScreen* where = screen();
  if (where == nullptr) return {};
  const QPoint origin = where->geometry().topLeft();
  return where
      ->grabWindow(0, global.x() - origin.x(), global.y() - origin.y(), global.width(),
                   global.height())
      .toImage();
}

void Form::Impl::StartWindowDrag() {
  if (QWindow* window = windowHandle(); window != nullptr && window->startSystemMove()) return;
  manualDrag_ = true;
  dragOffset_ = pressGlobal_ - pos();
}

void Form::Impl::ShowModal() {
  if (modalLoop != nullptr) return;
  app.BeginModal(&owner);
  // Modal for the window system too: a click on another window of the program does not make it
  // the active window, so the keys keep coming here.
  setWindowModality(Qt::ApplicationModal);
  owner.BeforeShow();
  QEventLoop loop;
  modalLoop = &loop;
  show();
  raise();
  activateWindow();
  const bool shown = isVisible();
  if (shown) loop.exec(QEventLoop::DialogExec);
  modalLoop = nullptr;
  const QRegion covered = (mask().isEmpty() ? QRegion(rect()) : mask()).translated(pos());
  hide();
  app.EndModal();
  // The windows below repaint what this one covered before the caller goes on.
  if (shown) app.Backend().RepaintUnder(covered, &owner);
}

void Form::Impl::SetTopmost(bool on) {
  if (!topmost_) return;
  Qt::WindowFlags flags = windowFlags();
  if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  // Changes the window system's state of the mapped window without re-creating it.
  overrideWindowFlags(flags);
  if (QWindow* window = windowHandle()) window->setFlags(flags);
  if (on && isVisible()) raise();
}

bool Form::Impl::EnsureSurface() {
  const qreal ratio = devicePixelRatioF();
  const QSize device = (QSizeF(size()) * ratio).toSize();
  if (surface_.size() == device && surface_.devicePixelRatio() == ratio) return false;
  surface_ = QImage(device, QImage::Format_RGB32);
  surface_.setDevicePixelRatio(ratio);
  surface_.fill(background_);
  dirty_ = rect();
  return true;
}

void Form::Impl::Render(const QRegion& region) {
  QPainter painter(&surface_);
  painter.setClipRegion(region);
  painter.fillRect(rect(), background_);
  PainterCanvas canvas(painter);
  owner.PaintFace(canvas);
  for (const auto& label : owner.Labels()) {
    const QRect bounds = qt::ToQRect(label->Bounds());
    if (!label->Visible() || !region.intersects(bounds)) continue;
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    DrawLabel(painter, *label);
    painter.restore();
  }
}

bool Form::Impl::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:      // hints come from our own controller
    case QEvent::ContextMenu:  // the menu opens on the right release
      return true;
    case QEvent::WindowDeactivate:
      hints_.PointerLeft();
      ReleaseKeys();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool Form::Impl::eventFilter(QObject* watched, QEvent* event) {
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

void Form::Impl::paintEvent(QPaintEvent* event) {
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

void Form::Impl::resizeEvent(QResizeEvent* event) {
  EnsureSurface();
  QWidget::resizeEvent(event);
}

void Form::Impl::showEvent(QShowEvent* event) {
  if (!filterInstalled_ && windowHandle() != nullptr) {
    windowHandle()->installEventFilter(this);
    filterInstalled_ = true;
  }
  // The task bar lists the main window by the application's title, as the program button
  // does, and a tool window not at all.
  if (windowType() == Qt::Tool) {
    qt::SkipTaskBar(*this);
  } else if (!app.Title().empty()) {
    qt::PublishTaskBarTitle(*this, qt::ToQString(app.Title()));
  }
  QWidget::showEvent(event);
  qt::AccessibleFormShown(*this);
}

void Form::Impl::hideEvent(QHideEvent* event) {
  hints_.PointerLeft();
  captured_ = nullptr;
  manualDrag_ = false;
  if (modalLoop != nullptr) modalLoop->quit();
  QWidget::hideEvent(event);
}

void Form::Impl::changeEvent(QEvent* event) {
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

void Form::Impl::closeEvent(QCloseEvent* event) {
  event->accept();
  if (modalLoop != nullptr) modalLoop->quit();
  if (app.MainForm() == &owner) app.Backend().MainFormClosed();
}

void Form::Impl::keyPressEvent(QKeyEvent* event) {
  hints_.Press();
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_F4 && modifiers == Qt::AltModifier) {
    close();
    return;
  }
  if (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) {
    if (owner.OnMenuKey) app.Guard([this] { owner.OnMenuKey(); });
    return;
  }
  if (owner.OnKeyDown) {
    const KeyEvent key = ToKeyEvent(*event);
    if (!key.autoRepeat &&
        std::find(keysDown_.begin(), keysDown_.end(), key.physical) == keysDown_.end()) {
      keysDown_.push_back(key.physical);
    }
    app.Guard([this, &key] { owner.OnKeyDown(key); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void Form::Impl::keyReleaseEvent(QKeyEvent* event) {
  if (owner.OnKeyUp) {
    const KeyEvent key = ToKeyEvent(*event);
    if (!key.autoRepeat) std::erase(keysDown_, key.physical);
    app.Guard([this, &key] { owner.OnKeyUp(key); });
    return;
  }
  QWidget::keyReleaseEvent(event);
}

// The window lost the keyboard with keys still down: their releases will go elsewhere, so they
// are released here.
void Form::Impl::ReleaseKeys() {
  std::vector<unsigned> down;
  down.swap(keysDown_);
  if (!owner.OnKeyUp) return;
  for (unsigned physical : down) {
    KeyEvent key;
    key.physical = physical;
    app.Guard([this, &key] { owner.OnKeyUp(key); });
  }
}

bool Form::Impl::OverWindow(QPoint point) const {
  return rect().contains(point) && (mask().isEmpty() || mask().contains(point));
}

void Form::Impl::mousePressEvent(QMouseEvent* event) {
  Press(*event, event->flags().testFlag(Qt::MouseEventCreatedDoubleClick));
}

// Qt delivers the second press of a quick pair as a double click instead of a press.
void Form::Impl::mouseDoubleClickEvent(QMouseEvent* event) { Press(*event, true); }

void Form::Impl::Press(const QMouseEvent& event, bool second) {
  hints_.Press();
  const QPoint point = event.position().toPoint();
  pressGlobal_ = event.globalPosition().toPoint();
  Label* label = owner.LabelAt(qt::FromQPoint(point));
  switch (event.button()) {
    case Qt::LeftButton:
      if (label != nullptr) {
        captured_ = label;
        // Every press on a key is a key press of its own, also the second and third of a
        // quick series: no press is lost.
        clickArmed_ = true;
        if (label->OnMouseDown) app.Guard([label] { label->OnMouseDown(*label); });
      } else if (!second) {
        app.Guard([this] { owner.BarePress(); });
      }
      break;
    case Qt::RightButton:
    case Qt::MiddleButton:
      if (label != nullptr && label->OnMouseDown) {
        app.Guard([label] { label->OnMouseDown(*label); });
      }
      break;
    default:
      break;
  }
}

void Form::Impl::mouseReleaseEvent(QMouseEvent* event) {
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
      app.Guard([&] {
        if (armed && label->Bounds().Contains(qt::FromQPoint(point)) && label->OnClick) {
          label->OnClick(*label);
        }
        if (label->OnMouseUp) label->OnMouseUp(*label);
      });
      break;
    }
    case Qt::RightButton:
    case Qt::MiddleButton: {
      // No capture for these buttons: a release elsewhere is not ours.
      if (!OverWindow(point)) return;
      Label* label = owner.LabelAt(qt::FromQPoint(point));
      const bool menu = event->button() == Qt::RightButton;
      const Point global = qt::FromQPoint(event->globalPosition().toPoint());
      app.Guard([&] {
        if (label != nullptr && label->OnMouseUp) label->OnMouseUp(*label);
        if (menu && owner.OnContextMenu) owner.OnContextMenu(global);
      });
      break;
    }
    default:
      break;
  }
}

void Form::Impl::mouseMoveEvent(QMouseEvent* event) {
  if (manualDrag_) {
    if (event->buttons().testFlag(Qt::LeftButton)) {
      move(event->globalPosition().toPoint() - dragOffset_);
    } else {
      manualDrag_ = false;
    }
    return;
  }
  if (event->buttons() != Qt::NoButton) return;
  const Label* label = owner.LabelAt(qt::FromQPoint(event->position().toPoint()));
  hints_.PointerAt(label, qt::ToQString(HintAt(owner, label)));
}

void Form::Impl::leaveEvent(QEvent* event) {
  hints_.PointerLeft();
  QWidget::leaveEvent(event);
}

// ---- buttons

Button::Button(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Button::~Button() = default;
const std::string& Button::Name() const { return impl_->name; }
Rect Button::Bounds() const { return qt::FromQRect(impl_->geometry()); }
void Button::SetBounds(int left, int top, int width, int height) {
  impl_->setGeometry(left, top, width, height);
}
void Button::MoveTo(int left, int top) { impl_->move(left, top); }
void Button::SetDefault(bool on) { impl_->setDefault(on); }
void Button::TakeFormFocus() {
  if (QWidget* form = impl_->window(); form != impl_.get()) form->setFocusProxy(impl_.get());
}
void Button::SetFocus() { impl_->setFocus(); }
bool Button::Focused() const { return impl_->hasFocus(); }
void Button::Click() { impl_->click(); }

}  // namespace platform
