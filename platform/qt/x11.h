#pragma once

// What the X Window System needs beyond Qt, and the one place that knows whether the program
// runs on it: the atoms the program's own requests name, the window manager's close requests,
// the name the task bar and Alt+Tab show, a window without a task-bar entry, the window
// manager's move of a dragged window, and one line instead of the toolkit's story when no
// display can be reached. Every call that needs the X connection is made here, and only on the
// xcb platform with its connection (the offscreen platform, for one, offers the X11 interface
// without a connection).
//
// Who calls it: the Qt backend's Form (the task-bar title, the entry, the screen's pixels for a
// shape, the drag) and Application (the atoms as the toolkit has connected, the close requests
// while the message loop runs, the watch on the toolkit's connection around making the
// QApplication). All but the watch do nothing off X11.

#include <QPoint>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace platform::qt {

// Whether the program runs on an X server: the xcb platform, connected.
bool OnX11();

// The atoms the program names in requests of its own.
enum class Atom {
  kUtf8String,
  kNetWmName,
  kNetWmIconName,
  kNetWmState,
  kNetWmStateSkipTaskBar,
  kNetWmStateSkipPager,
  kWmProtocols,
  kWmDeleteWindow,
  kNetSupported,
  kNetWmMoveResize,
};

// Asks the server for every Atom at once and does not wait for the answer: called as soon as
// the toolkit has connected, so that the answer has come by the time a window first needs one
// and no round trip to the server stands on the road to the first frame. Asking again does
// nothing.
void AskForAtoms();
// One of the atoms (asked for now if nobody has yet); 0 (None) off X11 or when the server
// gave none. Main thread only.
std::uint32_t KnownAtom(Atom which);

// The name window managers and task bars show for the window (_NET_WM_NAME and the icon
// names); the window's own title (WM_NAME) stays as it is. Call when its native window exists
// and again after its title changes.
void PublishTaskBarTitle(QWidget& window, const QString& title);
// No task-bar or pager entry for the window; call before each mapping (showing).
void SkipTaskBar(QWidget& window);

// Moves the window by `travel` (window pixels: the pointer's way since the button went down at
// `press`) and then lets the window manager move it with the pointer until the left button's
// release, from where the pointer was after that way: the pointer keeps its place on the
// window, and the window manager, which moves a window only at a motion after it took the
// pointer, starts from the right place. False (and nothing done) off X11 or without a window
// manager that moves windows (_NET_WM_MOVERESIZE).
bool MoveWithPointer(QWidget& window, QPoint press, QPoint travel);

// While it exists, the window manager's requests to close a window (WM_DELETE_WINDOW) are
// taken before the toolkit sees them: `take` gets the native id of the window asked to close
// and answers whether it is one of the program's, whose request it then handles (the toolkit
// never sees it). Nothing off X11.
class CloseRequestWatch {
 public:
  using Taker = std::function<bool(quintptr window)>;
  explicit CloseRequestWatch(Taker take);
  ~CloseRequestWatch();
  CloseRequestWatch(const CloseRequestWatch&) = delete;
  CloseRequestWatch& operator=(const CloseRequestWatch&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

// While it exists, the toolkit's own failure to reach the window system (its warnings of a
// display it could not connect to or a platform it could not load, then the fatal message
// after which it would abort) ends the program with one line on stderr, such as
// "mirukaru: cannot open display :5", and status 1: a display named but dead, or a Wayland
// socket there that no compositor answers (what can be seen without connecting the window
// system's choice finds first: platform/qt/window_system.h). The toolkit opens the only
// connection to the display. Made just before the QApplication, gone once it exists: the
// toolkit's messages held back meanwhile are passed on then.
class DisplayFailureWatch {
 public:
  DisplayFailureWatch();
  ~DisplayFailureWatch();
  DisplayFailureWatch(const DisplayFailureWatch&) = delete;
  DisplayFailureWatch& operator=(const DisplayFailureWatch&) = delete;
};

}  // namespace platform::qt
