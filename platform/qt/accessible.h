#pragma once

// The forms' labels for accessibility clients (on Linux AT-SPI, through Qt's bridge). A label
// is no widget, so Qt sees none of them by itself: each form's widget is published with one
// child element per label that has an accessible role (platform::Accessible), after the
// widget's own children (the message window's button). A main window is a frame; a tool
// window (the message window) an alert, announced when it opens. A button element is named by the
// label's accessible name and pressed through the client as a click on the label; a text
// element tells its name as its text; a hidden label is reported invisible. Names are read
// from the labels when a client asks, and changes are told only while a client listens
// (QAccessible::isActive), so a program nobody reads copies no text for it.
//
// Who calls it: the Qt backend's Application, once, when it is made, and its Form when it is
// shown and whenever an area is to be re-rendered (a label changed).

#include <QWidget>

namespace platform::qt {

void InstallAccessibility();
// The form was shown: a tool window (the message window), published as an alert, is announced
// so that a screen reader reads its text.
void AccessibleFormShown(QWidget& form);
// Soon after: tells a listening client of the form's labels whose name or visibility changed.
void AccessibleLabelsChanged(QWidget& form);

}  // namespace platform::qt
