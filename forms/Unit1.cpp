#include "forms/Unit1.h"

#include <cstddef>
#include <iterator>
#include <variant>

#include "assets/pictures.h"
#include "core/number_text.h"
#include "forms/Unit2.h"
#include "forms/display_fit.h"
#include "forms/face_layout.h"
#include "forms/keyboard.h"
#include "platform/application.h"
#include "platform/shapes.h"
#include "platform/start_trace.h"

namespace {

// The size of the outlines that the menu and Label2Click set. FormCreate takes the client size
// from the picture instead, so a face of another size needs these two numbers changed with it.
constexpr int kFaceWidth = 150;
constexpr int kFaceHeight = 235;

using Click = void (TForm1::*)(platform::Label&);

// The label field each hot area of the face layout (forms/face_layout.h) is kept in, in the
// layout's order.
constexpr platform::Label* TForm1::*kHotAreaLabels[] = {
    &TForm1::Label4,  &TForm1::Label5,  &TForm1::Label6,  &TForm1::Label7,  &TForm1::Label8,
    &TForm1::Label9,  &TForm1::Label10, &TForm1::Label11, &TForm1::Label12, &TForm1::Label13,
    &TForm1::Label14, &TForm1::Label15, &TForm1::Label16, &TForm1::Label17, &TForm1::Label18,
    &TForm1::Label19, &TForm1::Label20, &TForm1::Label21, &TForm1::Label22, &TForm1::Label23,
    &TForm1::Label24, &TForm1::Label25, &TForm1::Label26, &TForm1::Label27, &TForm1::Label28,
    &TForm1::Label1,  &TForm1::Label2,
};
// Only the count is checked. Two entries swapped in the table still compile, and each of the two
// fields would then hold the other's label.
static_assert(std::size(kHotAreaLabels) == std::size(forms::kHotAreas),
              "every hot area has its label field");

// The click handler of a calculator key's face key.
constexpr Click ClickOf(core::Key key) {
  // The digits and the point share one handler, which finds out from its sender which key was
  // meant; every other key has a handler of its own.
  switch (key) {
    case core::Key::Digit0:
    case core::Key::Digit1:
    case core::Key::Digit2:
    case core::Key::Digit3:
    case core::Key::Digit4:
    case core::Key::Digit5:
    case core::Key::Digit6:
    case core::Key::Digit7:
    case core::Key::Digit8:
    case core::Key::Digit9:
    case core::Key::Point:
      return &TForm1::Label10Click;
    case core::Key::Divide:
      return &TForm1::Label13Click;
    case core::Key::Multiply:
      return &TForm1::Label18Click;
    case core::Key::Minus:
      return &TForm1::Label23Click;
    case core::Key::Plus:
      return &TForm1::Label28Click;
    case core::Key::Equals:
      return &TForm1::Label27Click;
    case core::Key::Clear:
      return &TForm1::Label7Click;
    case core::Key::AllClear:
      return &TForm1::Label8Click;
    case core::Key::Back:
      return &TForm1::Label6Click;
    case core::Key::MemoryClear:
      return &TForm1::Label9Click;
    case core::Key::MemoryRead:
      return &TForm1::Label14Click;
    case core::Key::MemorySet:
      return &TForm1::Label19Click;
    case core::Key::MemoryPlus:
      return &TForm1::Label24Click;
  }
  // Reached only by a value without a case above. CreateLabels stores the result without testing
  // it, so a new core::Key that gets a hot area needs its case here.
  return nullptr;
}

// The click handler of one of the face's other controls.
constexpr Click ClickOf(forms::FaceControl control) {
  // This overload and the one for core::Key together cover what a hot area can hold; std::visit in
  // CreateLabels picks between them by the type held.
  switch (control) {
    case forms::FaceControl::Exit:
      return &TForm1::Label4Click;
    case forms::FaceControl::Help:
      return &TForm1::Label5Click;
    case forms::FaceControl::Status:
      return &TForm1::Label1Click;
    case forms::FaceControl::Egg:
      return &TForm1::Label2Click;
  }
  return nullptr;
}

// The sign marks' font at a pixel size; designed at 16 px.
constexpr int kSignMarkSize = 16;
platform::FontDescription SignMarkFont(int pixelSize) {
  return {"ＭＳ Ｐゴシック", pixelSize, true, false};
}

constexpr const char* kHelpText = "制 作 ： 柏 木  遥 人";
constexpr const char* kVersionText =
    "たまごっち、はめ込み、ノーマルの順で使うと不思議な事が…  ｂｙ柏木 遥人";
constexpr const char* kBackupOffText = "バックアップ を ＯＦＦ にしました";
constexpr const char* kBackupOnText = "バックアップ を ＯＮ にしました";

}  // namespace

