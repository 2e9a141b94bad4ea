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

#include <QAction>
#include <QImage>
#include <QString>

#include <string_view>
#include <utility>
#include <vector>

#include "core/calculator.h"
#include "forms/keyboard.h"
#include "platform/form.h"
#include "platform/popup_menu.h"
#include "settings/settings.h"

class TForm2;

// The calculator window. It holds the display text and the three marks in its labels (the
// core reaches them through core::Display) and the position and the backup switch (the
// settings reach them through settings::WindowPlace). The display label is given only the
// tail of the display text that fills it; the whole text stays here.
class TForm1 : public platform::Form, public core::Display, public settings::WindowPlace {
 public:
  explicit TForm1(platform::Application& app);
  ~TForm1() override;

  // Form2 is created after Form1 and destroyed before it.
  void SetMessageWindow(TForm2* form2) { form2_ = form2; }

  core::Calculator& Calc() { return calc_; }

  // core::Display
  const core::Text& DisplayText() const override { return displayText_; }
  void SetDisplayText(core::Text text) override;
  bool IndicatorShown(core::Indicator which) const override;
  void ShowIndicator(core::Indicator which, bool shown) override;

  // settings::WindowPlace
  int Top() const override { return y(); }
  int Left() const override { return x(); }
  void SetTop(int top) override { move(x(), top); }
  void SetLeft(int left) override { move(left, y()); }
  bool Backup() const override { return K5->isChecked(); }
  void SetBackup(bool on) override { K5->setChecked(on); }

  // The keyboard. A key that stands for a face key acts as a click on it: the face key shows
  // pressed while the keyboard key is down, and its click handler runs under the guard at
  // the press and at each repeat. `code` tells the keys apart at their release. True when the
  // key was the calculator's.
  bool KeyDown(const forms::KeyStroke& key, int code, bool autoRepeat);
  void KeyUp(int code, bool autoRepeat);
  // Releases every key still down, restoring its face key (the window lost the keyboard).
  void ReleaseKeys();
  // The face key of a key word ("7", "+", "BACK", ...), or none.
  platform::Label* FaceKey(std::string_view word) const;
  // The clipboard: the whole display text, and a paste by the paste rule.
  void CopyDisplay();
  void PasteDisplay();

  // The registers in one line, for the word mark.
  QString StatusText() const;
  // Shows `text` in the message window and returns when it is closed.
  void ShowInfo(const QString& text);

  // The picture holder: the face, never shown itself.
  QImage dentaku;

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
  QAction* K2 = nullptr;
  QAction* K1 = nullptr;
  QAction* K4 = nullptr;
  QAction* N2 = nullptr;
  QAction* K5 = nullptr;
  QAction* K3 = nullptr;
  QAction* N1 = nullptr;
  QAction* Exit1 = nullptr;

  // Handlers, as wired in the constructor.
  void FormCreate();
  void FormPaint(QPainter& canvas);
  void FormDestroy();
  void Label4MouseDown(platform::Label& sender);
  void Label4MouseUp(platform::Label& sender);
  void InvertKey(platform::Label& label);
  void Label10Click(platform::Label& sender);
  void Label13Click(platform::Label& sender);
  void Label18Click(platform::Label& sender);
  void Label23Click(platform::Label& sender);
  void Label28Click(platform::Label& sender);
  void Label27Click(platform::Label& sender);
  void Label7Click(platform::Label& sender);
  void Label8Click(platform::Label& sender);
  void Label6Click(platform::Label& sender);
  void Label9Click(platform::Label& sender);
  void Label14Click(platform::Label& sender);
  void Label19Click(platform::Label& sender);
  void Label24Click(platform::Label& sender);
  void Label4Click(platform::Label& sender);
  void Label5Click(platform::Label& sender);
  void Label1Click(platform::Label& sender);
  void Label2Click(platform::Label& sender);
  void ekisyouClick(platform::Label& sender);
  void K2Click();
  void K1Click();
  void K4Click();
  void K5Click();
  void K3Click();
  void Exit1Click();

 protected:
  void PaintFace(QPainter& painter) override { FormPaint(painter); }
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void CreateLabels();
  void CreateMenu();
  platform::Label* MarkLabel(core::Indicator which) const;
  void SaveOnce();

  // The keyboard keys down and the face key each shows pressed.
  std::vector<std::pair<int, platform::Label*>> keysDown_;
  core::Text displayText_ = "0";
  core::Calculator calc_;
  TForm2* form2_ = nullptr;
  bool saved_ = false;
};

// The decimal separator of the user's locale, as the core takes it.
char SystemSeparator();
