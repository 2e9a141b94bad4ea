#pragma once

// What a form test program's main does: gtest and the application, headless (offscreen
// platform), with "." as the decimal separator whatever the machine says, and a watchdog that
// fails a test whose modal window or menu nobody closes. Called by the form test programs'
// mains (test_main.cpp, other_fonts_test.cpp).

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <clocale>

#include "platform/application.h"

namespace test {

// The offscreen platform says so for every window feature it lacks; nothing to see.
inline void QuietHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  qt_message_output(type, context, message);
}

// A test that opens a modal window (the message window, an error box) or a menu closes it
// itself: a click that opens one where the test expected none would otherwise wait in the
// nested event loop until ctest's timeout. The watchdog looks while events are processed;
// a modal window or menu open for 5 seconds fails the test and is hidden, which ends its loop.
class ModalWatchdog final : public ::testing::EmptyTestEventListener {
 public:
  static constexpr int kLimitMs = 5000;

  ModalWatchdog() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(50);
  }

  void OnTestStart(const ::testing::TestInfo&) override { open_.clear(); }

 private:
  void Look() {
    QWidget* open = QApplication::activePopupWidget();
    if (open == nullptr) open = QApplication::activeModalWidget();
    if (open == nullptr) {
      open_.clear();
      return;
    }
    if (open_ != open) {
      open_ = open;
      since_.start();
      return;
    }
    if (since_.elapsed() < kLimitMs) return;
    ADD_FAILURE() << "the " << (open->windowType() == Qt::Popup ? "menu" : "modal window") << " \""
                  << open->windowTitle().toStdString() << "\" stayed open for " << kLimitMs / 1000
                  << " s: nothing in the test closes it";
    open_.clear();
    open->hide();
  }

  QTimer timer_;
  QPointer<QWidget> open_;
  QElapsedTimer since_;
};

inline int RunHeadless(int argc, char** argv) {
  qInstallMessageHandler(QuietHandler);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LC_ALL", "C.UTF-8");
  qunsetenv("LANG");
  qunsetenv("LC_NUMERIC");
  ::testing::InitGoogleTest(&argc, argv);
  platform::Application app(argc, argv);
  app.SetTitle("ミルカル改");
  std::setlocale(LC_ALL, "C.UTF-8");
  auto* watchdog = new ModalWatchdog;
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(watchdog);
  const int status = RUN_ALL_TESTS();
  // Its timer goes before the application does.
  delete listeners.Release(watchdog);
  return status;
}

}  // namespace test