// Asks the application at each call and keeps nothing, so the call made from OnSettingsChanged
// gets the separator in force by then.
char SystemSeparator(const platform::Application& app) {
  return core::SeparatorFrom(app.DecimalSeparator());
}

// calc_ receives *this as its display while the window is still being built: displayText_ is
// declared before calc_ and already holds "0", but the label pointers are null until CreateLabels
// has run.
TForm1::TForm1(platform::Application& app, settings::SettingsFile settingsFile)
    : platform::Form(app, "ミルカル", Kind::Main),
      calc_(*this, SystemSeparator(app)),
      settingsFile_(std::move(settingsFile)) {
  SetFont({"ＭＳ Ｐゴシック", 8, true, false});
  SetHint("右クリックでメニューが出ます");
  dentaku = assets::FacePixels();
  // Both calls must come before FormCreate: SetDisplayText, ShowIndicator and SetBackup use the
  // label and menu pointers without testing them.
  CreateLabels();
  CreateMenu();
  OnContextMenu = [this](platform::Point global) { PopupMenu1->PopupAt(global); };
  // A menu key brings no pointer position, so the menu opens at the top left corner of the client
  // area.
  OnMenuKey = [this] {
    if (IsActive()) PopupMenu1->PopupAt(ClientToScreen({0, 0}));
  };
  OnKeyDown = [this](const platform::KeyEvent& key) { KeyDown(key); };
  OnKeyUp = [this](const platform::KeyEvent& key) { KeyUp(key); };
  // A change of the regional settings brings the new decimal separator.
  App().OnSettingsChanged = [this] { calc_.SetSeparator(SystemSeparator(App())); };
  // The exit save is registered only after the settings have been read, so it cannot write the
  // registers' starting values over the stored ones before that.
  App().Guard([this] { FormCreate(); });
  platform::Application::SetExitSave([this] { SaveOnce(); });
}

// The application's callback captures this window, so it is cleared before anything is torn down.
// Guard gives false when FormDestroy fails, and only then does OnSaveFailed run. The exit save
// also captures this window and is withdrawn last.
TForm1::~TForm1() {
  App().OnSettingsChanged = nullptr;
  Hide();
  if (!App().Guard([this] { FormDestroy(); }) && OnSaveFailed) OnSaveFailed();
  platform::Application::ClearExitSave();
}

void TForm1::CreateLabels() {
  ekisyou = &AddLabel("ekisyou");
  ekisyou->SetBounds(18, 43, 105, 18);
  ekisyou->SetFont(forms::DisplayFont());
  ekisyou->SetAlignment(platform::HorizontalAlign::Right, platform::VerticalAlign::Top);
  ekisyou->SetHint("液晶 表示");
  ekisyou->SetText("0");
  // Told whole to an accessibility client, however it is drawn, read when the client asks.
  ekisyou->SetAccessibility(
      {platform::Accessible::Role::StaticText, {}, [this] { return displayText_.View(); }});
  ekisyou->OnClick = [this](platform::Label& sender) { ekisyouClick(sender); };

  mainasu = &AddLabel("mainasu");
  mainasu->SetBounds(125, 38, 10, 12);
  mainasu->SetFont(SignMarkFont(kSignMarkSize));
  mainasu->SetText("-");
  mainasu->SetAccessibility({platform::Accessible::Role::StaticText, "マイナス"});

  plus = &AddLabel("plus");
  plus->SetBounds(125, 51, 10, 12);
  plus->SetFont(SignMarkFont(kSignMarkSize));
  plus->SetText("+");
  plus->SetAccessibility({platform::Accessible::Role::StaticText, "プラス"});

  memory = &AddLabel("memory");
  memory->SetBounds(16, 38, 8, 11);
  memory->SetFont({"ＭＳ Ｐゴシック", 11, false, false});
  // Sized to its text (about 8 x 11), so the glyph is whole in whatever font stands in; lit,
  // it lies over the display's top-left corner and takes the presses there.
  memory->SetAutoSize(true);
  memory->SetText("M");
  memory->SetAccessibility({platform::Accessible::Role::StaticText, "メモリー"});

  for (std::size_t i = 0; i < std::size(forms::kHotAreas); ++i) {
    const forms::HotArea& area = forms::kHotAreas[i];
    platform::Label& label = AddLabel(std::string(area.label));
    label.SetBounds(area.x, area.y, area.width, area.height);
    label.SetHint(std::string(area.hint));
    label.SetAccessibility({platform::Accessible::Role::Button, std::string(area.hint)});
    label.OnMouseDown = [this](platform::Label& sender) { Label4MouseDown(sender); };
    label.OnMouseUp = [this](platform::Label& sender) { Label4MouseUp(sender); };
    const Click click = std::visit([](auto what) { return ClickOf(what); }, area.what);
    label.OnClick = [this, click](platform::Label& sender) { (this->*click)(sender); };
    this->*kHotAreaLabels[i] = &label;
  }
}

