// The Qt backend's Application: the QApplication, the error box (QMessageBox), modal showing,
// the end signals and session logout, the clipboard and the locale, the choices of window
// system and fonts made at start, and the store of the texts kept between runs.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include <xcb/xcb.h>

#include "platform/qt/accessible.h"
#include "platform/qt/backend.h"
#include "platform/qt/convert.h"
#include "platform/qt/text_store_file.h"
#include "platform/qt/window_system.h"
#include "platform/qt/x11.h"
#include "platform/start_trace.h"
#include "platform/text_store.h"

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

// The window manager's requests to close a window (WM_DELETE_WINDOW), taken before Qt, which
// drops them for a window that a modal one blocks: the window rules decide what they do. Made
// for the message loop's run.
class CloseRequests final : public QAbstractNativeEventFilter {
 public:
  CloseRequests(Application& app, QApplication& qt) : app_(app) {
    if (qt.nativeInterface<QNativeInterface::QX11Application>() == nullptr) return;
    qt.installNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != qt::KnownAtom(qt::Atom::kWmProtocols) ||
        client->data.data32[0] != qt::KnownAtom(qt::Atom::kWmDeleteWindow)) {
      return false;
    }
    for (WindowRules* window : app_.Rules().Windows()) {
      if (static_cast<Form*>(window)->Backend().internalWinId() != client->window) continue;
      // After Qt's handling of this event: the rules may close windows and end loops.
      QMetaObject::invokeMethod(
          qApp, [this, window] { app_.Rules().CloseRequested(*window); }, Qt::QueuedConnection);
      return true;
    }
    return false;
  }

 private:
  Application& app_;
};

// What drew the kept texts: another toolkit version may draw them otherwise. The number is the
// store's own version, raised when what FindTextExtent keeps changes.
std::string StoreRenderer() { return std::string("Qt ") + qVersion() + ", ink 1"; }

// The kept texts' file, read and decoded; nothing when it cannot be used.
std::optional<std::string> ReadStoredTexts(bool& kept) {
  std::optional<std::string> bytes = qt::ReadTextStoreFile();
  if (!bytes) return std::nullopt;
  std::optional<std::vector<StoredText>> texts = DecodeStoredTexts(*bytes, StoreRenderer());
  if (!texts) return std::nullopt;
  kept = !texts->empty();
  AddStoredTexts(std::move(*texts));
  TraceStart("kept texts read");
  return bytes;
}

}  // namespace

QtApplication::QtApplication(Application& owner, int& argc, char** argv)
    : QApplication(argc, argv), owner_(owner) {}

Application::Impl::Choice::Choice(int argc, char** argv) {
  qt::ChooseWindowSystem(argc, argv);
  // Without a display Qt would abort with a long story; one line and status 1 instead.
  displayWatch.emplace();
  TraceStart("window system chosen");
}

Application::Impl::Impl(Application& app, int& argc, char** argv)
    : owner(app),
      storedTexts(ReadStoredTexts(textsKept)),
      fonts(!textsKept),
      choice(argc, argv),
      qt(app, argc, argv) {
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
  fonts.ApplicationReady();
}

Application::Impl::~Impl() {
  if (endNotifier != nullptr) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
  }
  fonts.Finish();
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
  if (auto* owner = static_cast<Form*>(rules_.ModalOwner(nullptr))) {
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
  const CloseRequests closeRequests(*this, impl_->qt);
  rules_.LoopStarted();
  const int code = QApplication::exec();
  rules_.LoopEnded();
  impl_->fonts.Finish();
  impl_->KeepTexts();
  return code;
}

void Application::CloseErrorBoxes() {
  for (auto& box : impl_->openBoxes) {
    if (box) box->done(QMessageBox::Ok);
  }
}

void Application::EndMessageLoop() { QApplication::quit(); }

void Application::Impl::RepaintUnder(const QRegion& global, const Form* except) {
  for (WindowRules* window : owner.Rules().Windows()) {
    Form::Impl& widget = static_cast<Form*>(window)->Backend();
    if (window != except && widget.isVisible()) {
      widget.RepaintNow(global.translated(-widget.pos()));
    }
  }
}

void Application::HideAllForms() {
  for (WindowRules* window : rules_.Windows()) static_cast<Form*>(window)->Hide();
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

void Application::Impl::FramePainted() {
  if (framePainted) return;
  framePainted = true;
  TraceStart("first paint begins");
  // Posted events run once the paint and its flush are done.
  QMetaObject::invokeMethod(
      &qt, [this] { AfterFirstFrame(); }, Qt::QueuedConnection);
}

void Application::Impl::AfterFirstFrame() {
  TraceStart("first paint shown");
  EndOfStart();
  GiveIcon();
  if (!textsKept) return;
  // The frame goes to the window system now, and the fonts wait until it has had the time to
  // show it: on a machine with little to spare their 10 ms of work beside the window system's
  // put the frame off by half that. Nobody types into a window in its first frames; a key that
  // came sooner would load the fonts itself.
  if (auto* x11 = qt.nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_flush(x11->connection());
  }
  constexpr int kFontsAfterFirstFrameMs = 30;
  QTimer::singleShot(kFontsAfterFirstFrameMs, &qt, [this] { LoadFontsAfterStart(); });
}

void Application::Impl::LoadFontsAfterStart() {
  QFontDatabase::families();
  TraceStart("fonts: loaded after the first frame");
  if (ConfirmStoredTexts()) {
    for (WindowRules* window : owner.Rules().Windows()) static_cast<Form*>(window)->FitTextsAgain();
  }
  TraceStart("kept texts measured again");
}

void Application::Impl::KeepTexts() {
  // The kept inks are taken at one device pixel a pixel: on a denser screen the store is left
  // empty, and the next start loads its fonts as it goes.
  bool oneToOne = true;
  for (WindowRules* window : owner.Rules().Windows()) {
    oneToOne = oneToOne && static_cast<Form*>(window)->PixelRatio() == 1;
  }
  const std::string bytes =
      EncodeStoredTexts(oneToOne ? TextsToStore() : std::vector<StoredText>{}, StoreRenderer());
  if (bytes != storedTexts) qt::WriteTextStoreFile(bytes);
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

}  // namespace qt
}  // namespace platform
