// The Qt backend's Form: a frameless QWidget with the retained surface (a QImage), the
// inversion, the outlines as masks, the drag, modal showing, its menus and buttons, and the
// translation of Qt's mouse, key, timer and activation events into the window rules' events
// (platform/window_rules.h), whose hints it shows with QToolTip.

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <vector>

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
  // Borrowed, not owned: a canvas is made on the stack in Render and must not outlive the painter
  // it draws with.
  QPainter& painter_;
};

// The keypad modifier decides between two keys that give the same Qt code. Digits go by offset, so
// the enum's Digit0 and Pad0 must each be followed by their nine successors in order: Key_7 with
// the modifier becomes Pad0 + 7, without it Digit0 + 7.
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
    // Some layouts put a comma on the keypad's decimal key, so there it counts as the same key as
    // the point. A comma from the main block has no key of its own here and is told by the event's
    // text.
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
    // Qt gives the main Return key and the keypad's Enter different codes, so neither case asks
    // for the modifier.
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

// Whatever is not right or middle comes out as Left, a side button too, so callers must ask Routed
// first.
MouseButton ButtonOf(Qt::MouseButton button) {
  return button == Qt::RightButton    ? MouseButton::Right
         : button == Qt::MiddleButton ? MouseButton::Middle
                                      : MouseButton::Left;
}

bool Routed(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

KeyEvent ToKeyEvent(const QKeyEvent& event) {
  KeyEvent key;
  key.key = KeyOf(event);
  key.text = qt::ToUtf8(event.text());
  // The scan code names the key pressed, whatever character the layout or Shift makes of it.
  key.physical = event.nativeScanCode();
  const Qt::KeyboardModifiers held = event.modifiers();
  if (held.testFlag(Qt::ShiftModifier)) key.modifiers |= kShift;
  if (held.testFlag(Qt::ControlModifier)) key.modifiers |= kCtrl;
  if (held.testFlag(Qt::AltModifier)) key.modifiers |= kAlt;
  // With Ctrl a letter types a control character; the letter is what a shortcut names.
  if (held.testFlag(Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
    // Ctrl+C arrives with the text 0x03; Key_C - Key_A is 2, so the text becomes "c". The letter
    // is lower case even with Shift held, which the modifiers still show.
    key.text = std::string(1, static_cast<char>('a' + (event.key() - Qt::Key_A)));
  }
  key.autoRepeat = event.isAutoRepeat();
  return key;
}

}  // namespace

// ---- Form, the backend's half

Form::Form(Application& app, std::string title, Kind kind) : app_(app) {
  const Qt::WindowFlags flags = (kind == Kind::Main ? Qt::Window : Qt::Tool);
  // Both kinds start with the stay-on-top hint. The Impl remembers it in topmost_, without which
  // SetTopmost would do nothing.
  impl_ = std::make_unique<Impl>(*this, title, flags | Qt::WindowStaysOnTopHint);
}

Form::~Form() {
  if (impl_->modalLoop != nullptr) impl_->modalLoop->quit();
  app_.UnregisterForm(this);
  impl_.reset();
}

// The form owns the menu. The returned reference stays valid when more are added, since the vector
// moves the pointers and not the menus.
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
    Guarded([target] {
      if (target->OnClick) target->OnClick();
    });
  });
  impl_->buttons.push_back(std::move(button));
  return *impl_->buttons.back();
}

// A fixed size sets the minimum and the maximum alike, so the user cannot resize the window.
void Form::SetClientSize(int width, int height) { impl_->setFixedSize(width, height); }
int Form::ClientWidth() const { return impl_->width(); }
int Form::ClientHeight() const { return impl_->height(); }