void TForm1::CreateMenu() {
  PopupMenu1 = &AddPopupMenu("PopupMenu1");
  K2 = &PopupMenu1->AddItem("K2", "たまごっち電卓", [this] { K2Click(); });
  K1 = &PopupMenu1->AddItem("K1", "ノーマル電卓", [this] { K1Click(); });
  K4 = &PopupMenu1->AddItem("K4", "はめ込み電卓", [this] { K4Click(); });
  N2 = &PopupMenu1->AddSeparatorItem("N2");
  K5 = &PopupMenu1->AddCheckItem("K5", "バックアップ", [this] { K5Click(); });
  K3 = &PopupMenu1->AddItem("K3", "バージョン情報", [this] { K3Click(); });
  N1 = &PopupMenu1->AddSeparatorItem("N1");
  Exit1 = &PopupMenu1->AddItem("Exit1", "終了", [this] { Exit1Click(); });
}

void TForm1::FormCreate() {
  SetClientSize(dentaku.width, dentaku.height);
  calc_.SetIndicators(core::isHide, core::isHide, core::isHide);
  calc_.Reset();
  // A file without a place centres the window. Load centres the face on a screen of the size
  // it is given, in the file's units: it is given the size that puts the face at the centred
  // window's place in those units (on Windows at 144 DPI the window is larger than the face
  // in them).
  const platform::Rect screen = App().PrimaryScreen();
  const platform::Point centred =
      App().StoredPlace({screen.left + (screen.width - ClientWidth()) / 2,
                         screen.top + (screen.height - ClientHeight()) / 2});
  // A stored number that does not parse is reported at once and its register keeps its reset
  // value; the rest of the file is still read, so the next save does not overwrite the user's
  // other saved values with reset ones.
  settings::Load(settingsFile_, calc_, *this, 2 * centred.x + dentaku.width,
                 2 * centred.y + dentaku.height,
                 [this](const core::Exception& failure) { App().ShowError(failure.Message()); });
  platform::TraceStart("settings");
}

int TForm1::Top() const { return App().StoredPlace(Position()).y; }
int TForm1::Left() const { return App().StoredPlace(Position()).x; }

void TForm1::SetTop(int top) {
  const platform::Point place = App().PlaceFromStored({Left(), top});
  SetPosition(place.x, place.y);
}

void TForm1::SetLeft(int left) {
  const platform::Point place = App().PlaceFromStored({left, Top()});
  SetPosition(place.x, place.y);
}

void TForm1::FormPaint(platform::Canvas& canvas) { canvas.DrawPicture({0, 0}, dentaku); }

void TForm1::FormDestroy() {
  // Set before the write, so that the exit save does not try again after a write that failed.
  // Unlike SaveOnce, this method does not test the flag and writes even if an exit save has
  // already run.
  saved_ = true;
  settings::Save(settingsFile_, calc_, *this);
}

// The flag is raised before the write here too: a second call does nothing, whether the first one
// succeeded or not.
void TForm1::SaveOnce() {
  if (saved_) return;
  saved_ = true;
  settings::Save(settingsFile_, calc_, *this);
}

