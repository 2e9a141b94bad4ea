#pragma once

// The program's two windows, built from platform/ over the core and the settings.
//
//   Unit1.h  TForm1: the calculator window: the face and its 31 labels (keys, display,
//            marks), the mouse feedback, the shapes, the context menu, the settings at
//            creation and destruction
//   Unit2.h  TForm2: the black elliptical message window that ShowInfo shows modally
//
// Who calls it: app/main.cpp creates Form1 and then Form2 and destroys them in the reverse
// order at the end; tests/forms drive both headless.

#include <functional>
#include <optional>
#include <string>

#include "core/calculator.h"
#include "core/keys.h"
#include "forms/display_fit.h"
#include "platform/form.h"
#include "platform/popup_menu.h"
#include "platform/types.h"
#include "settings/settings.h"

class TForm2;

// The calculator window. It holds the display text and the three marks in its labels (the
// core reaches them through core::Display) and the position and the backup switch (the
// settings reach them through settings::WindowPlace). The display label draws the display
// text smaller to fit, or its tail (forms/display_fit.h); the whole text stays here.
class TForm1 : public platform::Form, public core::Display, public settings::WindowPlace {
 public:
  // `settingsFile` is where the window's place and the backed-up state are read at creation
  // and written at destruction: the program's own (beside it, or per user when installed).
  explicit TForm1(platform::Application& app,
                  settings::SettingsFile settingsFile = settings::ProgramSettingsFile());
  ~TForm1() override;

  // Runs when the settings file could not be written at destruction (after its error box):
  // the program then ends with a failure status.
  std::function<void()> OnSaveFailed;

  // Form2 is created after Form1 and destroyed before it.
  void SetMessageWindow(TForm2* form2) { form2_ = form2; }

  core::Calculator& Calc() { return calc_; }

  // core::Display
  const core::Text& DisplayText() const override { return displayText_; }
  void SetDisplayText(core::Text text) override;
  bool IndicatorShown(core::Indicator which) const override;
  void ShowIndicator(core::Indicator which, bool shown) override;

  // settings::WindowPlace, in the units the file keeps (platform::Application::StoredPlace)
  int Top() const override;
  int Left() const override;
  void SetTop(int top) override;
  void SetLeft(int left) override;
  bool Backup() const override { return K5->Checked(); }
  void SetBackup(bool on) override { K5->SetChecked(on); }

  // The keyboard (the map is forms/keyboard.h). A key that stands for a face key acts as a
  // click on it: the face key shows pressed while the keyboard key is down, and its click
  // handler runs under the guard at the press and at each repeat.
  void KeyDown(const platform::KeyEvent& key);
  void KeyUp(const platform::KeyEvent& key);
  // The face key of a calculator key (its hot area in forms/face_layout.h).
  platform::Label* FaceKey(core::Key key) const;
  // The clipboard: the whole display text, and a paste by the paste rule (forms/keyboard.h).
  void CopyDisplay();
  void PasteDisplay();

  // The registers in one line, for the word mark.
  std::string StatusText() const;
  // Shows `text` in the message window and returns when it is closed.
  void ShowInfo(const std::string& text);

  // The picture holder: the face, never shown itself.
  platform::Picture dentaku;

  // The labels, in creation order.
  platform::Label* ekisyou = nullptr;
  platform::Label* mainasu = nullptr;
  platform::Label* plus = nullptr;
  platform::Label* memory = nullptr;
  platform::Label* Label4 = nullptr;
  platform::Label* Label5 = nullptr;
  platform::Label* Label6 = nullptr;
  platform::Label* Label7 = nullptr;
  platform::Label* Label8 = nullptr;
  platform::Label* Label9 = nullptr;
  platform::Label* Label10 = nullptr;
  platform::Label* Label11 = nullptr;
  platform::Label* Label12 = nullptr;
  platform::Label* Label13 = nullptr;
  platform::Label* Label14 = nullptr;
  platform::Label* Label15 = nullptr;
  platform::Label* Label16 = nullptr;
  platform::Label* Label17 = nullptr;
  platform::Label* Label18 = nullptr;
  platform::Label* Label19 = nullptr;
  platform::Label* Label20 = nullptr;
  platform::Label* Label21 = nullptr;
  platform::Label* Label22 = nullptr;
  platform::Label* Label23 = nullptr;
  platform::Label* Label24 = nullptr;
  platform::Label* Label25 = nullptr;
  platform::Label* Label26 = nullptr;
  platform::Label* Label27 = nullptr;
  platform::Label* Label28 = nullptr;
  platform::Label* Label1 = nullptr;
  platform::Label* Label2 = nullptr;

