/*
 * Does over the toolkit's own xcb connection what the forms need from X11: titles, task bar state,
 * moves handed to the window manager, close requests. These functions do nothing on another
 * platform, where Connection() is null. Their atoms sit in one process-wide table, asked for in a
 * batch and each read at first use by KnownAtom(). The start watch stands apart: while it lives,
 * its message handler holds what the toolkit says, and its destructor passes that on, unless a
 * fatal message first ends the process with a single line.
 */
#include "platform/qt/x11.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace platform::qt {
namespace {

// Borrowed from the toolkit, so not to be closed here. The platform's name is compared before
// qGuiApp is touched.
xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Named in the order of Atom.
constexpr const char* kAtomNames[] = {
    "UTF8_STRING",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_SUPPORTED",
    "_NET_WM_MOVERESIZE",
};
constexpr size_t kAtomCount = std::size(kAtomNames);
// An Atom's value is the index of its name, so a new atom goes into both lists at the same place.
// This catches differing lengths, not two names swapped.
static_assert(kAtomCount == static_cast<size_t>(Atom::kNetWmMoveResize) + 1);

// The questions sent and the answers read so far.
struct AtomTable {
  // Set when the questions are sent, and so also the mark that they were; the cookies below are
  // good on this connection alone.
  xcb_connection_t* connection = nullptr;
  std::array<xcb_intern_atom_cookie_t, kAtomCount> asked{};
  std::array<xcb_atom_t, kAtomCount> atoms{};
  // Whether a cookie's reply was taken, which XCB_ATOM_NONE in `atoms` could not tell from a
  // failed question.
  std::array<bool, kAtomCount> read{};
};

AtomTable& Atoms() {
  static AtomTable table;
  return table;
}

}  // namespace

bool OnX11() { return Connection() != nullptr; }

// Sends all the questions before waiting for an answer, so that they cost about one round trip
// together instead of one each. Without a connection nothing is marked, and a later call tries
// again.
void AskForAtoms() {
  AtomTable& table = Atoms();
  if (table.connection != nullptr) return;
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  table.connection = connection;
  for (size_t i = 0; i < kAtomCount; ++i) {
    // The 0 has the server create a name it does not know yet, rather than answer with no atom.
    table.asked[i] = xcb_intern_atom(
        connection, 0, static_cast<uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
  }
  // xcb buffers requests; unflushed, the questions would not be on their way while the program
  // does other work.
  xcb_flush(connection);
}

// The first call for an atom may wait for the server; later ones read the table. A failed reply is
// remembered as XCB_ATOM_NONE and not asked for again, since a cookie's reply can be taken once.
std::uint32_t KnownAtom(Atom which) {
  AskForAtoms();
  AtomTable& table = Atoms();
  if (table.connection == nullptr) return XCB_ATOM_NONE;
  const auto i = static_cast<size_t>(which);
  if (!table.read[i]) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(table.connection, table.asked[i], nullptr);
    table.atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    table.read[i] = true;
    std::free(reply);
  }
  return table.atoms[i];
}

class CloseRequestWatch::Filter final : public QAbstractNativeEventFilter {
 public:
  explicit Filter(Taker take) : take_(std::move(take)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as a window manager's close request is:
    // 0x80 | 33 = 161 must still compare equal to 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // WM_PROTOCOLS messages carry other protocols too, such as pings; the first data word says
    // which one it is.
    if (client->format != 32 || client->type != KnownAtom(Atom::kWmProtocols) ||
        client->data.data32[0] != KnownAtom(Atom::kWmDeleteWindow)) {
      return false;
    }
    // True keeps the event from the toolkit, so the taker decides whether Qt sees the close
    // request as well.
    return take_(client->window);
  }

 private:
  Taker take_;
};

// Needs the application object to be there already. Off X11 no filter is made and `take` is never
// called.
CloseRequestWatch::CloseRequestWatch(Taker take) {
  if (!OnX11()) return;
  filter_ = std::make_unique<Filter>(std::move(take));
  qGuiApp->installNativeEventFilter(filter_.get());
}

