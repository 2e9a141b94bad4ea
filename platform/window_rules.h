#pragma once

// The rules of every window, written once for every backend: what a press, a release, a move,
// a key, a hint timer, a loss of activation and a close request do, which windows a modal one
// disables and which it activates again, and what an end request does while a modal window or
// an error box is open.
//
// A backend turns its native events into the calls of the "events" sections below and does
// what the rules ask through the pure virtual functions (capture the mouse, start a timer, show
// a hint, enable a window, close it, end the message loop). Nothing here names a toolkit, so
// the rules are tested against a fake backend in a build without any (tests/window_rules).
//
//   WindowRules       the half of every form that holds its labels and decides what its input
//                     does; platform::Form derives from it and its backend does the rest
//   ApplicationRules  the windows of the program, the modal stack and the end request;
//                     platform::Application holds one
//
// Who calls it: the backends (platform/qt, platform/win32) with their events; Form and
// Application (platform/form.h, platform/application.h), which are built on it.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/label.h"
#include "platform/types.h"

namespace platform {

enum class MouseButton { Left, Right, Middle };

// The buttons held down while the pointer moves, as bits.
enum HeldButton : unsigned {
  kNoButtonHeld = 0,
  kLeftHeld = 1u << 0,
  kRightHeld = 1u << 1,
  kMiddleHeld = 1u << 2,
};

class WindowRules {
 public:
  // The hint timings: the pause before a hint shows, the short pause when the pointer moves
  // on from an area whose hint was showing, and how long a hint stays.
  static constexpr int kHintPauseMs = 500;
  static constexpr int kHintShortPauseMs = 50;
  static constexpr int kHintShowMs = 2500;

  WindowRules() = default;
  virtual ~WindowRules();
  WindowRules(const WindowRules&) = delete;
  WindowRules& operator=(const WindowRules&) = delete;

  // ---- labels
  Label& AddLabel(std::string name);
  const std::vector<std::unique_ptr<Label>>& Labels() const { return labels_; }
  // The topmost visible label containing `point` (window pixels): the last created first; a
  // hidden label lets the press through to what lies below it.
  Label* LabelAt(Point point) const;

  // The hint of the window and of labels that have none.
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  const std::string& Hint() const { return hint_; }
  // The hint of the area under the pointer: the label's own, or the window's.
  const std::string& HintAt(const Label* label) const;

  // ---- what the rules call on the window's owner, each under the application's guard
  // The right button released over the window (screen pixels).
  std::function<void(Point)> OnContextMenu;
  // The menu key, without Shift, Ctrl or Alt.
  std::function<void()> OnMenuKey;
  // Other keys pressed (and auto-repeated) and released while the window has the keyboard. A
  // release carries the key and text of its press (Shift may have been let go meanwhile).
  std::function<void(const KeyEvent&)> OnKeyDown;
  std::function<void(const KeyEvent&)> OnKeyUp;

  // ---- events, from the backend (window pixels)
  // `second`: the second press of a double click, which the window system reports as such.
  void MousePress(MouseButton button, Point point, bool second);
  void MouseRelease(MouseButton button, Point point);
  // `buttonsHeld`: the HeldButton bits (no hint while any is down).
  void MouseMove(Point point, unsigned buttonsHeld);
  void MouseLeave();
  // The capture was taken away before the left release: the key is restored, no click runs,
  // and a drag not yet begun is off.
  void MouseCaptureLost();
  // True when the rules took the key; false leaves it to the backend's default (a dialog's
  // buttons).
  bool KeyDown(KeyEvent key);
  bool KeyUp(KeyEvent key);
  // The hint timer (StartHintTimer) ran out.
  void HintTimerFired();
  // The window became active or lost activation (and with it the keyboard).
  void ActivationChanged(bool active);
  // The window was hidden.
  void WindowHidden();

  bool HintShowing() const { return hintShowing_; }
  bool HintTimerRunning() const { return hintTimerRunning_; }
  bool MouseCaptured() const { return captured_ != nullptr; }
  // A left press on the bare face waits for the pointer to move with the button still down.
  bool DragArmed() const { return dragArmed_; }

  // ---- held keys, for OnKeyDown and OnKeyUp
  // The label a held key shows pressed (the face key it stands for), kept with the key from
  // its first down to its release: set in OnKeyDown, read in OnKeyUp, nullptr for none. A key
  // counts as held from its press or, when the press went elsewhere, its first repeat here.
  void SetHeldLabel(const KeyEvent& key, Label* label);
  Label* HeldLabel(const KeyEvent& key) const;

