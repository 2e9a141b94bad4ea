#include "forms/Unit2.h"

#include <algorithm>
#include <cmath>

#include "platform/application.h"
#include "platform/shapes.h"

namespace {

constexpr int kButtonWidth = 81;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 80;
// The X server refuses windows wider than this many device pixels.
constexpr int kMaxWindowExtent = 32767;

}  // namespace

TForm2::TForm2(platform::Application& app) : platform::Form(app, app.Title(), Kind::Tool) {
  SetBackgroundColor(platform::Color::Rgb(0x000000));
  SetFont({"ＭＳ Ｐゴシック", 12, false, false});
  SetClientSize(300, kClientHeight);

  Label1 = &AddLabel("Label1");
  Label1->SetBounds(20, 32, 0, 0);
  Label1->SetFont({"ＭＳ Ｐ明朝", 15, true, false});
  Label1->SetTextColor(platform::Color::Rgb(0x00FF00));
  Label1->SetBackground(platform::Color::Rgb(0x000000));
  Label1->SetAutoSize(true);
  OnKeyDown = [this](const platform::KeyEvent& key) { KeyDown(key); };
}

// The button is made before the first showing rather than at start: the first push button
// sets up the widget style and measures its font, time the calculator's first frame should
// not wait for.
void TForm2::CreateButton() {
  if (BitBtn1 != nullptr) return;
  BitBtn1 = &AddButton("BitBtn1", "OK", platform::Button::Kind::Ok);
  BitBtn1->SetBounds(110, kButtonTop, kButtonWidth, kButtonHeight);
  BitBtn1->SetDefault(true);
  BitBtn1->TakeFormFocus();
  BitBtn1->OnClick = [this] { BitBtn1Click(); };
}

void TForm2::FormShow() {
  CreateButton();
  // The client reads the message from the label when it asks.
  Label1->SetAccessibility({platform::Accessible::Role::StaticText,
                            {},
                            [this]() -> std::string_view { return Label1->Text(); }});
  const int widest = kMaxWindowExtent / std::max(1, static_cast<int>(std::ceil(PixelRatio())));
  SetClientSize(std::min(Label1->Width() + 2 * kTextMargin, widest), kClientHeight);
  Label1->SetTop((ClientHeight() - Label1->Height()) / 2);
  Label1->SetLeft(kTextMargin);
  BitBtn1->MoveTo((ClientWidth() - BitBtn1->Bounds().width) / 2, BitBtn1->Bounds().top);
  SetShape(platform::EllipseShape(0, 0, ClientWidth(), ClientHeight()), true);
  const platform::Rect screen = App().PrimaryScreen();
  SetPosition(Position().x, screen.top + (screen.height - ClientHeight()) / 2);
  SetPosition(screen.left + (screen.width - ClientWidth()) / 2, Position().y);
}

void TForm2::BeforeShow() {
  CreateButton();
  App().Guard([this] { FormShow(); });
  if (!shownBefore_) {
    // The first showing centres once more, keeping the window's left and top on the screen.
    shownBefore_ = true;
    const platform::Rect screen = App().PrimaryScreen();
    SetPosition(screen.left + std::max(0, (screen.width - ClientWidth()) / 2),
                screen.top + std::max(0, (screen.height - ClientHeight()) / 2));
  }
  BitBtn1->SetFocus();
}

void TForm2::BitBtn1Click() { Close(); }

// Enter (either), Space and Esc push the button; the other keys do nothing.
void TForm2::KeyDown(const platform::KeyEvent& key) {
  switch (key.key) {
    case platform::KeyboardKey::Enter:
    case platform::KeyboardKey::PadEnter:
    case platform::KeyboardKey::Space:
    case platform::KeyboardKey::Escape:
      if (BitBtn1 != nullptr) BitBtn1->Click();
      return;
    default:
      return;
  }
}
