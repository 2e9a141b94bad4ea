#pragma once

#include <QPushButton>

#include "platform/form.h"

// The message window: one line of lime text on a black ellipse, with an OK button. Created
// hidden at start and reused for every text; shown modally by TForm1::ShowInfo, which puts
// the text into Label1 first. Enter, Space, Esc, the button and Alt+F4 close it.
class TForm2 : public platform::Form {
 public:
  static constexpr int kClientHeight = 112;
  static constexpr int kTextMargin = 50;

  explicit TForm2(platform::Application& app);

  platform::Label* Label1 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // made before the first showing

  // The layout for the text in Label1, run before every showing.
  void FormShow();
  void BitBtn1Click();

 protected:
  void BeforeShow() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateButton();

  bool shownBefore_ = false;
};
