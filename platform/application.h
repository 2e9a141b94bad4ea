#pragma once

// Application: the program's application object. Its title and icon, the error box, the guard
// around every handler we call, modal showing of forms, the clipboard, the user's decimal
// separator and the notice of its change, and the orderly end (the main form's close, the
// system's end requests, session logout, and an exit-time save when the window system goes
// away). One exists per process; the backend makes its choices of window system and fonts
// when it is created.
//
// The title, the guard, the exit-time save, modal showing and the end request are shared by
// every backend (platform/application.cpp, on the rules of platform/window_rules.h); the rest
// is defined by the backend (platform/qt/application.cpp, platform/win32/application.cpp).
//
// Who calls it: app/main.cpp makes it; the forms and the backends reach it through their form
// or Instance().

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "platform/window_rules.h"

namespace platform {

class Form;

class Application : private ApplicationRules::Host {
 public:
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application& Instance();

  // ---- shared
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // The main form; none once it is gone.
  Form* MainForm() const;
  void SetMainForm(Form* form);

  // The program's forms, in the order they were made. Each backend's Form adds itself as it is
  // made and removes itself as it goes; the window rules learn of it here too.
  void RegisterForm(Form* form);
  void UnregisterForm(Form* form);
  const std::vector<Form*>& Forms() const { return forms_; }
  // The form a modal form (none: an error box) is kept above by the window system: the main
  // form while it is shown and is not the modal one, otherwise none (the rules' ModalOwner).
  Form* ModalOwner(const Form* modal) const;

  // Runs `action`; a failure leaving it is shown in the error box (its whole message, see
  // SetFailureMessage) and the rest of the action is skipped. True when the action ran to its
  // end.
  template <class Action>
  bool Guard(Action&& action) {
    try {
      action();
      return true;
    } catch (const std::exception& failure) {
      ShowError(FailureMessage(failure));
    } catch (...) {
      ShowError(std::string());
    }
    return false;
  }

  // How the guard reads a failure's message. what() is a C string and stops at a NUL byte,
  // while the program's own failures carry their message as a std::string that may hold NUL
  // bytes (a pasted text quoted in the conversion error): the program sets a reader that gives
  // their message whole. Without one, the message is what().
  using FailureMessageReader = std::function<std::string(const std::exception&)>;
  void SetFailureMessage(FailureMessageReader reader) { failureMessage_ = std::move(reader); }
  std::string FailureMessage(const std::exception& failure) const {
    return failureMessage_ ? failureMessage_(failure) : std::string(failure.what());
  }

  // Tests take the error box's title and text instead of showing it.
  using ErrorSink = std::function<void(const std::string& title, const std::string& text)>;
  void SetErrorSinkForTest(ErrorSink sink) { errorSink_ = std::move(sink); }
  const ErrorSink& ErrorSinkForTest() const { return errorSink_; }

  // Runs `save` once at process exit unless cleared before: the settings still get written
  // when the window system's side ends the process (a lost X connection calls exit()).
  static void SetExitSave(std::function<void()> save);
  static void ClearExitSave();

  // Called when the user's regional settings (the decimal separator) may have changed.
  std::function<void()> OnSettingsChanged;

  // Ends the program the orderly way: an open modal window or error box closes first, then
  // the main form closes, which ends the message loop.
  void RequestEnd() { rules_.RequestEnd(); }

  // Modal showing: every form but `modal` (none for an error box) is disabled and loses its
  // stays-on-top state until the matching EndModal, which also re-activates the window that
  // was active before.
  void BeginModal(Form* modal);
  void EndModal() { rules_.EndModal(); }
  bool InModal() const { return rules_.InModal(); }

  // The program's windows, the modal stack and the end request, for the backends.
  ApplicationRules& Rules() { return rules_; }

  // ---- the backend's
  // The program's icon, which every window takes once the first frame is on the screen (the
  // window system's work on it would put that frame off).
  void SetIcon(const Picture& icon);

  // The error box: the message (UTF-8, shown as ErrorBoxText gives it), titled with the
  // application title, the stop icon and one OK button; every form is disabled while it
  // is open. With an error sink set, the sink gets the title and text instead.
  void ShowError(const std::string& message);

  // The message loop until the main form closes or the end is requested.
  int Run();
  // Hides every form at once (the first step of the shutdown).
  void HideAllForms();

  // The primary screen's rectangle, screen pixels.
  Rect PrimaryScreen() const;
  // A place on the screen as the settings file keeps it, and back. On Windows a file keeps
  // places in the pixels of a 96-DPI screen, the units every program that knows nothing of
  // the DPI sees on the primary screen and writes, so that such a file opens the window where
  // it was whatever the screen's DPI; elsewhere a place is kept as it is.
  Point StoredPlace(Point place) const;
  Point PlaceFromStored(Point stored) const;

  // The user's decimal separator, as the system gives it (UTF-8; usually one character).
  std::string DecimalSeparator() const;

  // The clipboard's text (UTF-8; empty when it holds none) and a new text for it.
  std::string ClipboardText() const;
  void SetClipboardText(const std::string& text);

  struct Impl;
  Impl& Backend() const { return *impl_; }

 private:
  // What the rules ask of the backend.
  void CloseErrorBoxes() override;
  void EndMessageLoop() override;
  // The form that is `window` (none for none).
  Form* FormOf(const WindowRules* window) const;

  std::string title_;
  ErrorSink errorSink_;
  FailureMessageReader failureMessage_;
  std::vector<Form*> forms_;
  ApplicationRules rules_{*this};
  std::unique_ptr<Impl> impl_;
};

// The error box's text: the message with "." appended, unless it is empty or its last
// character's code is 0x2E or less (a NUL byte's included). A last non-ASCII character always
// gets one. Each NUL byte then shows as kNulMark: the system boxes of both platforms would end
// the text there.
std::string ErrorBoxText(std::string_view message);
inline constexpr std::string_view kNulMark = "<NUL>";

}  // namespace platform
