#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "settings/settings.h"
#include "support.h"

namespace test {

// Form1 and Form2 as the program makes them, with the settings file in a fresh folder.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  void TearDown() override { Destroy(); }

  QString IniPath() const { return folder_.filePath(QStringLiteral("mirukaru.ini")); }

  void WriteIni(const char* text) {
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Creates and shows the windows in the program's order.
  void Start() {
    platform::Application& app = platform::Application::Instance();
    form1 = std::make_unique<TForm1>(app, settings::SettingsFile(IniPath().toStdString()));
    app.SetMainForm(form1.get());
    form2 = std::make_unique<TForm2>(app);
    form1->SetMessageWindow(form2.get());
    form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W(*form1)));
    mouse = std::make_unique<Mouse>(*form1);
  }

  // The shutdown order; Form1's destruction writes the settings.
  void Destroy() {
    mouse.reset();
    if (form1) form1->SetMessageWindow(nullptr);
    form2.reset();
    form1.reset();
  }

  void Restart() {
    Destroy();
    Start();
  }

  void Click(platform::Label* key) { mouse->Click(Qt::LeftButton, Centre(*key)); }

  // Clicks a key and, once the message window is up, takes its text and closes it.
  std::string ClickForMessage(platform::Label* key) {
    std::string text;
    WhenVisible(*form2, [&] {
      text = form2->Label1->Text();
      form2->Close();
    });
    Click(key);
    return text;
  }

  std::string Display() const { return std::string(form1->DisplayText().View()); }

  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
  std::unique_ptr<Mouse> mouse;

 private:
  QTemporaryDir folder_;
};

}  // namespace test
