#pragma once

// The Qt backend's tool-tip hints: HintController, with the timings of the hint rules in
// platform/hints.h.
//
// Who calls it: the Qt form (platform/qt/form.cpp) and the tests of the hints.

#include <QPoint>
#include <QString>
#include <QTimer>

class QWidget;

namespace platform::qt {

// Tool-tip hints with fixed timings: shown below the pointer after it rests 500 ms in an area
// (50 ms when it moves on from an area whose hint was showing), hidden after 2500 ms and then
// kept away while the pointer stays in that area, hidden at once on leaving the area or on any
// button or key press. Shown only while the application is active. Timers run only between
// those moments, never while idle.
class HintController {
 public:
  static constexpr int kPauseMs = 500;
  static constexpr int kShortPauseMs = 50;
  static constexpr int kHidePauseMs = 2500;

  explicit HintController(QWidget& owner);

  // The pointer is over `area` (any identity; the same pointer means the same area).
  void PointerAt(const void* area, const QString& hint);
  void PointerLeft();
  void Press();

  bool Showing() const { return showing_; }
  bool Pending() const { return showTimer_.isActive(); }

 private:
  void Show();
  void HideNow();

  QWidget& owner_;
  QTimer showTimer_;
  QTimer hideTimer_;
  const void* area_ = nullptr;
  bool inArea_ = false;
  bool showing_ = false;
  QString hint_;
};

}  // namespace platform::qt
