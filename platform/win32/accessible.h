#pragma once

// The forms' labels for accessibility clients on Windows (MSAA). A label is no window, so the
// system knows none of them: a form answers WM_GETOBJECT for its client area with an
// IAccessible of its own whose children (simple elements, child ids 1, 2, ...) are the labels
// that have an accessible role (platform::Accessible), in creation order. A button is named by
// the label's accessible name and its default action acts as a click on the label; a text
// tells its name as its name and value; a hidden label is reported invisible. The client area
// of a tool form (the message window) is an alert, named by the form's title. oleacc and
// oleaut32 are loaded when a client first asks, so a program nobody reads starts as before.
// Names are read from the labels when a client asks; changes are compared and told only while
// an event hook may hear them (IsWinEventHookInstalled).
//
// Who calls it: the Win32 backend's Form (form.cpp): its window procedure (WM_GETOBJECT and
// the two messages below), Form::Invalidate (a label changed) and the form's end.

#include <windows.h>

#include "platform/form.h"

namespace platform::win32 {

// The form's IAccessible, made when a client first asks; the form keeps one reference.
class FormAccessible;

// Posted to a form: a client pressed the button of child id wParam.
constexpr UINT kAccessiblePressMessage = WM_APP + 2;
// Posted to a form: its labels changed, a client is to be told of the differences.
constexpr UINT kAccessibleCheckMessage = WM_APP + 3;

// The window was made: from here on a listening client is told of the labels' changes (the
// libraries are loaded only when a client asks for the object).
void StartAccessible(Form::Impl& form);
// WM_GETOBJECT: true with `result` set when the client area was asked for and answered.
bool AnswerGetObject(Form::Impl& form, WPARAM wParam, LPARAM lParam, LRESULT& result);
// A label of the form may have changed: once the current message is done, a listening client
// is told of the names and visibilities that changed (NotifyWinEvent).
void AccessibleLabelsChanged(Form::Impl& form);
// kAccessibleCheckMessage.
void AnnounceAccessibleLabels(Form::Impl& form);
// kAccessiblePressMessage: the press, as a click on the label with the mouse.
void PressAccessibleLabel(Form::Impl& form, WPARAM child);
// The form was shown: a tool form (the message window), whose client area is an alert, is
// announced (EVENT_SYSTEM_ALERT) so that a screen reader reads its text.
void AccessibleFormShown(Form::Impl& form);
// The form ends: its object answers no more and is let go.
void EndAccessible(Form::Impl& form);

}  // namespace platform::win32
