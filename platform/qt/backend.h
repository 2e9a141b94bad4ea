#pragma once

// The Qt backend's halves of the window layer: what Application, Form, PopupMenu, MenuItem and
// Button are on Qt Widgets. A form's Impl is its QWidget, a menu's its QMenu, an item's its
// QAction, a button's its QPushButton; the application's holds the QApplication.
//
// Who calls it: the Qt backend's sources, and the tests of the Qt backend (tests/forms,
// bench/forms_bench.cpp), which reach the widgets through Backend().

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qt/x11.h"

class QEventLoop;
class QMessageBox;
class QSocketNotifier;

namespace platform {

// The QApplication. X11 announces no change of the regional settings (the locale comes with
// the session), so the decimal separator is read at start and OnSettingsChanged is never
// called on this backend.
class QtApplication : public QApplication {
 public:
  QtApplication(Application& owner, int& argc, char** argv);

 private:
  Application& owner_;
};

struct Application::Impl {
  Impl(Application& owner, int& argc, char** argv);
  ~Impl();

  void InstallEndSignals();
  void OnEndSignal();
  // Every window takes the program's icon.
  void GiveIcon();
  QIcon Icon() const;

  Application& owner;
  struct Choice {
    Choice(int argc, char** argv);
    // On while the QApplication is made.
    std::optional<qt::DisplayFailureWatch> displayWatch;
  } choice;
  QtApplication qt;

  std::vector<QPointer<QMessageBox>> openBoxes;
  QSocketNotifier* endNotifier = nullptr;
  // The first frame is on the screen.
  bool framePainted = false;
  // The program's icon, given to the windows once the first frame is on the screen.
  QImage icon;
};

struct Form::Impl : public QWidget {
  Impl(Form& owner, const std::string& title, Qt::WindowFlags flags);
  ~Impl() override;

  Form& owner;
  Application& app;

  // Re-render `region` now; the window system's expose of it that follows adds nothing.
  void RepaintNow(const QRegion& region);
  void SetTopmost(bool on);
  void InvertKey(const Label& label);
  void SetShape(const QRegion& region, bool redraw);
  void StartWindowDrag(QPoint travel);
  void RunModal(Form* above);
  // The other forms repaint at once what lies under `global` (screen pixels): what this one,
  // just hidden, uncovered of them.
  void RepaintOthersUnder(const QRegion& global);
  void Invalidate(const QRect& area);
  void SetBackground(QColor color);

  const QImage& SurfaceImage() const { return surface_; }

  // Where the screen's pixels come from for a shape applied without redraw (global rect).
  using ScreenGrabber = std::function<QImage(const QRect&)>;
  void SetScreenGrabberForTest(ScreenGrabber grabber) { grabber_ = std::move(grabber); }

  std::vector<std::unique_ptr<PopupMenu>> menus;
  std::vector<std::unique_ptr<Button>> buttons;
  QEventLoop* modalLoop = nullptr;
  // The window rules' hint timer.
  QTimer hintTimer;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool EnsureSurface();
  void Render(const QRegion& region);
  QRect DeviceRect(const QRect& logical) const;
  QImage GrabScreen(const QRect& global) const;

  QImage surface_;
  QRegion dirty_;
  // Where the surface holds other pixels than a render draws (a key inverted, the screen under
  // an area a shape newly included): an expose there renders it again, as a repaint of the
  // window does on Windows. The rest of an expose the window's backing store holds already.
  QRegion unlike_;
  // Already up to date for the expose that follows (an area newly included by a shape without
  // redraw, or one repainted at once): that expose does not re-render it.
  QRegion skipOnExpose_;
  QColor background_;
  ScreenGrabber grabber_;
  bool filterInstalled_ = false;
  bool topmost_ = false;

  bool manualDrag_ = false;
  QPoint pressGlobal_;
  QPoint dragOffset_;
};

struct PopupMenu::Impl : public QMenu {
  explicit Impl(QWidget* owner) : QMenu(owner) {}
  std::vector<std::unique_ptr<MenuItem>> items;
};

struct MenuItem::Impl : public QAction {
  Impl(QObject* menu, std::string itemName) : QAction(menu), name(std::move(itemName)) {}
  std::string name;
};

struct Button::Impl : public QPushButton {
  Impl(QWidget* owner, std::string buttonName) : QPushButton(owner), name(std::move(buttonName)) {}
  std::string name;
  Button* button = nullptr;
};

namespace qt {
// The OK button's glyph: a green tick, at the device pixel ratio.
QIcon TickIcon(qreal ratio);
}  // namespace qt

// Draws the label's text (and background); the painter is already clipped to its rectangle.
void DrawLabel(QPainter& painter, const Label& label);

}  // namespace platform
