#pragma once

// What a form test program's main does: gtest and the application, headless (offscreen
// platform), with "." as the decimal separator whatever the machine says. Called by the
// form test programs' mains (test_main.cpp, other_fonts_test.cpp).

#include <gtest/gtest.h>

#include <QString>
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
  return RUN_ALL_TESTS();
}

}  // namespace test
