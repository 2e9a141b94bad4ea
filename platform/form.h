#pragma once

// Form: a frameless, stay-on-top window that draws itself into a retained surface (a picture
// of what is on the screen, at the device pixel ratio), and Canvas, what the face is painted
// with.
//
// Re-rendering an area draws the background colour, the face (PaintFace) and then the visible
// labels in creation order, each clipped to its rectangle. An expose from the window system
// re-renders the exposed area; InvertLabel changes the surface without re-rendering, so the
// next re-render of that area removes it.
//
// What its input does is decided by the window rules it derives from (platform/window_rules.h):
// the mouse goes to the topmost visible label under the pointer, with capture for the left
// button, the double-click and right-button rules, and a left press on no label dragging the
// window; Alt+F4 closes it; the menu key (without Shift, Ctrl or Alt) calls OnMenuKey; other
// keys reach OnKeyDown and OnKeyUp; the hints. Every handler runs under the application's
// guard.
//
// The face and the rules' measure and guard are shared by every backend (platform/form.cpp);
// the rest is defined by the backend (platform/qt/form.cpp, platform/win32/form.cpp).
//
// Who calls it: the forms (TForm1 and TForm2 derive from it) and the tests.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/label.h"
#include "platform/popup_menu.h"
#include "platform/shapes.h"
#include "platform/types.h"
#include "platform/window_rules.h"

namespace platform {

class Application;

// What PaintFace draws with, in window pixels; the backend makes one for each re-render,
// already clipped to the area being re-rendered.
class Canvas {
 public:
  virtual void DrawPicture(Point at, const Picture& picture) = 0;

 protected:
  ~Canvas() = default;
};

class Form : public WindowRules {
 public:
  // Main: a window with the program's button; Tool: a window without one.
  enum class Kind { Main, Tool };

  Form(Application& app, std::string title, Kind kind);
  ~Form() override;

  Application& App() const { return app_; }

  // ---- the backend's

  // The form owns its menus and buttons.
  PopupMenu& AddPopupMenu(std::string name);
  Button& AddButton(std::string name, const std::string& caption, Button::Kind kind);

  void SetClientSize(int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  // Not set: the system's button-face colour.
  void SetBackgroundColor(Color color);
  // The form's font, which its buttons and menus take.
  void SetFont(const FontDescription& font);

  // The window's place (its top-left corner in screen pixels).
  Point Position() const;
  void SetPosition(int left, int top);
  Point ClientToScreen(Point point) const override;
  // Device pixels per window pixel.
  double PixelRatio() const;

  void Show();
  void Hide();
  // Closes the form: a modal showing ends; closing the main form ends the message loop.
  void Close() override;
  bool IsVisible() const override;
  bool IsActive() const override;

  // Re-render `area` at the next paint.
  void Invalidate(const Rect& area) override;
  void InvalidateAll();
  // Each pixel of the label's rectangle becomes its colour negative, on the surface and at
  // once on the screen; a second call restores it exactly.
  void InvertLabel(const Label& label);

  // The window's outline. With `redraw` the whole window is re-rendered in it; without, the
  // surface is left alone and an area that comes inside the outline keeps the pixels that
  // were on the screen there.
  void SetShape(const Shape& shape, bool redraw);

  // The window moves by `travel` and then with the mouse until the button is released.
  void StartWindowDrag(Point travel) override;

  // Shows the form and runs a nested loop until it is closed; the other forms are disabled
  // meanwhile, and the form is kept above the main form. BeforeShow runs first, under the
  // guard. Shared; the backend's RunModal shows, loops and hides.
  void ShowModal();
  bool InModalLoop() const override;

  // What the surface holds now, in device pixels.
  Picture Surface() const;

  struct Impl;
  Impl& Backend() const { return *impl_; }

 protected:
  // Draws the face between the background and the labels.
  virtual void PaintFace(Canvas& canvas);
  // Runs before a modal showing (the form's show handler).
  virtual void BeforeShow() {}

 private:
  // The rest of what the window rules ask (platform/window_rules.h).
  bool IsEnabled() const override;
  void SetEnabled(bool on) override;
  void SetTopmost(bool on) override;
  void Activate() override;
  Size MeasureLabelText(const FontDescription& font, std::string_view text) const override;
  bool InsideOutline(Point point) const override;
  void SetMouseCapture(bool on) override;
  void StartHintTimer(int milliseconds) override;
  void StopHintTimer() override;
  void ShowHintText(const std::string& text) override;
  void HideHintText() override;
  bool ApplicationActive() const override;
  bool Guarded(const std::function<void()>& action) override;
  // Shows the form above `owner` (none: above nothing of ours), runs the nested loop until the
  // form is closed, and hides it.
  void RunModal(Form* owner);

  Application& app_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
