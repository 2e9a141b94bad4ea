#include "platform/qt/x11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::qt {
namespace {

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

void PublishTaskBarTitle(QWidget& window, const QString& title) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const QByteArray utf8 = title.toUtf8();
  const xcb_atom_t utf8String = Atom(connection, "UTF8_STRING");
  for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, name), utf8String,
                        8, static_cast<uint32_t>(utf8.size()), utf8.constData());
  }
  xcb_flush(connection);
}

void SkipTaskBar(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
  // Kept with the states already there, which Qt merges its own into when it maps the window.
  std::vector<xcb_atom_t> atoms;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64);
  if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    if (reply->format == 32)
      atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    std::free(reply);
  }
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t atom = Atom(connection, name);
    if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());
  xcb_flush(connection);
}

bool DisplayAvailable(std::string& message) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string chosen = platform != nullptr ? platform : "";
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool x11 =
      chosen.rfind("xcb", 0) == 0 || (chosen.empty() && (wayland == nullptr || *wayland == '\0'));
  if (!x11) return true;
  const std::string name = display != nullptr ? display : "";
  if (name.empty()) {
    message = "cannot open display: DISPLAY is not set";
    return false;
  }
  xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
  const bool opened = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!opened) message = "cannot open display " + name;
  return opened;
}

}  // namespace platform::qt
