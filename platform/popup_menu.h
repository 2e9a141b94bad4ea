#pragma once

// PopupMenu: a form's context menu, and MenuItem, the handle of one of its items. Items run
// their handlers under the application's guard; they have no shortcut keys; either mouse
// button chooses one. A menu is made by Form::AddPopupMenu and lives as long as its form.
//
// Who calls it: the forms. Defined by the backend (platform/qt/popup_menu.cpp,
// platform/win32/...).

#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform {

class MenuItem {
 public:
  struct Impl;
  explicit MenuItem(std::unique_ptr<Impl> impl);
  ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Name() const;
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool IsSeparator() const;
  bool IsCheckable() const;
  bool Checked() const;
  void SetChecked(bool checked);
  // As if the user chose it: its handler runs under the guard.
  void Choose();

  Impl& Backend() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

class PopupMenu {
 public:
  struct Impl;
  explicit PopupMenu(std::unique_ptr<Impl> impl);
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  MenuItem& AddItem(std::string name, const std::string& caption, std::function<void()> handler);
  // A checkable item whose handler alone decides the check mark: choosing it does not toggle
  // the mark by itself.
  MenuItem& AddCheckItem(std::string name, const std::string& caption,
                         std::function<void()> handler);
  MenuItem& AddSeparatorItem(std::string name);
  // Opens with its top-left corner at `global` (screen pixels) and returns at once; the
  // choice arrives through the item's handler.
  void PopupAt(Point global);

  Impl& Backend() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