void Form::SetBackgroundColor(Color color) {
  // This only stores the colour; the invalidation after it is what makes Render fill with it.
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
void Form::StartWindowDrag(Point travel) { impl_->StartWindowDrag(qt::ToQPoint(travel)); }
void Form::RunModal(Form* owner) { impl_->RunModal(owner); }
bool Form::InModalLoop() const { return impl_->modalLoop != nullptr; }
Picture Form::Surface() const { return qt::FromImage(impl_->SurfaceImage()); }

// ---- what the window rules ask

bool Form::IsEnabled() const { return impl_->isEnabled(); }
void Form::SetEnabled(bool on) { impl_->setEnabled(on); }
void Form::SetTopmost(bool on) { impl_->SetTopmost(on); }
void Form::Activate() { impl_->activateWindow(); }
// Takes client coordinates. An empty mask means in Qt that no mask is set, so the whole rectangle
// then counts as inside.
bool Form::InsideOutline(Point point) const {
  const QPoint at = qt::ToQPoint(point);
  return impl_->rect().contains(at) && (impl_->mask().isEmpty() || impl_->mask().contains(at));
}
// Qt holds the mouse for the window a button went down in until its release.
void Form::SetMouseCapture(bool) {}
// Starting a running timer begins its wait anew; being single-shot, it fires once for each start.
void Form::StartHintTimer(int milliseconds) { impl_->hintTimer.start(milliseconds); }
void Form::StopHintTimer() { impl_->hintTimer.stop(); }
void Form::ShowHintText(const std::string& text) {
  QToolTip::showText(QCursor::pos(), qt::ToQString(text), impl_.get(), QRect(), kHintShowMs);
}
void Form::HideHintText() {
  QToolTip::hideText();
  // QToolTip fades out after a delay; a hint leaves at once.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Qt offers no public access to its tip window, so it is looked for among the top-level
    // widgets by its internal class name or object name.
    const bool tip =
        widget->inherits("QTipLabel") || widget->objectName() == QLatin1String("qtooltip_label");
    if (tip && widget->isVisible()) widget->hide();
  }
}
bool Form::ApplicationActive() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// ---- the widget

Form::Impl::Impl(Form& form, const std::string& title, Qt::WindowFlags flags)
    : QWidget(nullptr, flags | Qt::FramelessWindowHint), owner(form), app(form.App()) {
  setWindowTitle(qt::ToQString(title));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  // Right presses and releases come to the mouse handlers; the menu is opened by the form.
  setContextMenuPolicy(Qt::PreventContextMenu);
  background_ = palette().color(QPalette::Button);
  topmost_ = flags.testFlag(Qt::WindowStaysOnTopHint);
  hintTimer.setSingleShot(true);
  QObject::connect(&hintTimer, &QTimer::timeout, this, [this] { owner.HintTimerFired(); });
  app.RegisterForm(&owner);
}

// The members go before the QWidget base. Menus and buttons, which are also Qt children of this
// widget, are thus deleted by their owners and leave the child list before ~QWidget deletes what
// remains in it.
Form::Impl::~Impl() = default;

void Form::Impl::SetBackground(QColor color) { background_ = color; }

// Both records are needed: update() brings a later paintEvent, and dirty_ makes that paint render
// anew. With update() alone the old surface would just be copied again.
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
  // repaint() runs paintEvent before it returns, so dirty_ must be filled by now. On a hidden
  // widget it does nothing, and the area stays dirty for a later paint.
  repaint(inside);
}

// From widget to surface pixels, rounded outwards so that no partly covered pixel is missed. At a
// ratio of 2, (10, 20, 30, 15) becomes (20, 40, 60, 30); at 1.5, (1, 1, 3, 3) spans 1.5 to 6 and
// becomes (1, 1, 5, 5).
QRect Form::Impl::DeviceRect(const QRect& logical) const {
  const qreal ratio = surface_.devicePixelRatio();
  return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                logical.height() * ratio)
      .toAlignedRect();
}

