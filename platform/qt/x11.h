#pragma once

// What the X Window System needs beyond Qt: the name the task bar and Alt+Tab show, a window
// without a task-bar entry, and whether a display can be opened at all.
//
// Who calls it: the Qt backend's Form (the task-bar title, the entry) and Application (the
// display check, before the QApplication is made). Each does nothing off X11.

#include <QString>
#include <string>

class QWidget;

namespace platform::qt {

// The name window managers and task bars show for the window (_NET_WM_NAME and the icon
// names); the window's own title (WM_NAME) stays as it is. Call when its native window exists
// and again after its title changes.
void PublishTaskBarTitle(QWidget& window, const QString& title);
// No task-bar or pager entry for the window; call before each mapping (showing).
void SkipTaskBar(QWidget& window);

// False, with a one-line message such as "cannot open display :5", when the program would run
// on X11 (the platform chosen, or none chosen and no Wayland) and the display cannot be opened.
bool DisplayAvailable(std::string& message);

}  // namespace platform::qt