void TForm1::SetDisplayText(core::Text text) {
  displayText_ = std::move(text);
  const auto measure = [this](std::string_view utf8, int pixelSize) {
    // The mark is measured once: every cut text asks for it.
    const bool mark = utf8 == forms::kContinuedMark && pixelSize == forms::kDisplayMinimumSize;
    if (mark && markInk_) return *markInk_;
    const platform::TextExtent extent =
        platform::MeasureTextExtent(forms::DisplayFont(pixelSize), utf8);
    const forms::InkSize ink{platform::WidthShownWhole(extent, platform::HorizontalAlign::Right),
                             extent.HasInk() ? extent.inkBottom - extent.inkTop : 0};
    if (mark) markInk_ = ink;
    return ink;
  };
  const forms::DisplayFit fit =
      forms::FitDisplay(displayText_.View(), {ekisyou->Width(), ekisyou->Height()}, measure);
  if (ekisyou->Font().pixelSize != fit.pixelSize) {
    ekisyou->SetFont(forms::DisplayFont(fit.pixelSize));
    // The designed size fills the label from its top; a smaller one sits in its middle (and
    // either moves up or down where a font's ink would reach out of the label's rows).
    ekisyou->SetAlignment(platform::HorizontalAlign::Right, fit.pixelSize == forms::kDisplayFontSize
                                                                ? platform::VerticalAlign::Top
                                                                : platform::VerticalAlign::Center);
  }
  ekisyou->SetText(fit.shown);
}

platform::Label* TForm1::MarkLabel(core::Indicator which) const {
  switch (which) {
    case core::Indicator::Memory:
      return memory;
    case core::Indicator::Plus:
      return plus;
    case core::Indicator::Minus:
      return mainasu;
  }
  // For a value outside the enumeration; the callers use the result without a null test.
  return memory;
}

bool TForm1::IndicatorShown(core::Indicator which) const { return MarkLabel(which)->Visible(); }

void TForm1::ShowIndicator(core::Indicator which, bool shown) {
  platform::Label* mark = MarkLabel(which);
  // Measured when first shown: a hidden mark loads no font.
  if (shown && mark != memory) FitSignMark(*mark);
  mark->SetVisible(shown);
}

void TForm1::FitSignMark(platform::Label& mark) {
  int size = kSignMarkSize;
  for (; size > 1; --size) {
    const platform::TextExtent extent =
        platform::MeasureTextExtent(SignMarkFont(size), mark.Text());
    // Left-aligned, the ink starts at the left edge or right of it.
    const bool fits = std::max(0, -extent.inkLeft) + extent.inkRight <= mark.Width() &&
                      extent.inkBottom - extent.inkTop <= mark.Height();
    if (fits) break;
  }
  if (mark.Font().pixelSize != size) mark.SetFont(SignMarkFont(size));
}

// The two texts go in as they stand, while the two numbers pass through core::Format with the
// calculator's separator: a memory of 1.5 reads "1,5" when the separator is a comma.
std::string TForm1::StatusText() const {
  const core::Registers& regs = calc_.Regs();
  const char separator = calc_.Separator();
  std::string text = "≪使用状況≫ [ 液晶画面 ： ";
  text += displayText_.View();
  text += ", メモリー ： ";
  text += core::Format(regs.MemoryValue, separator);
  text += ", バックキャッシュ ： ";
  text += core::Format(regs.BackCache, separator);
  text += ", 裏画面 ： ";
  text += regs.BackScreen.View();
  text += " ]";
  return text;
}

void TForm1::ShowInfo(const std::string& text) {
  // Until SetMessageWindow has been called there is no window to show the text in, and the message
  // is dropped.
  if (form2_ == nullptr) return;
  // The text must be set before the window is shown, because TForm2 takes its width from this
  // label as it opens.
  form2_->Label1->SetText(text);
  form2_->ShowModal();
}

// Press and release do the same thing, since inverting twice restores the picture. The calls must
// therefore stay paired: an extra one leaves the key looking pressed.
void TForm1::Label4MouseDown(platform::Label& sender) { InvertKey(sender); }
void TForm1::Label4MouseUp(platform::Label& sender) { InvertKey(sender); }
void TForm1::InvertKey(platform::Label& label) { InvertLabel(label); }

// Finds the key by comparing the sender's address with the label fields. Label10 stands at
// position 6 of kHotAreaLabels, so its click stops at i = 6 and types the key in kHotAreas[6]. A
// sender that is not in the table types nothing.
void TForm1::Label10Click(platform::Label& sender) {
  for (std::size_t i = 0; i < std::size(forms::kHotAreas); ++i) {
    if (&sender != this->*kHotAreaLabels[i]) continue;
    const core::Key* key = std::get_if<core::Key>(&forms::kHotAreas[i].what);
    if (key == nullptr) return;
    // The point key types the decimal separator of the user's locale.
    calc_.Digit(*key == core::Key::Point ? calc_.Separator() : core::DigitCharacter(*key));
    return;
  }
}

