#pragma once

// The choices the Qt backend makes before and while its application object is made: the
// window system (X11 wherever an X display is named, XWayland on a Wayland session included;
// Wayland only when its display's socket is there; none, said in one line, when neither can
// be), whole-number scaling, the session bus, and the fonts the windows name mapped to the
// installed IPA fonts.
//
// Who calls it: platform/qt/application.cpp, and the tests of the choice (tests/forms).

#include <QByteArray>
#include <functional>
#include <string>

namespace platform::qt {

// What the choice reads: the environment's variables and whether a -platform argument was
// given.
struct WindowSystemEnvironment {
  QByteArray qpaPlatform;     // QT_QPA_PLATFORM
  QByteArray display;         // DISPLAY
  QByteArray waylandDisplay;  // WAYLAND_DISPLAY
  QByteArray waylandSocket;   // WAYLAND_SOCKET (a connection handed over)
  QByteArray sessionType;     // XDG_SESSION_TYPE
  QByteArray runtimeDir;      // XDG_RUNTIME_DIR
  bool platformArgument = false;
};

struct WindowSystemChoice {
  // The platform the toolkit is to use (QT_QPA_PLATFORM); empty: the toolkit's own choice.
  QByteArray platform;
  // Not empty: no window system can be reached, and why (the line the program says).
  std::string failure;
};

// When the user chose no platform: X11 wherever DISPLAY names a display (a dead one is then
// the toolkit's to find, with one line: DisplayFailureWatch), else the toolkit's own choice
// while a Wayland display's socket is there, else the failure. A platform chosen as Wayland
// alone fails the same way when its socket is missing. Wayland's library, tried without its
// display, would print lines of its own first. `isSocket` says whether a path is a socket.
WindowSystemChoice ChooseWindowSystem(const WindowSystemEnvironment& environment,
                                      const std::function<bool(const QByteArray& path)>& isSocket);
// Applies the choice to this process's environment and arguments (a failure ends it with its
// line and status 1), and has a screen's scale factor rounded to a whole number; called before
// the QApplication is made.
void ChooseWindowSystem(int argc, char** argv);

// The session bus the toolkit's accessibility bridge is to connect to: when none is named
// (DBUS_SESSION_BUS_ADDRESS), the user's bus at its usual place ($XDG_RUNTIME_DIR/bus), whether
// it is there or not. Without it the bus library would launch a bus of its own on X11, which
// outlives the program; with no bus there, accessibility stays off. Called before the
// QApplication is made.
void NameSessionBus();

// The Japanese system fonts the windows name, mapped to the metric-compatible IPA fonts.
void InstallFontSubstitutes();

}  // namespace platform::qt
