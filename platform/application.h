#pragma once

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

class QMessageBox;
class QSocketNotifier;

namespace platform {

class Form;

// The program's application object: its title and icon, the error box, the guard around every
// handler we call, modal showing of forms, and the orderly end (the main form's close, the
// end signals, session logout, and an exit-time save when the display connection is lost).
// One exists per process; it is the QApplication.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  static Application& Instance();

  const QString& Title() const { return title_; }
  void SetTitle(QString title) { title_ = std::move(title); }
  void SetIcon(const QImage& icon);

  Form* MainForm() const { return mainForm_; }
  void SetMainForm(Form* form) { mainForm_ = form; }

  // Runs `action`; a failure leaving it is shown in the error box and the rest of the action
  // is skipped. True when the action ran to its end.
  template <class Action>
  bool Guard(Action&& action) {
    try {
      action();
      return true;
    } catch (const std::exception& failure) {
      ShowError(QString::fromUtf8(failure.what()));
    } catch (...) {
      ShowError(QString());
    }
    return false;
  }

  // The error box: the message (with the full-stop rule), titled with the application title,
  // the stop icon and one OK button; every form is disabled while it is open.
  void ShowError(const QString& message);
  // Tests take the error box's title and text instead of showing it.
  using ErrorSink = std::function<void(const QString& title, const QString& text)>;
  void SetErrorSinkForTest(ErrorSink sink) { errorSink_ = std::move(sink); }

  // The message loop until the main form closes or the end is requested.
  int Run();
  // Ends the program the orderly way: an open modal window or error box closes first, then
  // the main form closes, which ends the message loop.
  void RequestEnd();
  // The main form was closed: open modal windows and error boxes close, the loop ends.
  void MainFormClosed();
  // The forms other than `except` repaint at once what lies under `global` (screen pixels):
  // what a window that has just gone uncovered them.
  void RepaintUnder(const QRegion& global, const Form* except);
  // Hides every form at once (the first step of the shutdown).
  void HideAllForms();

  // Modal showing: every other form is disabled and loses its stays-on-top state until the
  // matching EndModal, which also re-activates the window that was active before.
  void BeginModal(Form* modal);
  void EndModal();
  bool InModal() const { return !modalStack_.empty(); }

  // Runs `save` once at process exit unless cleared before: the settings still get written
  // when the window system's plugin ends the process (a lost X connection calls exit()).
  static void SetExitSave(std::function<void()> save);
  static void ClearExitSave();

  // Forms register themselves so that modal showing and the shutdown reach them all.
  void AddForm(Form* form);
  void RemoveForm(Form* form);

 private:
  struct ModalFrame {
    QPointer<QWidget> previousActive;
    std::vector<QPointer<Form>> disabled;
  };

  void CloseModals();
  void InstallEndSignals();
  void OnEndSignal();

  QString title_;
  Form* mainForm_ = nullptr;
  std::vector<Form*> forms_;
  std::vector<ModalFrame> modalStack_;
  std::vector<QPointer<QMessageBox>> openBoxes_;
  ErrorSink errorSink_;
  QSocketNotifier* endNotifier_ = nullptr;
  bool running_ = false;
  bool endRequested_ = false;
};

// The error box's text: the message with "." appended, unless it is empty or its last
// character's code is 0x2E or less. A last double-byte (non-ASCII) character always gets one.
QString ErrorBoxText(const QString& message);

// Whether to run on X11 through XWayland: a Wayland session that also offers an X display, and
// the user chose no platform (QT_QPA_PLATFORM or a -platform argument).
bool PreferXcb(const QByteArray& waylandDisplay, const QByteArray& display,
               const QByteArray& qpaPlatform, bool platformArgument);
// Applies PreferXcb to this process's environment and arguments, and has a screen's scale
// factor rounded to a whole number; call before Application.
void ChooseWindowSystem(int argc, char** argv);

// The Japanese system fonts the windows name, mapped to the metric-compatible IPA fonts.
void InstallFontSubstitutes();

}  // namespace platform