  platform::PopupMenu* PopupMenu1 = nullptr;
  platform::MenuItem* K2 = nullptr;
  platform::MenuItem* K1 = nullptr;
  platform::MenuItem* K4 = nullptr;
  platform::MenuItem* N2 = nullptr;
  platform::MenuItem* K5 = nullptr;
  platform::MenuItem* K3 = nullptr;
  platform::MenuItem* N1 = nullptr;
  platform::MenuItem* Exit1 = nullptr;

  // Handlers, as wired in the constructor.
  // Sizes the window to the face, hides the marks, resets the registers, reads the settings.
  void FormCreate();
  // Copies the face picture onto the window at (0, 0).
  void FormPaint(platform::Canvas& canvas);
  // Writes the settings.
  void FormDestroy();
  // Every hot area's press and release: inverts the key.
  void Label4MouseDown(platform::Label& sender);
  void Label4MouseUp(platform::Label& sender);
  // Turns the label's rectangle into its colour negative (a second call restores it).
  void InvertKey(platform::Label& label);
  // A digit key or the point: types it (the sender tells which; the point types the
  // locale's decimal separator).
  void Label10Click(platform::Label& sender);
  // Divide.
  void Label13Click(platform::Label& sender);
  // Multiply.
  void Label18Click(platform::Label& sender);
  // Minus (or a leading minus sign).
  void Label23Click(platform::Label& sender);
  // Plus.
  void Label28Click(platform::Label& sender);
  // Equals.
  void Label27Click(platform::Label& sender);
  // Clear the entry.
  void Label7Click(platform::Label& sender);
  // All clear.
  void Label8Click(platform::Label& sender);
  // Back: the previous display text.
  void Label6Click(platform::Label& sender);
  // Memory clear.
  void Label9Click(platform::Label& sender);
  // Memory read.
  void Label14Click(platform::Label& sender);
  // Memory set.
  void Label19Click(platform::Label& sender);
  // Memory plus.
  void Label24Click(platform::Label& sender);
  // Exit: closes the window.
  void Label4Click(platform::Label& sender);
  // Help: shows the credit line.
  void Label5Click(platform::Label& sender);
  // The word mark: shows the registers' status line.
  void Label1Click(platform::Label& sender);
  // The hidden key: the elliptical outline.
  void Label2Click(platform::Label& sender);
  // The display: shows the whole display text.
  void ekisyouClick(platform::Label& sender);
  // Menu: the elliptical outline.
  void K2Click();
  // Menu: the rectangular outline.
  void K1Click();
  // Menu: the rounded outline, keeping the screen's pixels where the window grows.
  void K4Click();
  // Menu: switches the backup on or off and says so.
  void K5Click();
  // Menu: shows the version note.
  void K3Click();
  // Menu: closes the window.
  void Exit1Click();

 protected:
  void PaintFace(platform::Canvas& canvas) override { FormPaint(canvas); }

 private:
  void CreateLabels();
  void CreateMenu();
  platform::Label* MarkLabel(core::Indicator which) const;
  // Draws a sign mark at the largest size up to its designed one at which its ink lies inside
  // its rectangle (a stand-in font may be wider or taller than the designed one).
  static void FitSignMark(platform::Label& mark);
  void SaveOnce();

  // The room the display's continuation mark needs, once measured.
  std::optional<forms::InkSize> markInk_;

  core::Text displayText_ = "0";
  core::Calculator calc_;
  TForm2* form2_ = nullptr;
  settings::SettingsFile settingsFile_;
  bool saved_ = false;
};

// The decimal separator of the user's locale, as the core takes it.
char SystemSeparator(const platform::Application& app);
