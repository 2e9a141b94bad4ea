#pragma once

// Button: a push button on a form, in the form's font, that takes the keyboard focus. The OK
// kind shows the caption after a green tick. Made by Form::AddButton, lives as long as its
// form; its handler runs under the application's guard.
//
// Who calls it: the message window (forms/Unit2). Defined by the backend.

#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform {

class Button {
 public:
  enum class Kind { Plain, Ok };

  struct Impl;
  explicit Button(std::unique_ptr<Impl> impl);
  ~Button();
  Button(const Button&) = delete;
  Button& operator=(const Button&) = delete;

  const std::string& Name() const;
  // Window pixels.
  Rect Bounds() const;
  void SetBounds(int left, int top, int width, int height);
  void MoveTo(int left, int top);
  // The default button: Enter pushes it.
  void SetDefault(bool on);
  // The form's keyboard focus goes to this button whenever the form gets it.
  void TakeFormFocus();
  void SetFocus();
  bool Focused() const;
  // As if pushed: OnClick runs under the guard.
  void Click();

  std::function<void()> OnClick;

  Impl& Backend() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
