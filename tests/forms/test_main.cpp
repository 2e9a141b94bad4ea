#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <clocale>

#include "platform/application.h"

namespace {

// The offscreen platform says so for every window feature it lacks; nothing to see.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietHandler);
  // Headless, with "." as the decimal separator whatever the machine says.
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
