// The Qt backend's PopupMenu (a QMenu) and MenuItem (a QAction).

#include "platform/popup_menu.h"

#include "platform/application.h"
#include "platform/qt/backend.h"
#include "platform/qt/convert.h"

namespace platform {

// The items and the menu pass their calls on to the Qt objects behind them. The adding methods
// share Add, which builds the action, puts it in the menu and stores its wrapper; those that take
// a handler then connect it to the action's triggered signal. A choice, by the user or through
// Choose, thus reaches the handler by way of the application's Guard.
MenuItem::MenuItem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MenuItem::~MenuItem() = default;
const std::string& MenuItem::Name() const { return impl_->name; }
std::string MenuItem::Caption() const { return qt::ToUtf8(impl_->text()); }
void MenuItem::SetCaption(const std::string& caption) { impl_->setText(qt::ToQString(caption)); }
bool MenuItem::IsSeparator() const { return impl_->isSeparator(); }
bool MenuItem::IsCheckable() const { return impl_->isCheckable(); }
bool MenuItem::Checked() const { return impl_->isChecked(); }
void MenuItem::SetChecked(bool checked) { impl_->setChecked(checked); }
void MenuItem::Choose() { impl_->trigger(); }

PopupMenu::PopupMenu(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PopupMenu::~PopupMenu() = default;

namespace {

// The reference returned is to the item object itself, not to its slot in items, so it stays valid
// as more items are added.
MenuItem& Add(PopupMenu::Impl& menu, std::string name, const std::string& caption,
              bool separator = false) {
  auto item = std::make_unique<MenuItem>(std::make_unique<MenuItem::Impl>(&menu, name));
  MenuItem::Impl& action = item->Backend();
  action.setObjectName(qt::ToQString(name));
  if (separator) {
    action.setSeparator(true);
  } else {
    action.setText(qt::ToQString(caption));
    action.setShortcutVisibleInContextMenu(false);
  }
  // addAction does not take ownership; the wrapper stored in items keeps the action alive.
  menu.addAction(&action);
  menu.items.push_back(std::move(item));
  return *menu.items.back();
}

}  // namespace

MenuItem& PopupMenu::AddItem(std::string name, const std::string& caption,
                             std::function<void()> handler) {
  MenuItem& item = Add(*impl_, std::move(name), caption);
  QObject::connect(&item.Backend(), &QAction::triggered, impl_.get(),
                   [handler = std::move(handler)] {
                     // Calling an empty std::function would throw, so an item may go without a
                     // handler.
                     if (handler) Application::Instance().Guard(handler);
                   });
  return item;
}

MenuItem& PopupMenu::AddCheckItem(std::string name, const std::string& caption,
                                  std::function<void()> handler) {
  MenuItem& item = Add(*impl_, std::move(name), caption);
  MenuItem::Impl* action = &item.Backend();
  action->setCheckable(true);
  // Qt toggles a checkable item before it reports the choice; undo that first.
  QObject::connect(action, &QAction::triggered, impl_.get(),
                   [action, handler = std::move(handler)](bool checked) {
                     // An unchecked item arrives here with true and is set back to false, so the
                     // handler sees the old state and a new one needs SetChecked. setChecked does
                     // not emit triggered, so this does not run again.
                     action->setChecked(!checked);
                     if (handler) Application::Instance().Guard(handler);
                   });
  return item;
}

MenuItem& PopupMenu::AddSeparatorItem(std::string name) {
  return Add(*impl_, std::move(name), std::string(), true);
}

// popup returns at once, before a choice is made, so the menu must outlive this call.
void PopupMenu::PopupAt(Point global) { impl_->popup(qt::ToQPoint(global)); }

}  // namespace platform