// The filter takes itself out of the toolkit as it goes.
CloseRequestWatch::~CloseRequestWatch() = default;

void PublishTaskBarTitle(QWidget& window, const QString& title) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const QByteArray utf8 = title.toUtf8();
  const xcb_atom_t utf8String = KnownAtom(Atom::kUtf8String);
  for (const Atom property : {Atom::kNetWmName, Atom::kNetWmIconName}) {
    // With format 8 the length counts bytes, not characters: three kana of three UTF-8 bytes each
    // give 9.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, KnownAtom(property), utf8String, 8,
                        static_cast<uint32_t>(utf8.size()), utf8.constData());
  }
  xcb_flush(connection);
}

void SkipTaskBar(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = KnownAtom(Atom::kNetWmState);
  const xcb_atom_t skipTaskBar = KnownAtom(Atom::kNetWmStateSkipTaskBar);
  const xcb_atom_t skipPager = KnownAtom(Atom::kNetWmStateSkipPager);
  // Kept with the states already there, which Qt merges its own into when it maps the window.
  std::vector<xcb_atom_t> atoms;
  // The length is in 32-bit units, so up to 64 states are read.
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64);
  if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // A property not set yet comes back with format 0 and leaves the list empty. The value's
    // length is in bytes: 12 bytes are 3 atoms.
    if (reply->format == 32)
      atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    std::free(reply);
  }
  for (const xcb_atom_t atom : {skipTaskBar, skipPager}) {
    // Adding just what is missing keeps a second call from listing a state twice.
    if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());
  xcb_flush(connection);
}

// Places the window at its present origin plus `travel`, then asks the window manager to carry on
// the drag from `press`, a point within the window. Both are in logical pixels. On false the
// window has not been moved and the pointer not released, so the caller can still move it by
// itself.
bool MoveWithPointer(QWidget& window, QPoint press, QPoint travel) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t moveResize = KnownAtom(Atom::kNetWmMoveResize);
  bool supported = false;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, root, KnownAtom(Atom::kNetSupported), XCB_ATOM_ATOM, 0, 1024);
  if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
    // A window manager lists what it understands in _NET_SUPPORTED on the root window. With no
    // such list the count is 0 and the answer is no.
    supported =
        moveResize != XCB_ATOM_NONE && std::find(atoms, atoms + count, moveResize) != atoms + count;
    std::free(reply);
  }
  if (!supported) return false;
  // The window's place on the screen, in the server's pixels.
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Translating the window's own corner to the root gives its true place even inside a window
  // manager's frame.
  xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
  if (origin == nullptr) return false;
  const qreal ratio = window.devicePixelRatioF();
  // Logical to device pixels, cut towards zero. At ratio 2, an origin of 100, a travel of 10 and a
  // press at 5 give left = 120 and a pointer at 130.
  const auto Device = [ratio](int logical) { return static_cast<int>(logical * ratio); };
  const int left = origin->dst_x + Device(travel.x());
  const int top = origin->dst_y + Device(travel.y());
  std::free(origin);
  // Sent before the move, so that the window manager has it when it takes the move over.
  const uint32_t place[] = {static_cast<uint32_t>(left), static_cast<uint32_t>(top)};
  xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = moveResize;
  message.data.data32[0] = static_cast<uint32_t>(left + Device(press.x()));
  message.data.data32[1] = static_cast<uint32_t>(top + Device(press.y()));
  message.data.data32[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  message.data.data32[3] = XCB_BUTTON_INDEX_1;
  message.data.data32[4] = 1;  // asked for by an application
  // The window manager takes the pointer only once the program has let it go.
  xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
  // Sent to the root with these two masks, the message reaches the window manager, which selects
  // for them there.
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  return true;
}