// These handlers ignore the sender and leave the labels alone; calc_ does the work and changes the
// display and the marks through core::Display.
void TForm1::Label13Click(platform::Label&) { calc_.Divide(); }
void TForm1::Label18Click(platform::Label&) { calc_.Multiply(); }
void TForm1::Label23Click(platform::Label&) { calc_.Minus(); }
void TForm1::Label28Click(platform::Label&) { calc_.Plus(); }
void TForm1::Label27Click(platform::Label&) { calc_.Equals(); }
void TForm1::Label7Click(platform::Label&) { calc_.Clear(); }
void TForm1::Label8Click(platform::Label&) { calc_.AllClear(); }
void TForm1::Label6Click(platform::Label&) { calc_.Back(); }
void TForm1::Label9Click(platform::Label&) { calc_.MemoryClear(); }
void TForm1::Label14Click(platform::Label&) { calc_.MemoryRead(); }
void TForm1::Label19Click(platform::Label&) { calc_.MemorySet(); }
void TForm1::Label24Click(platform::Label&) { calc_.MemoryPlus(); }

void TForm1::Label4Click(platform::Label&) { Close(); }
void TForm1::Label5Click(platform::Label&) { ShowInfo(kHelpText); }
void TForm1::Label1Click(platform::Label&) { ShowInfo(StatusText()); }
void TForm1::Label2Click(platform::Label&) {
  SetShape(platform::EllipseShape(0, 0, kFaceWidth, kFaceHeight), true);
}
// Passes the stored text, not the label's, so a text too long for the display can be read in full
// here.
void TForm1::ekisyouClick(platform::Label&) { ShowInfo(std::string(displayText_.View())); }

void TForm1::K2Click() { SetShape(platform::EllipseShape(0, 0, kFaceWidth, kFaceHeight), true); }
void TForm1::K1Click() { SetShape(platform::RectShape(0, 0, kFaceWidth, kFaceHeight), true); }
void TForm1::K4Click() {
  SetShape(platform::RoundRectShape(0, 0, kFaceWidth, kFaceHeight, 100, 100), false);
}

// Checked() is taken as the state before the click. The check is changed before the message, as
// ShowInfo returns only when its window is closed and a save in the meantime should write the new
// state.
void TForm1::K5Click() {
  if (K5->Checked()) {
    K5->SetChecked(false);
    ShowInfo(kBackupOffText);
  } else {
    K5->SetChecked(true);
    ShowInfo(kBackupOnText);
  }
}

void TForm1::K3Click() { ShowInfo(kVersionText); }
void TForm1::Exit1Click() { Close(); }

// Goes from key to label, the reverse of the search in Label10Click, and relies on the same shared
// order of the two tables. Null means that the key has no hot area.
platform::Label* TForm1::FaceKey(core::Key key) const {
  const std::size_t area = forms::HotAreaIndex(key);
  return area == forms::kNoHotArea ? nullptr : this->*kHotAreaLabels[area];
}

void TForm1::KeyDown(const platform::KeyEvent& key) {
  const forms::KeyCommand command = forms::CommandFor(key);
  switch (command.kind) {
    case forms::KeyCommand::Kind::None:
      return;
    case forms::KeyCommand::Kind::Copy:
      if (!key.autoRepeat) CopyDisplay();
      return;
    case forms::KeyCommand::Kind::Paste:
      if (!key.autoRepeat) PasteDisplay();
      return;
    case forms::KeyCommand::Kind::FaceKey:
      break;
  }
  platform::Label* label = FaceKey(command.key);
  if (label == nullptr) return;
  if (HeldLabel(key) == nullptr) {
    // The key's first down here (a press, or a repeat whose press went elsewhere): the face
    // key shows pressed until the key's release.
    SetHeldLabel(key, label);
    if (label->OnMouseDown) label->OnMouseDown(*label);
  }
  // The click runs at the press and at each repeat. When it fails the face key stays pressed
  // until its area is repainted, as after a failing click, and the release restores nothing.
  const bool ran = App().Guard([label] {
    if (label->OnClick) label->OnClick(*label);
  });
  if (!ran) SetHeldLabel(key, nullptr);
}

void TForm1::KeyUp(const platform::KeyEvent& key) {
  if (key.autoRepeat) return;
  platform::Label* label = HeldLabel(key);
  if (label != nullptr && label->OnMouseUp) label->OnMouseUp(*label);
}

void TForm1::CopyDisplay() { App().SetClipboardText(std::string(displayText_.View())); }

void TForm1::PasteDisplay() { forms::Paste(calc_, App().ClipboardText()); }
