#pragma once

// Our small window layer over Qt Widgets. It knows no calculator: the forms of forms/ are
// built from these pieces.
//
//   application.h  Application: title, icon, the guard and the error box, modal showing, the
//                  orderly end (end signals, logout, exit-time save); the window-system and
//                  font choices made before start
//   form.h         Form: a frameless window with a retained surface, its labels, the mouse
//                  rules, key inversion, window shapes, the drag, modal showing
//   label.h        Label: a text or hot area drawn and hit-tested by its form
//   shapes.h       the rectangle, ellipse and rounded-rectangle outlines as regions
//   hints.h        HintController: the tool-tip hints and their timings
//   popup_menu.h   PopupMenu: the context menu
//
// Who calls it: forms/ (Unit1, Unit2) and app/main.cpp.

#include "platform/application.h"
#include "platform/form.h"
#include "platform/hints.h"
#include "platform/label.h"
#include "platform/popup_menu.h"
#include "platform/shapes.h"
