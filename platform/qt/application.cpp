// The Qt backend's Application: the QApplication, the error box (QMessageBox), modal showing,
// the end signals and session logout, the clipboard and the locale, and the choices made at
// start (the window system, the session bus, the fonts).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/qt/accessible.h"
#include "platform/qt/backend.h"
#include "platform/qt/convert.h"
#include "platform/qt/window_system.h"
#include "platform/qt/x11.h"
#include "platform/start_trace.h"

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

// The error box: the system's message box, whose text wraps at spaces only. A run of
// characters without a space longer than kUnbrokenRun may break anywhere, so that a long
// message wraps at the box's widest (which stays inside the screen) instead of being cut;
// Ctrl+C copies the message as it is.
class ErrorBox : public QMessageBox {
 public:
  static constexpr qsizetype kUnbrokenRun = 16;

  ErrorBox(const QString& title, const QString& message)
      : QMessageBox(QMessageBox::Critical, title, Breakable(message), QMessageBox::Ok),
        message_(message) {
    setTextFormat(Qt::PlainText);  // a message is data, never markup
  }

  // The message with a zero-width space between the characters of each long unbroken run.
  static QString Breakable(const QString& message) {
    QString out;
    out.reserve(message.size());
    qsizetype i = 0;
    while (i < message.size()) {
      if (message.at(i).isSpace()) {
        out += message.at(i++);
        continue;
      }
      qsizetype end = i;
      while (end < message.size() && !message.at(end).isSpace()) ++end;
      const bool longRun = end - i > kUnbrokenRun;
      for (; i < end; ++i) {
        out += message.at(i);
        if (longRun && i + 1 < end && !message.at(i).isHighSurrogate()) out += QChar(0x200B);
      }
    }
    return out;
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(message_);
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

 private:
  QString message_;
};

// The first paint of any window of the program. Posted events run once the paint and its flush
// are done: `shown` then runs once, and the watch goes.
class FirstFrameWatch final : public QObject {
 public:
  FirstFrameWatch(QApplication& qt, std::function<void()> shown)
      : QObject(&qt), shown_(std::move(shown)) {
    qt.installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || painted_) return false;
    painted_ = true;
    TraceStart("first paint begins");
    QMetaObject::invokeMethod(
        this,
        [this] {
          qApp->removeEventFilter(this);
          TraceStart("first paint shown");
          shown_();
          deleteLater();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  std::function<void()> shown_;
  bool painted_ = false;
};

}  // namespace

QtApplication::QtApplication(Application& owner, int& argc, char** argv)
    : QApplication(argc, argv), owner_(owner) {}

Application::Impl::Choice::Choice(int argc, char** argv) {
  qt::ChooseWindowSystem(argc, argv);
  qt::NameSessionBus();
  // Without a display Qt would abort with a long story; one line and status 1 instead.
  displayWatch.emplace();
  TraceStart("window system chosen");
}

Application::Impl::Impl(Application& app, int& argc, char** argv)
    : owner(app), choice(argc, argv), qt(app, argc, argv) {
  choice.displayWatch.reset();
  qt::AskForAtoms();
  TraceStart("toolkit");
  qt.setQuitOnLastWindowClosed(false);
  qt::InstallFontSubstitutes();
  TraceStart("fonts");
  qt::InstallAccessibility();
  TraceStart("accessibility");
  InstallEndSignals();
  // Logging off: agree, then the usual shutdown writes the settings.
  QObject::connect(
      &qt, &QGuiApplication::commitDataRequest, &qt,
      [this](QSessionManager&) {
        QMetaObject::invokeMethod(
            &qt, [this] { owner.RequestEnd(); }, Qt::QueuedConnection);
      },
      Qt::DirectConnection);
  QObject::connect(&qt, &QCoreApplication::aboutToQuit, &qt,
                   [this] { owner.Rules().CloseModals(); });
  new FirstFrameWatch(qt, [this] {
    framePainted = true;
    GiveIcon();
  });
}

Application::Impl::~Impl() {
  if (endNotifier != nullptr) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
  }
}

Application::Application(int& argc, char** argv) {
  theApplication = this;
  impl_ = std::make_unique<Impl>(*this, argc, argv);
}

Application::~Application() {
  impl_.reset();
  theApplication = nullptr;
}

Application& Application::Instance() { return *theApplication; }

void Application::SetIcon(const Picture& icon) {
  impl_->icon = qt::ImageView(icon).copy();
  if (impl_->framePainted) impl_->GiveIcon();
}

QIcon Application::Impl::Icon() const { return QIcon(QPixmap::fromImage(icon)); }

void Application::Impl::GiveIcon() {
  if (!icon.isNull()) QApplication::setWindowIcon(Icon());
}

void Application::ShowError(const std::string& message) {
  const QString text = qt::ToQString(ErrorBoxText(message));
  const QString title = qt::ToQString(title_).left(255);
  if (errorSink_) {
    errorSink_(qt::ToUtf8(title), qt::ToUtf8(text));
    return;
  }
  ErrorBox box(title, text);
  if (!impl_->icon.isNull()) box.setWindowIcon(impl_->Icon());
  // The box has no parent widget, so it adds no task-bar entry of its own; it stays on top, as
  // the message window does, and is transient for the main form, so that the window manager
  // keeps it above the calculator from its first frame, whatever is clicked.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (Form* owner = ModalOwner(nullptr)) {
    box.winId();
    box.windowHandle()->setTransientParent(owner->Backend().windowHandle());
  }
  BeginModal(nullptr);
  rules_.ErrorBoxOpened();
  impl_->openBoxes.push_back(&box);
  box.exec();
  impl_->openBoxes.pop_back();
  rules_.ErrorBoxClosed();
  EndModal();
}

