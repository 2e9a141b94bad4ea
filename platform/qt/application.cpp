#include "platform/application.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QFont>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/form.h"

namespace platform {
namespace {

Application* theApplication = nullptr;

// The end signals reach the event loop through this pipe: the handler only writes a byte.
int endPipe[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(endPipe[1], &byte, 1);
  errno = saved;
}

std::function<void()>& ExitSave() {
  static std::function<void()> save;
  return save;
}

void RunExitSave() {
  std::function<void()> save = std::move(ExitSave());
  ExitSave() = nullptr;
  if (!save) return;
  try {
    save();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "mirukaru: %s\n", failure.what());
  } catch (...) {
  }
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  theApplication = this;
  setQuitOnLastWindowClosed(false);
  InstallFontSubstitutes();
  InstallEndSignals();
  // Logging off: agree, then the usual shutdown writes the settings.
  connect(
      this, &QGuiApplication::commitDataRequest, this,
      [this](QSessionManager&) {
        QMetaObject::invokeMethod(
            this, [this] { RequestEnd(); }, Qt::QueuedConnection);
      },
      Qt::DirectConnection);
  connect(this, &QCoreApplication::aboutToQuit, this, [this] { CloseModals(); });
}

Application::~Application() {
  if (endNotifier_ != nullptr) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
  }
  theApplication = nullptr;
}

Application& Application::Instance() { return *theApplication; }

void Application::SetIcon(const QImage& icon) { setWindowIcon(QIcon(QPixmap::fromImage(icon))); }

void Application::ShowError(const QString& message) {
  const QString text = ErrorBoxText(message);
  const QString title = title_.left(255);
  if (errorSink_) {
    errorSink_(title, text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);  // a message is data, never markup
  box.setWindowIcon(windowIcon());
  // Without a parent the box belongs to the program's hidden group leader window, as the
  // program's other windows do, and adds no task-bar entry of its own.
  BeginModal(nullptr);
  openBoxes_.push_back(&box);
  box.exec();
  openBoxes_.pop_back();
  EndModal();
}

int Application::Run() {
  if (endRequested_) return 0;
  running_ = true;
  const int code = exec();
  running_ = false;
  return code;
}

void Application::CloseModals() {
  for (auto& box : openBoxes_) {
    if (box) box->done(QMessageBox::Ok);
  }
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if (*it != mainForm_ && (*it)->InModalLoop()) (*it)->close();
  }
}

void Application::RequestEnd() {
  // An end asked for before the message loop runs (in an error box while the main form is
  // created) ends the program as soon as it would start.
  if (!running_) endRequested_ = true;
  CloseModals();
  if (mainForm_ != nullptr) {
    mainForm_->close();
  } else {
    quit();
  }
}

void Application::MainFormClosed() {
  CloseModals();
  quit();
}

void Application::RepaintUnder(const QRegion& global, const Form* except) {
  for (Form* form : forms_) {
    if (form != except && form->isVisible()) form->RepaintNow(global.translated(-form->pos()));
  }
}

void Application::HideAllForms() {
  for (Form* form : forms_) form->hide();
}

void Application::BeginModal(Form* modal) {
  ModalFrame frame;
  frame.previousActive = activeWindow();
  for (Form* form : forms_) {
    if (form == modal || !form->isEnabled()) continue;
    form->setEnabled(false);
    form->SetTopmost(false);
    frame.disabled.emplace_back(form);
  }
  modalStack_.push_back(std::move(frame));
}

void Application::EndModal() {
  if (modalStack_.empty()) return;
  ModalFrame frame = std::move(modalStack_.back());
  modalStack_.pop_back();
  for (auto& form : frame.disabled) {
    if (!form) continue;
    form->setEnabled(true);
    form->SetTopmost(true);
  }
  if (frame.previousActive && frame.previousActive->isVisible()) {
    frame.previousActive->activateWindow();
  }
}

void Application::SetExitSave(std::function<void()> save) {
  static const bool registered = [] { return std::atexit(RunExitSave) == 0; }();
  (void)registered;
  ExitSave() = std::move(save);
}

void Application::ClearExitSave() { ExitSave() = nullptr; }

void Application::AddForm(Form* form) { forms_.push_back(form); }

void Application::RemoveForm(Form* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (mainForm_ == form) mainForm_ = nullptr;
}

void Application::InstallEndSignals() {
  if (endPipe[0] < 0 && ::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  endNotifier_ = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, this);
  connect(endNotifier_, &QSocketNotifier::activated, this, [this] { OnEndSignal(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

void Application::OnEndSignal() {
  char bytes[64];
  while (::read(endPipe[0], bytes, sizeof bytes) > 0) {
  }
  RequestEnd();
}

QString ErrorBoxText(const QString& message) {
  if (message.isEmpty() || message.back().unicode() <= 0x2E) return message;
  return message + QLatin1Char('.');
}

bool PreferXcb(const QByteArray& waylandDisplay, const QByteArray& display,
               const QByteArray& qpaPlatform, bool platformArgument) {
  return !waylandDisplay.isEmpty() && !display.isEmpty() && qpaPlatform.isEmpty() &&
         !platformArgument;
}

void ChooseWindowSystem(int argc, char** argv) {
  bool platformArgument = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") ||
        arg.startsWith("--platform=")) {
      platformArgument = true;
    }
  }
  if (PreferXcb(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"),
                platformArgument)) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  // The face is a picture in whole pixels, repeated pixel by pixel when scaled: a screen of
  // 1.5x draws it at 2x rather than blurred or uneven.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void InstallFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
}

}  // namespace platform
