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
// The form routes the mouse itself: to the topmost visible label under the pointer (the last
// created first), with capture for the left button, the double-click and right-button rules,
// and a left press on no label dragging the window. Alt+F4 closes it; the menu key (without
// Shift, Ctrl or Alt) calls OnMenuKey; other keys reach OnKeyDown and OnKeyUp. Every handler
// runs under the application's guard.
//
// The labels, the hint and the key/menu slots are shared by every backend (platform/form.cpp);
// the rest is defined by the backend (platform/qt/form.cpp, platform/win32/...).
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

class Form {
 public:
  // Main: a window with the program's button; Tool: a window without one.
  enum class Kind { Main, Tool };

  Form(Application& app, std::string title, Kind kind);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& App() const { return app_; }

  // ---- labels (shared)
  Label& AddLabel(std::string name);
  const std::vector<std::unique_ptr<Label>>& Labels() const { return labels_; }
  // The topmost visible label containing `point` (window pixels), or none.
  Label* LabelAt(Point point) const;

  // The hint of the window and of labels that have none.
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  const std::string& Hint() const { return hint_; }

  // The right button released over the form (screen pixels).
  std::function<void(Point)> OnContextMenu;
  // The menu key, without Shift, Ctrl or Alt.
  std::function<void()> OnMenuKey;
  // Other keys pressed (and auto-repeated) and released while the form has the focus.
  std::function<void(const KeyEvent&)> OnKeyDown;
  std::function<void(const KeyEvent&)> OnKeyUp;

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
  Point ClientToScreen(Point point) const;
  // Device pixels per window pixel.
  double PixelRatio() const;

  void Show();
  void Hide();
  // Closes the form: a modal showing ends; closing the main form ends the message loop.
  void Close();
  bool IsVisible() const;
  bool IsActive() const;

  // Re-render `area` at the next paint.
  void Invalidate(const Rect& area);
  void InvalidateAll();
  // Each pixel of the label's rectangle becomes its colour negative, on the surface and at
  // once on the screen; a second call restores it exactly.
  void InvertLabel(const Label& label);

  // The window's outline. With `redraw` the whole window is re-rendered in it; without, the
  // surface is left alone and an area that comes inside the outline keeps the pixels that
  // were on the screen there.
  void SetShape(const Shape& shape, bool redraw);

  // A move of the window with the mouse until the button is released (for the press being
  // handled).
  void StartWindowDrag();

  // Shows the form and runs a nested loop until it is closed; the other forms are disabled
  // meanwhile. BeforeShow runs first, under the guard.
  void ShowModal();
  bool InModalLoop() const;

  // What the surface holds now, in device pixels.
  Picture Surface() const;

  struct Impl;
  Impl& Backend() const { return *impl_; }

 protected:
  // Draws the face between the background and the labels.
  virtual void PaintFace(Canvas& canvas);
  // A left press on no label.
  virtual void BarePress();
  // Runs before a modal showing (the form's show handler).
  virtual void BeforeShow() {}

 private:
  Application& app_;
  std::vector<std::unique_ptr<Label>> labels_;
  std::string hint_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