// Flips the colours in the surface itself, without a render. A second call restores the pixels,
// provided nothing has rendered the area in between.
void Form::Impl::InvertKey(const Label& label) {
  // A surface just made holds only the background, so the face is rendered before there is
  // anything to invert. dirty_ is then emptied, or the coming paint would render over the
  // inversion.
  if (EnsureSurface()) {
    Render(rect());
    dirty_ = QRegion();
  }
  const QRect logical = qt::ToQRect(label.Bounds());
  // Cut to the image so that the loops stay inside its lines; a label wholly outside gives an
  // empty rectangle, for which they do not run.
  const QRect area = DeviceRect(logical) & surface_.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(surface_.scanLine(y));
    // The mask leaves the top byte alone, which this format keeps at 0xFF: 0xFF20A0C0 becomes
    // 0xFFDF5F3F.
    for (int x = area.left(); x <= area.right(); ++x) line[x] ^= 0x00FFFFFFu;
  }
  unlike_ += logical & rect();
  // dirty_ is left as it is, so the paint copies the inverted pixels instead of rendering the
  // label again.
  update(logical);
}

// With redraw, the new outline is set and the whole face rendered again. Without it, the area the
// outline newly includes goes on showing what the screen had there, copied into the surface before
// the window covers it, until something renders that area.
void Form::Impl::SetShape(const QRegion& region, bool redraw) {
  if (redraw) {
    skipOnExpose_ = QRegion();
    setMask(region);
    Invalidate(rect());
    return;
  }
  const QRegion old = mask().isEmpty() ? QRegion(rect()) : mask();
  // With an old outline 100 pixels wide and a new one of 120 inside the widget, this is the strip
  // of the last 20. An outline that only shrinks gains nothing and goes straight to setMask.
  const QRegion gained = (region & rect()) - old;
  if (!gained.isEmpty() && isVisible()) {
    if (EnsureSurface()) {
      Render(rect());
      dirty_ = QRegion();
    }
    // Must come before setMask: once the outline includes the strip, the window itself would be in
    // the grab.
    const QImage screen = GrabScreen(QRect(mapToGlobal(QPoint(0, 0)), size()));
    if (!screen.isNull()) {
      QPainter painter(&surface_);
      painter.setClipRegion(gained);
      // The grab is scaled to the widget's rectangle, so its pixel count may differ from the
      // surface's; the clip lets only the gained strip change.
      painter.drawImage(rect(), screen);
      unlike_ += gained;
    }
    // A render still pending here would paint the face over the strip, so it is dropped.
    dirty_ -= gained;
    skipOnExpose_ += gained;
  }
  setMask(region);
  // Painting is clipped to the outline, so only now can the gained area reach the window.
  if (!gained.isEmpty() && isVisible()) repaint(gained);
}

QImage Form::Impl::GrabScreen(const QRect& global) const {
  if (grabber_) return grabber_(global);
  // Only an X server lends its screen's pixels; elsewhere the area keeps the surface's.
  if (!qt::OnX11()) return {};
  QScreen* where = screen();
  if (where == nullptr) return {};
  const QPoint origin = where->geometry().topLeft();
  return where
      ->grabWindow(0, global.x() - origin.x(), global.y() - origin.y(), global.width(),
                   global.height())
      .toImage();
}

void Form::Impl::StartWindowDrag(QPoint travel) {
  if (qt::MoveWithPointer(*this, mapFromGlobal(pressGlobal_), travel)) return;
  // Elsewhere the window catches up with the pointer's way since the press, and the system's
  // move follows the pointer from where it is now.
  dragOffset_ = pressGlobal_ - pos();
  move(pos() + travel);
  QWindow* window = windowHandle();
  if (!qt::OnX11() && window != nullptr && window->startSystemMove()) return;
  // Without a window manager that moves windows: moved here until the release, keeping the
  // pointer where it pressed on the window.
  manualDrag_ = true;
}

