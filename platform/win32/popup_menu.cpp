// PopupMenu and MenuItem on Win32: a menu of CreatePopupMenu, opened by TrackPopupMenuEx at a
// point with either button choosing; the chosen item's handler runs from the message loop
// once the menu has closed, under the application's guard. Only a checkable item ever shows
// a check mark, and only its handler sets it.
//
// Who calls it: the forms, through platform/popup_menu.h; form.cpp delivers the choice.

#include "platform/win32/backend.h"

namespace platform {
namespace {

// Command ids of menu items, unique in the process.
UINT NextCommand() {
  static UINT next = 100;
  return next++;
}

}  // namespace

// ---- MenuItem

MenuItem::MenuItem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MenuItem::~MenuItem() = default;

const std::string& MenuItem::Name() const { return impl_->name; }
std::string MenuItem::Caption() const { return impl_->caption; }

void MenuItem::SetCaption(const std::string& caption) {
  impl_->caption = caption;
  impl_->Update();
}

bool MenuItem::IsSeparator() const { return impl_->separator; }
bool MenuItem::IsCheckable() const { return impl_->checkable; }
bool MenuItem::Checked() const { return impl_->checked; }

void MenuItem::SetChecked(bool checked) {
  if (!impl_->checkable) return;
  impl_->checked = checked;
  impl_->Update();
}

void MenuItem::Choose() {
  if (impl_->separator || !impl_->handler) return;
  // A copy: the handler may change the menu.
  std::function<void()> handler = impl_->handler;
  Application::Instance().Guard(handler);
}

void MenuItem::Impl::Update() const {
  if (menu == nullptr || menu->menu == nullptr || separator) return;
  const std::wstring text = win32::Wide(caption);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_STATE;
  info.dwTypeData = const_cast<wchar_t*>(text.c_str());
  info.fState = checked ? MFS_CHECKED : MFS_UNCHECKED;
  SetMenuItemInfoW(menu->menu, id, FALSE, &info);
}

// ---- PopupMenu

PopupMenu::PopupMenu(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PopupMenu::~PopupMenu() {
  if (impl_->menu != nullptr) DestroyMenu(impl_->menu);
}

namespace {

MenuItem& Append(PopupMenu::Impl& menu, std::string name, const std::string& caption,
                 std::function<void()> handler, bool checkable, bool separator) {
  auto item = std::make_unique<MenuItem::Impl>();
  item->menu = &menu;
  item->name = std::move(name);
  item->caption = separator ? std::string("-") : caption;
  item->id = NextCommand();
  item->separator = separator;
  item->checkable = checkable;
  item->handler = std::move(handler);
  if (separator) {
    AppendMenuW(menu.menu, MF_SEPARATOR, item->id, nullptr);
  } else {
    AppendMenuW(menu.menu, MF_STRING, item->id, win32::Wide(caption).c_str());
  }
  menu.items.push_back(std::make_unique<MenuItem>(std::move(item)));
  return *menu.items.back();
}

}  // namespace

MenuItem& PopupMenu::AddItem(std::string name, const std::string& caption,
                             std::function<void()> handler) {
  return Append(*impl_, std::move(name), caption, std::move(handler), false, false);
}

MenuItem& PopupMenu::AddCheckItem(std::string name, const std::string& caption,
                                  std::function<void()> handler) {
  return Append(*impl_, std::move(name), caption, std::move(handler), true, false);
}

MenuItem& PopupMenu::AddSeparatorItem(std::string name) {
  return Append(*impl_, std::move(name), std::string(), nullptr, false, true);
}

void PopupMenu::PopupAt(Point global) {
  HWND owner = impl_->owner->window;
  // The menu closes properly when the user clicks elsewhere only while its owner is the
  // foreground window.
  SetForegroundWindow(owner);
  const POINT at = win32::ToScreenPixels(global);
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
      impl_->menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
      at.x, at.y, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen != 0) PostMessageW(owner, win32::kMenuChoiceMessage, chosen, 0);
}

MenuItem* PopupMenu::Impl::Find(UINT id) const {
  for (const auto& item : items) {
    if (item->Backend().id == id) return item.get();
  }
  return nullptr;
}

}  // namespace platform
