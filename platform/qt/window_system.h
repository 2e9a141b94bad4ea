#pragma once

// The choices the Qt backend makes before and while its application object is made: the
// window system (XWayland on a Wayland session that offers X), whole-number scaling, and the
// fonts the windows name mapped to the installed IPA fonts.
//
// Who calls it: platform/qt/application.cpp, and the tests of the choice (tests/forms).

#include <QByteArray>

namespace platform::qt {

// Whether to run on X11 through XWayland: a Wayland session that also offers an X display, and
// the user chose no platform (QT_QPA_PLATFORM or a -platform argument).
bool PreferXcb(const QByteArray& waylandDisplay, const QByteArray& display,
               const QByteArray& qpaPlatform, bool platformArgument);
// Applies PreferXcb to this process's environment and arguments, and has a screen's scale
// factor rounded to a whole number; called before the QApplication is made.
void ChooseWindowSystem(int argc, char** argv);

// The Japanese system fonts the windows name, mapped to the metric-compatible IPA fonts.
void InstallFontSubstitutes();

}  // namespace platform::qt
