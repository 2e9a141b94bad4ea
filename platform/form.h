#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/hints.h"
#include "platform/label.h"

class QEventLoop;

namespace platform {

class Application;

// A frameless window that draws itself into a retained surface: a picture of what is on the
// screen, at the device pixel ratio. Re-rendering an area draws the background colour, the
// face (PaintFace) and then the visible labels in creation order, each clipped to its
// rectangle. An expose from the window system re-renders the exposed area; InvertKey changes
// the surface without re-rendering, so the next re-render of that area removes it.
//
// The form routes the mouse itself: to the topmost visible label under the pointer (the last
// created first), with capture for the left button, the double-click and right-button rules,
// and a left press on no label dragging the window. Every handler runs under the
// application's guard.
class Form : public QWidget {
 public:
  Form(Application& app, QString title, Qt::WindowFlags flags);
  ~Form() override;

  Application& App() const { return app_; }

  Label& AddLabel(QString name);
  const std::vector<std::unique_ptr<Label>>& Labels() const { return labels_; }
  // The topmost visible label containing `point` (window pixels), or none.
  Label* LabelAt(QPoint point) const;

  void SetClientSize(int width, int height);
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  void SetBackgroundColor(QColor color);
  // The hint of the window and of labels that have none.
  void SetHint(QString hint) { hint_ = std::move(hint); }
  const QString& Hint() const { return hint_; }

  // Re-render `area` at the next paint.
  void Invalidate(const QRect& area);
  // Re-render `region` now; the window system's expose of it that follows adds nothing.
  void RepaintNow(const QRegion& region);
  void InvalidateAll() { Invalidate(rect()); }
  // Each pixel of the label's rectangle becomes its colour negative, on the surface and at
  // once on the screen; a second call restores it exactly.
  void InvertKey(const Label& label);

  // The window's outline. With `redraw` the whole window is re-rendered in it; without, the
  // surface is left alone and an area that comes inside the outline keeps the pixels that
  // were on the screen there.
  void SetShape(const QRegion& region, bool redraw);
  QRegion Shape() const { return mask(); }

  // A move of the window with the mouse until the button is released (for the press being
  // handled).
  void StartWindowDrag();

  // Shows the form and runs a nested loop until it is closed; the other forms are disabled
  // meanwhile. BeforeShow runs first, under the guard.
  void ShowModal();
  bool InModalLoop() const { return modalLoop_ != nullptr; }

  void SetTopmost(bool on);

  // On X11 the window's task-bar and Alt+Tab name, when it is to differ from its title (the
  // application's title for the main window); empty: the title.
  void SetTaskBarTitle(QString title) { taskBarTitle_ = std::move(title); }
  // Whether the window has a task-bar entry of its own.
  void SetShowInTaskBar(bool on) { showInTaskBar_ = on; }

  // The right button released over the form (global position).
  std::function<void(QPoint)> OnContextMenu;
  // The menu key, without Shift, Ctrl or Alt.
  std::function<void()> OnMenuKey;

  const QImage& Surface() const { return surface_; }
  HintController& Hints() { return hints_; }

  // Where the screen's pixels come from for a shape applied without redraw (global rect).
  using ScreenGrabber = std::function<QImage(const QRect&)>;
  void SetScreenGrabberForTest(ScreenGrabber grabber) { grabber_ = std::move(grabber); }

 protected:
  // Draws the face between the background and the labels (logical pixels).
  virtual void PaintFace(QPainter& painter);
  // A left press on no label.
  virtual void BarePress();
  // Runs before a modal showing (the form's show handler).
  virtual void BeforeShow() {}

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool EnsureSurface();
  void Render(const QRegion& region);
  QRect DeviceRect(const QRect& logical) const;
  void Press(const QMouseEvent& event, bool second);
  bool OverWindow(QPoint point) const;
  QImage GrabScreen(const QRect& global) const;

  Application& app_;
  std::vector<std::unique_ptr<Label>> labels_;
  QImage surface_;
  QRegion dirty_;
  // Already up to date for the expose that follows (an area newly included by a shape without
  // redraw, or one repainted at once): that expose does not re-render it.
  QRegion skipOnExpose_;
  QColor background_;
  QString hint_;
  HintController hints_;
  ScreenGrabber grabber_;
  bool filterInstalled_ = false;
  QString taskBarTitle_;
  bool showInTaskBar_ = true;
  bool topmost_ = false;

  Label* captured_ = nullptr;
  bool clickArmed_ = false;
  bool manualDrag_ = false;
  QPoint pressGlobal_;
  QPoint dragOffset_;

  QEventLoop* modalLoop_ = nullptr;
};

}  // namespace platform