int Application::Run() {
  if (rules_.EndedBeforeLoop()) return 0;
  // Taken before Qt, which drops them for a window that a modal one blocks: the window rules
  // decide what they do, after Qt's handling of the event (they may close windows and end
  // loops).
  const qt::CloseRequestWatch closeRequests([this](quintptr window) {
    for (Form* form : forms_) {
      if (form->Backend().internalWinId() != window) continue;
      QMetaObject::invokeMethod(
          qApp, [this, form] { rules_.CloseRequested(*form); }, Qt::QueuedConnection);
      return true;
    }
    return false;
  });
  rules_.LoopStarted();
  const int code = QApplication::exec();
  rules_.LoopEnded();
  return code;
}

void Application::CloseErrorBoxes() {
  for (auto& box : impl_->openBoxes) {
    if (box) box->done(QMessageBox::Ok);
  }
}

void Application::EndMessageLoop() { QApplication::quit(); }

void Application::HideAllForms() {
  for (Form* form : forms_) form->Hide();
}

Rect Application::PrimaryScreen() const {
  return qt::FromQRect(QGuiApplication::primaryScreen()->geometry());
}

// Places are kept in the toolkit's own units, the pixels of 1x whatever the scale.
Point Application::StoredPlace(Point place) const { return place; }
Point Application::PlaceFromStored(Point stored) const { return stored; }

std::string Application::DecimalSeparator() const {
  return QLocale::system().decimalPoint().toStdString();
}

std::string Application::ClipboardText() const {
  return qt::ToUtf8(QGuiApplication::clipboard()->text());
}

void Application::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(qt::ToQString(text));
}

void Application::Impl::InstallEndSignals() {
  if (endPipe[0] < 0 && ::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  endNotifier = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, &qt);
  QObject::connect(endNotifier, &QSocketNotifier::activated, &qt, [this] { OnEndSignal(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

void Application::Impl::OnEndSignal() {
  char bytes[64];
  while (::read(endPipe[0], bytes, sizeof bytes) > 0) {
  }
  owner.RequestEnd();
}

namespace qt {

WindowSystemChoice ChooseWindowSystem(const WindowSystemEnvironment& environment,
                                      const std::function<bool(const QByteArray& path)>& isSocket) {
  WindowSystemChoice choice;
  const bool chosen = !environment.qpaPlatform.isEmpty() || environment.platformArgument;
  const bool waylandAlone = environment.qpaPlatform == "wayland" && !environment.platformArgument;
  if (chosen && !waylandAlone) return choice;
  if (!chosen && !environment.display.isEmpty()) {
    choice.platform = "xcb";
    return choice;
  }
  // Wayland's library connects to the socket WAYLAND_DISPLAY names (wayland-0 by default) in
  // XDG_RUNTIME_DIR, or to an absolute path.
  const bool named = !environment.waylandDisplay.isEmpty() || environment.sessionType == "wayland";
  if (!environment.waylandSocket.isEmpty()) return choice;
  const QByteArray name =
      environment.waylandDisplay.isEmpty() ? "wayland-0" : environment.waylandDisplay;
  std::string where;
  if (name.startsWith('/')) {
    if (isSocket(name)) return choice;
    where = name.toStdString();
  } else if (environment.runtimeDir.isEmpty()) {
    where = name.toStdString() + " (XDG_RUNTIME_DIR is not set)";
  } else {
    const QByteArray path = environment.runtimeDir + '/' + name;
    if (isSocket(path)) return choice;
    where = path.toStdString();
  }
  choice.failure = "cannot open display: ";
  if (!waylandAlone) choice.failure += "DISPLAY is not set";
  if (named || waylandAlone) {
    if (!waylandAlone) choice.failure += ", and ";
    choice.failure += "no Wayland display at " + where;
  }
  return choice;
}

void ChooseWindowSystem(int argc, char** argv) {
  WindowSystemEnvironment environment{qgetenv("QT_QPA_PLATFORM"),  qgetenv("DISPLAY"),
                                      qgetenv("WAYLAND_DISPLAY"),  qgetenv("WAYLAND_SOCKET"),
                                      qgetenv("XDG_SESSION_TYPE"), qgetenv("XDG_RUNTIME_DIR")};
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") ||
        arg.startsWith("--platform=")) {
      environment.platformArgument = true;
    }
  }
  const WindowSystemChoice choice = ChooseWindowSystem(environment, [](const QByteArray& path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
  });
  if (!choice.failure.empty()) {
    std::fprintf(stderr, "mirukaru: %s\n", choice.failure.c_str());
    std::exit(1);
  }
  if (!choice.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", choice.platform);
  // The face is a picture in whole pixels, repeated pixel by pixel when scaled: a screen of
  // 1.5x draws it at 2x rather than blurred or uneven.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void NameSessionBus() {
  if (!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty()) return;
  QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
  if (runtimeDir.isEmpty()) runtimeDir = "/run/user/" + QByteArray::number(::getuid());
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtimeDir + "/bus");
}

void InstallFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
}

}  // namespace qt
}  // namespace platform