void Form::Impl::RunModal(Form* above) {
  // Modal for the window system too: a click on another window of the program does not make it
  // the active window, so the keys keep coming here.
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  modalLoop = &loop;
  // Kept above its owner by the window manager, whatever is clicked.
  if (above != nullptr) {
    winId();
    windowHandle()->setTransientParent(above->Backend().windowHandle());
  }
  show();
  raise();
  activateWindow();
  const bool shown = isVisible();
  if (shown) loop.exec(QEventLoop::DialogExec);
  modalLoop = nullptr;
  const QRegion covered = (mask().isEmpty() ? QRegion(rect()) : mask()).translated(pos());
  hide();
  // The windows below repaint what this one covered before the caller goes on.
  if (shown) RepaintOthersUnder(covered);
}

void Form::Impl::RepaintOthersUnder(const QRegion& global) {
  for (Form* form : app.Forms()) {
    Impl& widget = form->Backend();
    if (form != &owner && widget.isVisible()) widget.RepaintNow(global.translated(-widget.pos()));
  }
}

void Form::Impl::SetTopmost(bool on) {
  // A form made without the hint stays without it.
  if (!topmost_) return;
  Qt::WindowFlags flags = windowFlags();
  if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  // Changes the window system's state of the mapped window without re-creating it.
  overrideWindowFlags(flags);
  // overrideWindowFlags changes only the widget's own record; the QWindow carries the change to
  // the window system. Before there is one, the record is enough, since the window is created from
  // it.
  if (QWindow* window = windowHandle()) window->setFlags(flags);
  if (on && isVisible()) raise();
}

// Keeps the surface at the widget's size in device pixels: 200 x 100 at a ratio of 2 makes 400 x
// 200. True means that it was made anew and holds only background, so a caller that changes pixels
// directly must render first.
bool Form::Impl::EnsureSurface() {
  const qreal ratio = devicePixelRatioF();
  const QSize device = (QSizeF(size()) * ratio).toSize();
  if (surface_.size() == device && surface_.devicePixelRatio() == ratio) return false;
  surface_ = QImage(device, QImage::Format_RGB32);
  surface_.setDevicePixelRatio(ratio);
  surface_.fill(background_);
  dirty_ = rect();
  // The inverted or grabbed pixels went with the old image.
  unlike_ = QRegion();
  return true;
}

// Draws background, face, then labels in list order, so a later label covers an earlier one. It
// takes the region off unlike_ but leaves dirty_ to the caller.
void Form::Impl::Render(const QRegion& region) {
  unlike_ -= region;
  QPainter painter(&surface_);
  painter.setClipRegion(region);
  painter.fillRect(rect(), background_);
  PainterCanvas canvas(painter);
  owner.PaintFace(canvas);
  for (const auto& label : owner.Labels()) {
    // A hidden label is not measured: its font need not be loaded for the first frame.
    if (!label->Visible()) continue;
    const QRect bounds = qt::ToQRect(label->Bounds());
    if (!region.intersects(bounds)) continue;
    painter.save();
    // Intersecting keeps the region's clip in force. Replacing it would let a label that is only
    // partly in the region draw outside it, over pixels meant to stay.
    painter.setClipRect(bounds, Qt::IntersectClip);
    DrawLabel(painter, *label);
    painter.restore();
  }
}

