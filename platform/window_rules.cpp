// The rules of every window and of the program's windows together (platform/window_rules.h):
// mouse routing, held keys, hints, the modal stack and the end request.

#include "platform/window_rules.h"

#include <algorithm>

namespace platform {

WindowRules::~WindowRules() = default;

// ---- labels

Label& WindowRules::AddLabel(std::string name) {
  labels_.push_back(std::make_unique<Label>(*this, std::move(name)));
  return *labels_.back();
}

Label* WindowRules::LabelAt(Point point) const {
  for (auto it = labels_.rbegin(); it != labels_.rend(); ++it) {
    if ((*it)->Visible() && (*it)->Bounds().Contains(point)) return it->get();
  }
  return nullptr;
}

const std::string& WindowRules::HintAt(const Label* label) const {
  return label != nullptr && !label->Hint().empty() ? label->Hint() : hint_;
}

// ---- the mouse

void WindowRules::MousePress(MouseButton button, Point point, bool second) {
  HintAway();
  Label* label = LabelAt(point);
  if (button != MouseButton::Left) {
    // Another button ends a drag not yet begun.
    if (dragArmed_) DisarmDrag();
    // The right and middle buttons flash the key under them; they take no capture.
    if (label != nullptr && label->OnMouseDown) Guarded([label] { label->OnMouseDown(*label); });
    return;
  }
  if (label == nullptr) {
    // A press on the bare face only arms the drag: the move starts when the pointer moves with
    // the button down, so a press whose release came with it moves nothing. The second press
    // of a double click on the face starts no second drag.
    if (second) return;
    dragArmed_ = true;
    dragFrom_ = point;
    SetMouseCapture(true);
    return;
  }
  SetMouseCapture(true);
  captured_ = label;
  // Every press on a key is a key press of its own, also the second and third of a quick
  // series: no press is lost.
  clickArmed_ = true;
  if (label->OnMouseDown) Guarded([label] { label->OnMouseDown(*label); });
}

void WindowRules::MouseRelease(MouseButton button, Point point) {
  if (button != MouseButton::Left) {
    // No capture for these buttons: a release elsewhere is not ours.
    if (!InsideOutline(point)) return;
    Label* label = LabelAt(point);
    const bool menu = button == MouseButton::Right;
    Guarded([&] {
      if (label != nullptr && label->OnMouseUp) label->OnMouseUp(*label);
      if (menu && OnContextMenu) OnContextMenu(ClientToScreen(point));
    });
    return;
  }
  // No key is held once the capture ends, so its loss restores nothing.
  Label* label = captured_;
  captured_ = nullptr;
  dragArmed_ = false;
  SetMouseCapture(false);
  if (label == nullptr) return;
  const bool armed = clickArmed_;
  clickArmed_ = false;
  // The click runs between the two inversions; when it fails the key stays inverted.
  Guarded([&] {
    if (armed && label->Bounds().Contains(point) && label->OnClick) label->OnClick(*label);
    if (label->OnMouseUp) label->OnMouseUp(*label);
  });
}

void WindowRules::MouseCaptureLost() {
  dragArmed_ = false;
  if (captured_ == nullptr) return;
  Label* label = captured_;
  captured_ = nullptr;
  clickArmed_ = false;
  if (label->OnMouseUp) Guarded([label] { label->OnMouseUp(*label); });
}

void WindowRules::MouseMove(Point point, unsigned buttonsHeld) {
  if (dragArmed_ && point != dragFrom_) {
    // The first move after the press: with the button still down the window system takes
    // the drag over; with it up, its release went astray and there is no drag.
    DisarmDrag();
    if ((buttonsHeld & kLeftHeld) != 0) {
      // The pointer keeps its place on the window: the move that follows starts from here.
      const Point travel = point - dragFrom_;
      Guarded([this, travel] { StartWindowDrag(travel); });
    }
    return;
  }
  if (buttonsHeld != kNoButtonHeld) return;
  HintPointerAt(LabelAt(point));
}

void WindowRules::MouseLeave() {
  if (dragArmed_) DisarmDrag();
  HintPointerLeft();
}

void WindowRules::DisarmDrag() {
  dragArmed_ = false;
  SetMouseCapture(false);
}

void WindowRules::WindowHidden() {
  HintPointerLeft();
  captured_ = nullptr;
  clickArmed_ = false;
  dragArmed_ = false;
}

// ---- keys

bool WindowRules::KeyDown(KeyEvent key) {
  HintAway();
  if (key.key == KeyboardKey::F4 && key.Only(kAlt)) {
    Guarded([this] { Close(); });
    return true;
  }
  if (key.key == KeyboardKey::Menu && key.Only(kNoModifier)) {
    if (OnMenuKey) Guarded([this] { OnMenuKey(); });
    return true;
  }
  if (!OnKeyDown) return false;
  if (FindHeld(key.physical) == keysDown_.end()) keysDown_.push_back({key});
  Guarded([this, &key] { OnKeyDown(key); });
  return true;
}

bool WindowRules::KeyUp(KeyEvent key) {
  const auto held = FindHeld(key.physical);
  const bool wasHeld = held != keysDown_.end();
  if (wasHeld) {
    key.key = held->press.key;
    key.text = held->press.text;
  }
  if (OnKeyUp) Guarded([this, &key] { OnKeyUp(key); });
  // Gone only now: OnKeyUp asks for the key's label.
  if (wasHeld && !key.autoRepeat) {
    if (const auto still = FindHeld(key.physical); still != keysDown_.end()) keysDown_.erase(still);
  }
  return OnKeyUp != nullptr;
}

void WindowRules::SetHeldLabel(const KeyEvent& key, Label* label) {
  if (const auto held = FindHeld(key.physical); held != keysDown_.end()) held->label = label;
}

Label* WindowRules::HeldLabel(const KeyEvent& key) const {
  for (const HeldKey& held : keysDown_) {
    if (held.press.physical == key.physical) return held.label;
  }
  return nullptr;
}

std::vector<WindowRules::HeldKey>::iterator WindowRules::FindHeld(unsigned physical) {
  return std::find_if(keysDown_.begin(), keysDown_.end(),
                      [physical](const HeldKey& held) { return held.press.physical == physical; });
}

void WindowRules::ActivationChanged(bool active) {
  if (active) return;
  HintPointerLeft();
  ReleaseKeys();
}

// The window lost the keyboard with keys still down: their releases will go elsewhere, so they
// are released here, each while it is still held (OnKeyUp asks for its label).
void WindowRules::ReleaseKeys() {
  while (!keysDown_.empty()) {
    KeyEvent key = keysDown_.front().press;
    key.autoRepeat = false;
    key.modifiers = kNoModifier;
    if (OnKeyUp) Guarded([this, &key] { OnKeyUp(key); });
    if (const auto still = FindHeld(key.physical); still != keysDown_.end()) keysDown_.erase(still);
  }
}

// ---- hints

void WindowRules::HintPointerAt(const Label* area) {
  if (inHintArea_ && area == hintArea_) return;
  const bool quick = hintShowing_;
  HintAway();
  inHintArea_ = true;
  hintArea_ = area;
  hintText_ = HintAt(area);
  if (!hintText_.empty()) StartHint(quick ? kHintShortPauseMs : kHintPauseMs);
}

void WindowRules::HintPointerLeft() {
  HintAway();
  inHintArea_ = false;
  hintArea_ = nullptr;
}

// A press or a key: the hint goes and does not come back while the pointer stays in its area.
void WindowRules::HintAway() {
  HideHintNow();
  StopHint();
}

void WindowRules::HintTimerFired() {
  hintTimerRunning_ = false;
  if (hintShowing_) {
    HideHintNow();
    return;
  }
  if (hintText_.empty() || !ApplicationActive()) return;
  ShowHintText(hintText_);
  hintShowing_ = true;
  StartHint(kHintShowMs);
}

void WindowRules::HideHintNow() {
  if (!hintShowing_) return;
  hintShowing_ = false;
  StopHint();
  HideHintText();
}

void WindowRules::StartHint(int milliseconds) {
  hintTimerRunning_ = true;
  StartHintTimer(milliseconds);
}

void WindowRules::StopHint() {
  if (!hintTimerRunning_) return;
  hintTimerRunning_ = false;
  StopHintTimer();
}

// ---- the program's windows

void ApplicationRules::AddWindow(WindowRules* window) { windows_.push_back(window); }

void ApplicationRules::RemoveWindow(WindowRules* window) {
  std::erase(windows_, window);
  for (ModalFrame& frame : modalStack_) {
    std::erase(frame.disabled, window);
    if (frame.previousActive == window) frame.previousActive = nullptr;
  }
  if (main_ == window) main_ = nullptr;
}

void ApplicationRules::BeginModal(WindowRules* modal) {
  ModalFrame frame;
  for (WindowRules* window : windows_) {
    if (window->IsActive()) frame.previousActive = window;
  }
  for (WindowRules* window : windows_) {
    if (window == modal || !window->IsEnabled()) continue;
    window->SetEnabled(false);
    window->SetTopmost(false);
    frame.disabled.push_back(window);
  }
  modalStack_.push_back(std::move(frame));
}

void ApplicationRules::EndModal() {
  if (modalStack_.empty()) return;
  ModalFrame frame = std::move(modalStack_.back());
  modalStack_.pop_back();
  for (WindowRules* window : frame.disabled) {
    window->SetEnabled(true);
    window->SetTopmost(true);
  }
  if (frame.previousActive != nullptr && frame.previousActive->IsVisible()) {
    frame.previousActive->Activate();
  }
}

WindowRules* ApplicationRules::ModalOwner(const WindowRules* modal) const {
  if (main_ == nullptr || main_ == modal || !main_->IsVisible()) return nullptr;
  return main_;
}

void ApplicationRules::CloseModals() {
  if (openErrorBoxes_ > 0) host_.CloseErrorBoxes();
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (*it != main_ && (*it)->InModalLoop()) (*it)->Close();
  }
}

void ApplicationRules::RequestEnd() {
  if (!running_) endRequested_ = true;
  CloseModals();
  if (main_ != nullptr) {
    main_->Close();
  } else {
    host_.EndMessageLoop();
  }
}

void ApplicationRules::CloseRequested(WindowRules& window) {
  if (&window == main_) {
    RequestEnd();
  } else {
    window.Close();
  }
}

void ApplicationRules::MainWindowClosed() {
  CloseModals();
  host_.EndMessageLoop();
}

}  // namespace platform