namespace {

// What the toolkit said while the watch was on.
struct StartMessages {
  // A message's context holds bare pointers that need not outlive the handler's call, so the
  // strings are copied.
  struct Held {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
  };
  // Guards `held` and the findings below when messages come from several threads.
  std::mutex lock;
  std::vector<Held> held;
  bool xcbFailed = false;
  // Another platform the toolkit tried (Wayland's, in a Wayland session), and whether it was
  // there at all.
  std::string otherPlatform;
  bool otherInstalled = false;
  // The handler to put back; there is one place for it, so watches must not overlap.
  QtMessageHandler previous = nullptr;
};

StartMessages& Messages() {
  static StartMessages messages;
  return messages;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The one line for a failure to start.
std::string DisplayFailureLine(const StartMessages& messages) {
  const std::string display = Environment("DISPLAY");
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  const std::string x11 = display.empty() ? ": DISPLAY is not set" : " " + display;
  std::string line = "cannot open display";
  // DISPLAY is named when X11 was tried and failed, or when no other platform is known to blame.
  // With DISPLAY=:5 dead and Wayland's plugin missing: "cannot open display :5, and Qt's wayland
  // platform is not installed".
  if (messages.xcbFailed || messages.otherPlatform.empty()) line += x11;
  if (!messages.otherPlatform.empty()) {
    line += messages.xcbFailed ? ", and " : ": ";
    line += "Qt's " + messages.otherPlatform + " platform " +
            (messages.otherInstalled ? "could not start" : "is not installed");
    if (messages.otherPlatform == "wayland" && !wayland.empty()) {
      line += " (WAYLAND_DISPLAY=" + wayland + ")";
    }
  }
  return line;
}

// Stands in for the toolkit's message handler during the start. A fatal message is taken as the
// failure to start; the others are searched for its cause and held.
void CatchStartFailure(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  StartMessages& messages = Messages();
  const QByteArray category(context.category != nullptr ? context.category : "");
  if (type == QtFatalMsg) {
    const std::string line = DisplayFailureLine(messages);
    std::fprintf(stderr, "mirukaru: %s\n", line.c_str());
    std::fflush(stderr);
    // Ends with status 1 before the toolkit would abort; no destructors run, so the held messages
    // are not printed after the line.
    std::_Exit(1);
  }
  // Every message is held, not only the platform's own: the Wayland platform reports a socket
  // that nobody answers as a plain warning.
  const std::lock_guard<std::mutex> hold(messages.lock);
  if (category == "qt.qpa.xcb" && text.startsWith(QLatin1String("could not connect to display"))) {
    messages.xcbFailed = true;
  } else if (category == "qt.qpa.plugin" && text.startsWith(QLatin1String("Could not ")) &&
             text.contains(QLatin1String("platform plugin"))) {
    // 'Could not find the Qt platform plugin "wayland" in ""', or 'Could not load ... even
    // though it was found'.
    const std::string name = text.section(QLatin1Char('"'), 1, 1).toStdString();
    // The name is what stands between the first pair of quotes. X11's own failure is told by
    // `xcbFailed`, so xcb is not recorded as the other platform.
    if (name != "xcb") {
      messages.otherPlatform = name;
      messages.otherInstalled = text.startsWith(QLatin1String("Could not load"));
    }
  }
  messages.held.push_back({type, category, context.file, context.function, context.line, text});
}

}  // namespace

DisplayFailureWatch::DisplayFailureWatch() {
  Messages().previous = qInstallMessageHandler(CatchStartFailure);
}

DisplayFailureWatch::~DisplayFailureWatch() {
  StartMessages& messages = Messages();
  // Put back before the replay, or the messages passed on below would land in CatchStartFailure
  // and be held again.
  qInstallMessageHandler(messages.previous);
  std::vector<StartMessages::Held> held;
  {
    const std::lock_guard<std::mutex> hold(messages.lock);
    // Taken out under the lock but replayed without it, so the handler that prints them does not
    // run while it is held.
    held.swap(messages.held);
  }
  for (const StartMessages::Held& message : held) {
    const QMessageLogContext context(message.file.constData(), message.line,
                                     message.function.constData(), message.category.constData());
    qt_message_output(message.type, context, message.text);
  }
}

}  // namespace platform::qt