bool Form::Impl::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:      // hints come from the window rules
    case QEvent::ContextMenu:  // the menu opens on the right release
      return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      // The event still goes on to QWidget below, which does its own work on activation.
      owner.ActivationChanged(event->type() == QEvent::WindowActivate);
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool Form::Impl::eventFilter(QObject* watched, QEvent* event) {
  // Exposes are sent to the QWindow and not to the widget, hence the filter. It only adds work:
  // the event is passed on in every case.
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QRegion exposed = static_cast<QExposeEvent*>(event)->region();
    QT_WARNING_POP
    if (exposed.isEmpty()) exposed = rect();
    // An entry in skipOnExpose_ serves once: if it holds columns 0 to 49 and 0 to 99 are exposed,
    // 50 to 99 are fresh and the entry is used up.
    const QRegion fresh = exposed - skipOnExpose_;
    skipOnExpose_ -= exposed;
    // What is as a render draws it the toolkit shows again from the backing store by itself:
    // no paint, and on X11 no wait for the last frame's upload (the second expose of a new
    // window comes right after its first frame).
    const QRegion again = (surface_.isNull() ? fresh : fresh & unlike_) & rect();
    if (!again.isEmpty()) {
      dirty_ += again;
      update(again);
    }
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
  // The QWindow does not exist yet in the constructor, so the filter is installed at the first
  // show that finds one, and once only.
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
  owner.WindowHidden();
  manualDrag_ = false;
  // However the form comes to be hidden, its modal loop ends. RunModal clears the pointer before
  // its own hide(), so that one does not come here with a finished loop.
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
  // Once accepted, Qt hides the window, which leads on to hideEvent.
  event->accept();
  if (modalLoop != nullptr) modalLoop->quit();
  if (app.MainForm() == &owner) app.Rules().MainWindowClosed();
}

void Form::Impl::keyPressEvent(QKeyEvent* event) {
  // A key the form does not take goes to QWidget, whose handler ignores it so that Qt can offer it
  // further.
  if (!owner.KeyDown(ToKeyEvent(*event))) QWidget::keyPressEvent(event);
}

void Form::Impl::keyReleaseEvent(QKeyEvent* event) {
  if (!owner.KeyUp(ToKeyEvent(*event))) QWidget::keyReleaseEvent(event);
}

void Form::Impl::mousePressEvent(QMouseEvent* event) {
  if (!Routed(event->button())) return;
  // Stored before the form hears of the press, since a StartWindowDrag called from there measures
  // from this point.
  pressGlobal_ = event->globalPosition().toPoint();
  owner.MousePress(ButtonOf(event->button()), qt::FromQPoint(event->position().toPoint()),
                   event->flags().testFlag(Qt::MouseEventCreatedDoubleClick));
}

// Qt delivers the second press of a quick pair as a double click instead of a press.
void Form::Impl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!Routed(event->button())) return;
  pressGlobal_ = event->globalPosition().toPoint();
  owner.MousePress(ButtonOf(event->button()), qt::FromQPoint(event->position().toPoint()), true);
}

void Form::Impl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) manualDrag_ = false;
  if (!Routed(event->button())) return;
  owner.MouseRelease(ButtonOf(event->button()), qt::FromQPoint(event->position().toPoint()));
}

void Form::Impl::mouseMoveEvent(QMouseEvent* event) {
  const Qt::MouseButtons buttons = event->buttons();
  if (manualDrag_) {
    if (buttons.testFlag(Qt::LeftButton)) {
      move(event->globalPosition().toPoint() - dragOffset_);
    } else {
      manualDrag_ = false;
    }
    return;
  }
  unsigned held = kNoButtonHeld;
  if (buttons.testFlag(Qt::LeftButton)) held |= kLeftHeld;
  if (buttons.testFlag(Qt::RightButton)) held |= kRightHeld;
  if (buttons.testFlag(Qt::MiddleButton)) held |= kMiddleHeld;
  owner.MouseMove(qt::FromQPoint(event->position().toPoint()), held);
}

void Form::Impl::leaveEvent(QEvent* event) {
  owner.MouseLeave();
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
  // Focus given to the form then goes to this button. For a button that is its own window,
  // window() returns the button, which must not become its own proxy.
  if (QWidget* form = impl_->window(); form != impl_.get()) form->setFocusProxy(impl_.get());
}
void Button::SetFocus() { impl_->setFocus(); }
bool Button::Focused() const { return impl_->hasFocus(); }
// Emits clicked as a press by the user does, so the handler connected in AddButton runs; a
// disabled button does nothing.
void Button::Click() { impl_->click(); }

}  // namespace platform