  // ---- what the backend does for the rules (and for the labels)
  // Repaint `area` (window pixels) at the next paint.
  virtual void Invalidate(const Rect& area) = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsActive() const = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool on) = 0;
  // Only a window made to stay on top takes its stays-on-top state back.
  virtual void SetTopmost(bool on) = 0;
  virtual void Activate() = 0;
  virtual void Close() = 0;
  virtual bool InModalLoop() const = 0;
  // The size a label's text needs in its font.
  virtual Size MeasureLabelText(const FontDescription& font, std::string_view text) const = 0;
  virtual Point ClientToScreen(Point point) const = 0;
  // Inside the window's rectangle and its outline.
  virtual bool InsideOutline(Point point) const = 0;
  // All mouse input comes to this window until the capture ends, even from outside it.
  virtual void SetMouseCapture(bool on) = 0;
  // The window moves by `travel` (window pixels: the pointer's way from the press to its first
  // move), then the window system moves it with the pointer until the left button's release.
  // Called while the button is down: a window system that waits for the release would
  // otherwise take the next one.
  virtual void StartWindowDrag(Point travel) = 0;
  // One single-shot timer: a new start replaces the running one.
  virtual void StartHintTimer(int milliseconds) = 0;
  virtual void StopHintTimer() = 0;
  // The hint text below the pointer, and away again.
  virtual void ShowHintText(const std::string& text) = 0;
  virtual void HideHintText() = 0;
  // A window of this program is the one the user works in.
  virtual bool ApplicationActive() const = 0;
  // Runs `action` under the application's guard; true when it ran to its end.
  virtual bool Guarded(const std::function<void()>& action) = 0;

 private:
  struct HeldKey {
    KeyEvent press;
    Label* label = nullptr;
  };

  void HintPointerAt(const Label* area);
  void HintPointerLeft();
  void HintAway();
  void HideHintNow();
  void StartHint(int milliseconds);
  void StopHint();
  void ReleaseKeys();
  void DisarmDrag();
  std::vector<HeldKey>::iterator FindHeld(unsigned physical);

  std::vector<std::unique_ptr<Label>> labels_;
  std::string hint_;

  // The mouse: the label the left press went to, and whether its release may click it.
  Label* captured_ = nullptr;
  bool clickArmed_ = false;
  // A left press on the bare face, at `dragFrom_`, that has not moved yet.
  bool dragArmed_ = false;
  Point dragFrom_;

  // The keys down, by their physical key, with the event of their press.
  std::vector<HeldKey> keysDown_;

  // The hint: the area under the pointer (a label, or none for the bare window).
  const Label* hintArea_ = nullptr;
  bool inHintArea_ = false;
  bool hintShowing_ = false;
  bool hintTimerRunning_ = false;
  std::string hintText_;
};

class ApplicationRules {
 public:
  // What the application's backend does for the rules.
  class Host {
   public:
    // Closes every open error box (each returns from its showing).
    virtual void CloseErrorBoxes() = 0;
    // Ends the message loop (and every nested one).
    virtual void EndMessageLoop() = 0;

   protected:
    ~Host() = default;
  };

  explicit ApplicationRules(Host& host) : host_(host) {}

  // The windows register themselves as they are made and go (the main one too: once gone, there
  // is no main window).
  void AddWindow(WindowRules* window);
  void RemoveWindow(WindowRules* window);
  const std::vector<WindowRules*>& Windows() const { return windows_; }
  void SetMainWindow(WindowRules* window) { main_ = window; }
  WindowRules* MainWindow() const { return main_; }

  // Modal showing: every window but `modal` (none for an error box) that is enabled is
  // disabled and loses its stays-on-top state until the matching EndModal, which gives both
  // back and activates again the window that was active before.
  void BeginModal(WindowRules* modal);
  void EndModal();
  bool InModal() const { return !modalStack_.empty(); }
  // The window a modal window or an error box belongs to, so that the window system keeps it
  // above: the main window while it is shown (and is not the modal one), otherwise none.
  WindowRules* ModalOwner(const WindowRules* modal) const;

  // An error box opens and closes (inside its BeginModal and EndModal).
  void ErrorBoxOpened() { ++openErrorBoxes_; }
  void ErrorBoxClosed() { --openErrorBoxes_; }

  // The message loop starts and ends. An end requested before it starts (from an error box
  // while the main window is made) ends the program as soon as it would start.
  void LoopStarted() { running_ = true; }
  void LoopEnded() { running_ = false; }
  bool EndedBeforeLoop() const { return endRequested_; }

  // The orderly end: an open modal window or error box closes first, then the main window
  // closes, which ends the message loop (EndMessageLoop when there is no main window).
  void RequestEnd();
  // The window system asks to close `window` (a task bar, a window manager): for the main
  // window that is the end request, for another it closes.
  void CloseRequested(WindowRules& window);
  // The main window has closed: what is still open closes, the message loop ends.
  void MainWindowClosed();
  // Every open error box and modal window closes.
  void CloseModals();

 private:
  struct ModalFrame {
    WindowRules* previousActive = nullptr;
    std::vector<WindowRules*> disabled;
  };

  Host& host_;
  std::vector<WindowRules*> windows_;
  WindowRules* main_ = nullptr;
  std::vector<ModalFrame> modalStack_;
  int openErrorBoxes_ = 0;
  bool running_ = false;
  bool endRequested_ = false;
};

}  // namespace platform
