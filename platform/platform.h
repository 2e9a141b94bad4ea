#pragma once

// Our small window layer. It knows no calculator, and its headers name no toolkit: the forms
// of forms/ are built from these pieces, and a backend implements them for one window system
// (platform/qt for Linux, platform/win32 for Windows; CMake builds the one of the target).
//
//   types.h        Point, Size, Rect, Color, Picture, FontDescription, KeyEvent: the value types
//   application.h  Application: title, icon, the guard and the error box, modal showing, the
//                  clipboard, the decimal separator, the orderly end, the exit-time save
//   form.h         Form: a frameless window with a retained surface, its labels, the mouse
//                  rules, label inversion, window shapes, the drag, modal showing; Canvas
//   label.h        Label: a text or hot area drawn and hit-tested by its form
//   popup_menu.h   PopupMenu and MenuItem: the context menu and its items
//   button.h       Button: a push button (the message window's OK)
//   shapes.h       Shape: the rectangle, ellipse and rounded-rectangle outlines as descriptions
//   window_rules.h WindowRules and ApplicationRules: what input, hints, modal showing and the
//                  end request do, the same on every backend
//
// Who calls it: forms/ (Unit1, Unit2) and app/main.cpp.

#include "platform/application.h"
#include "platform/button.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/popup_menu.h"
#include "platform/shapes.h"
#include "platform/types.h"
#include "platform/window_rules.h"
