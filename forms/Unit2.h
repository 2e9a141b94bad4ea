#pragma once

#include "platform/button.h"
#include "platform/form.h"

// The message window: one line of lime text on a black ellipse, with an OK button. Created
// hidden at start and reused for every text; shown modally by TForm1::ShowInfo, which puts
// the text into Label1 first. Enter, Space, Esc, the button and Alt+F4 close it. Window lists
// and screen readers name it by the application's title; its text is published as a label,
// which a screen reader reads as the window opens.
class TForm2 : public platform::Form {
 public:
  static constexpr int kClientHeight = 112;
  static constexpr int kTextMargin = 50;

  explicit TForm2(platform::Application& app);

  platform::Label* Label1 = nullptr;
  platform::Button* BitBtn1 = nullptr;  // made before the first showing

  // Lays the window out for the text in Label1 and centres it; runs before every showing.
  void FormShow();
  // The OK button: closes the window.
  void BitBtn1Click();

 protected:
  void BeforeShow() override;

 private:
  void CreateButton();
  void KeyDown(const platform::KeyEvent& key);

  bool shownBefore_ = false;
};
