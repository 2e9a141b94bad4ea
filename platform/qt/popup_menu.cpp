#include "platform/popup_menu.h"

#include "platform/application.h"

namespace platform {

PopupMenu::PopupMenu(QWidget* owner) : QMenu(owner) {}

QAction* PopupMenu::AddItem(const QString& name, const QString& caption,
                            std::function<void()> handler) {
  auto* item = new QAction(caption, this);
  item->setObjectName(name);
  item->setShortcutVisibleInContextMenu(false);
  QObject::connect(item, &QAction::triggered, this, [handler = std::move(handler)] {
    if (handler) Application::Instance().Guard(handler);
  });
  addAction(item);
  return item;
}

QAction* PopupMenu::AddCheckItem(const QString& name, const QString& caption,
                                 std::function<void()> handler) {
  auto* item = new QAction(caption, this);
  item->setObjectName(name);
  item->setCheckable(true);
  // Qt toggles a checkable item before it reports the choice; undo that first.
  QObject::connect(item, &QAction::triggered, this,
                   [item, handler = std::move(handler)](bool checked) {
                     item->setChecked(!checked);
                     if (handler) Application::Instance().Guard(handler);
                   });
  addAction(item);
  return item;
}

QAction* PopupMenu::AddSeparatorItem(const QString& name) {
  QAction* item = addSeparator();
  item->setObjectName(name);
  return item;
}

void PopupMenu::PopupAt(QPoint global) { popup(global); }

}  // namespace platform
