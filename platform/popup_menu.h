#pragma once

#include <QAction>
#include <QMenu>
#include <functional>

namespace platform {

// A context menu whose items run their handlers under the application's guard. Items have no
// shortcut keys; either mouse button chooses one.
class PopupMenu : public QMenu {
 public:
  explicit PopupMenu(QWidget* owner);

  QAction* AddItem(const QString& name, const QString& caption, std::function<void()> handler);
  // A checkable item whose handler alone decides the check mark: choosing it does not
  // toggle the mark by itself.
  QAction* AddCheckItem(const QString& name, const QString& caption, std::function<void()> handler);
  QAction* AddSeparatorItem(const QString& name);
  // Opens with its top-left corner at `global`.
  void PopupAt(QPoint global);
};

}  // namespace platform
