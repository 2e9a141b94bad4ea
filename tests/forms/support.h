#pragma once

// What the tests of the Qt backend and the windows share: synthetic mouse events, bounded
// waits, the error boxes taken instead of shown, pixel comparisons.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/qt/backend.h"
#include "platform/qt/convert.h"

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace test {

// Mouse events through the window layer, with timestamps we choose: presses further apart
// than the double-click time unless asked to be quick.
class Mouse {
 public:
  explicit Mouse(QWidget& widget) : widget_(widget) {}
  explicit Mouse(const platform::Form& form) : widget_(form.Backend()) {}

  void Press(Qt::MouseButton button, QPoint at, bool quick = false) {
    clock_ += quick ? 20 : 5000;
    buttons_ |= button;
    Send(QEvent::MouseButtonPress, button, at);
  }
  void Release(Qt::MouseButton button, QPoint at) {
    clock_ += 10;
    buttons_ &= ~button;
    Send(QEvent::MouseButtonRelease, button, at);
  }
  void Move(QPoint at) {
    clock_ += 10;
    Send(QEvent::MouseMove, Qt::NoButton, at);
  }
  void Click(Qt::MouseButton button, QPoint at, bool quick = false) {
    Press(button, at, quick);
    Release(button, at);
  }

 private:
  void Send(QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QWindow* window = widget_.windowHandle();
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), buttons_, button, type, Qt::NoModifier,
                        static_cast<int>(clock_));
    QCoreApplication::processEvents();
  }

  QWidget& widget_;
  Qt::MouseButtons buttons_;
  static inline qint64 clock_ = 100000;
};

// The Qt backend's widget of a form; a label's rectangle and centre in Qt's terms.
inline platform::Form::Impl& W(const platform::Form& form) { return form.Backend(); }
inline QRect Rect(const platform::Label& label) { return platform::qt::ToQRect(label.Bounds()); }
inline QPoint Centre(const platform::Label& label) { return Rect(label).center(); }

// Waits (bounded) until `ready` holds, processing events.
inline bool WaitUntil(const std::function<bool()>& ready, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!ready()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs `action` once `widget` is visible: for acting inside a modal showing.
inline void WhenVisible(const platform::Form& form, std::function<void()> action) {
  QWidget& widget = W(form);
  auto* poll = new QTimer;
  auto* started = new QElapsedTimer;
  started->start();
  QObject::connect(poll, &QTimer::timeout, [poll, started, &widget, action] {
    const bool timedOut = started->elapsed() > 5000;
    if (!widget.isVisible() && !timedOut) return;
    poll->stop();
    poll->deleteLater();
    delete started;
    if (!timedOut) action();
  });
  poll->start(5);
}

// The error boxes shown while it lives, as "title|text".
class ErrorBoxes {
 public:
  ErrorBoxes() {
    platform::Application::Instance().SetErrorSinkForTest(
        [this](const std::string& title, const std::string& text) {
          shown.push_back(title + '|' + text);
        });
  }
  ~ErrorBoxes() { platform::Application::Instance().SetErrorSinkForTest(nullptr); }
  std::vector<std::string> shown;
};

inline QRgb Negative(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }

inline QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
inline QImage Grab(const platform::Form& form) { return Grab(W(form)); }

// True when every pixel of `area` in `now` is the negative of the same pixel in `before`.
inline bool IsNegativeOf(const QImage& now, const QImage& before, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (now.pixel(x, y) != Negative(before.pixel(x, y))) return false;
    }
  }
  return true;
}

}  // namespace test
