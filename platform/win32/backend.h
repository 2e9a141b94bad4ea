#pragma once

// The Win32 backend of the window layer, on the plain Windows API (USER and GDI; comctl32 for
// the hints, loaded when first needed): what platform/*.h declares, made of the calls a
// Windows program of this kind is built from.
//
//   application.cpp  the hidden application window with the program button, the message loop,
//                    the screen's DPI and the units of places on the screen,
//                    modal showing, the error box (MessageBoxW), the clipboard, the user's
//                    decimal separator (GetLocaleInfoEx, WM_SETTINGCHANGE) and the end of a
//                    session (WM_QUERYENDSESSION, WM_ENDSESSION)
//   form.cpp         Form: a WS_POPUP window of a CS_DBLCLKS class owned by the application
//                    window, a retained surface (a DIB section), its messages turned into the
//                    window rules' events, key inversion with PATINVERT, outlines with
//                    SetWindowRgn, the drag with WM_SYSCOMMAND 0xF012, no input context; all
//                    of it at the whole scale of its screen's DPI (WM_DPICHANGED)
//   text.cpp         the fonts by their system names (with a Japanese fallback), measuring
//                    and drawing label texts (UTF-8 <-> UTF-16: unicode/utf.h)
//   hints.cpp        the tool-tip window that shows the hints the window rules ask for
//   popup_menu.cpp   PopupMenu and MenuItem over TrackPopupMenu
//   button.cpp       Button: an owner-drawn push button with the OK tick
//   accessible.cpp   the labels for accessibility clients (MSAA, oleacc loaded when first
//                    asked for)
//
// This header is the backend's own: the Impl structures and the helpers its files share. It is
// included only by platform/win32/*.cpp.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/application.h"
#include "platform/button.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/popup_menu.h"
#include "platform/types.h"
#include "unicode/utf.h"

namespace platform::win32 {

class FormAccessible;

// ---- text.cpp

// UTF-8 <-> UTF-16 at the boundary of the Windows calls.
using unicode::Utf8;
using unicode::Wide;

// The font for `wanted`, made once and kept for the life of the process. The family is asked
// for by its system name; when the system has no such family, a Japanese font it does have
// stands in (Mincho families by a Mincho font, the others by a Gothic one).
HFONT FontFor(const FontDescription& wanted);
// The spacing (SetTextCharacterExtra) a text in `wanted` is measured and drawn with: for a bold
// the system makes up from a face without one, which widens every character by a pixel, a
// pixel less, so that the text takes the width of its regular face, as the face's own bold and
// the Linux build's made-up bold do; otherwise 0.
int BoldSpacing(const FontDescription& wanted);
// The flags every label text is drawn and measured with: tabs expanded, "&" underlining.
constexpr UINT kLabelTextFlags = DT_EXPANDTABS | DT_NOCLIP;
// Draws a label's text (and background) into `dc`, clipped to the label's rectangle, at
// `scale` device pixels a window pixel: the rectangle scaled and the text in a font of `scale`
// times its size, laid out at that size.
void DrawLabel(HDC dc, const Label& label, int scale);
// The font at `scale` times its size.
FontDescription Scaled(FontDescription font, int scale);
// Where each character of a plain one-line text starts, in pixels from its left, and last its
// width: from the face's design advances, each start rounded once. The system rounds every
// character's advance to whole pixels at small sizes (a half-em digit of 4.5 px takes 5), so a
// long text would grow by up to half a pixel a character; placed at its designed starts it is
// as wide as the face made it, as the Qt backend lays it out. Empty for a text that is not one
// plain line (tabs, "&", line breaks, characters outside the BMP) or a face without outlines,
// which the system lays out itself.
std::vector<int> CharacterStarts(const FontDescription& font, std::wstring_view text);

// ---- hints.cpp

// The tool-tip window of one form's hints, shown below the pointer and hidden as the window
// rules say; its timer is kHintTimer of the form's window.
class HintTip {
 public:
  static constexpr UINT_PTR kHintTimer = 0x4D31;

  explicit HintTip(HWND owner) : owner_(owner) {}
  ~HintTip();
  HintTip(const HintTip&) = delete;
  HintTip& operator=(const HintTip&) = delete;

  void Show(const std::string& text);
  void Hide();

 private:
  void EnsureTip();

  HWND owner_;
  HWND tip_ = nullptr;
  std::wstring text_;
};

// Whether a window of this process is the one the user works in.
bool ApplicationActive();

// ---- application.cpp

// The DPI of 1x.
constexpr UINT kBaseDpi = 96;
// The whole factor a window is drawn at on a screen of `dpi`: the DPI over 96, rounded to the
// nearest whole number, halves up, as the Linux build rounds its scale (144 -> 2), at least 1.
int ScaleOf(UINT dpi);
// The DPI of the system: that of the primary screen, which places on the screen are given in.
UINT SystemDpi();
// The DPI of the screen a window is on (GetDpiForWindow where the system has it, Windows 10
// and later; the system's before).
UINT WindowDpi(HWND window);
// Places on the screen: the window layer's (screen pixels over the system's scale, the units
// the forms lay windows out in, as on Linux) and the system's own.
POINT ToScreenPixels(Point place);
Point FromScreenPixels(POINT pixels);
// A whole division that rounds towards minus infinity (points left of or above a window).
constexpr int DivideDown(int value, int by) {
  return value >= 0 ? value / by : -((-value + by - 1) / by);
}

// Our own message, posted to a form when an item of its menu was chosen (wParam: the item's
// command id): the item's handler runs once the menu has closed.
constexpr UINT kMenuChoiceMessage = WM_APP + 1;
// Our own message, posted to a form that a window manager moved while placing it: the form
// goes back to the place it keeps (form.cpp), once the window manager's move is done.
constexpr UINT kKeepPlaceMessage = WM_APP + 4;

HINSTANCE Instance();
HWND ApplicationWindow();
// The window class of every form, registered once.
const wchar_t* FormClass();
// The program's icon (big and small) is made and goes to its windows once the first frame has
// been painted: under Wine making the icons and giving each window its own cost milliseconds
// that the first frame need not wait for. GiveIcons hands them to a window made after that;
// FirstFramePainted, called after every paint, makes them and hands them to every window the
// first time.
void GiveIcons(HWND window);
void FirstFramePainted();

}  // namespace platform::win32

namespace platform {

struct Application::Impl {
  HWND window = nullptr;
  // Forms hidden by Minimize on the program button, shown again by Restore.
  std::vector<Form*> minimized;
  std::wstring separator;
  // The picture SetIcon was given, made into the icons after the first frame.
  Picture icon;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  // Whether the windows have been given the icon (after the first frame).
  bool iconsGiven = false;
  bool ended = false;

  void MakeIcons();
  void GiveIcons(HWND window) const;
  void ReadSeparator();
  void ReadChangedSeparator();
  void Minimize();
  void Restore();
  // The program button: the application window, titled with the application title, shown.
  void ShowProgramButton();
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
};

struct Form::Impl {
  Form& form;
  Application& app;
  Kind kind;
  std::wstring title;
  HWND window = nullptr;
  // The client size in window pixels; the window has `scale` times as many device pixels
  // each way (win32::ScaleOf its screen's DPI): the face is repeated pixel by pixel and the
  // texts are drawn in fonts of `scale` times their size. Mouse points are divided back.
  int width = 0;
  int height = 0;
  int scale = 1;
  Point position;  // where the window is made
  // Where the window stays (screen pixels) while a window manager places it after a showing:
  // one move the program did not ask for is undone (none: the window goes where it is moved).
  std::optional<POINT> placeToKeep;
  std::optional<Color> background;
  FontDescription font{"ＭＳ Ｐゴシック", 12, false, false};

  // The retained surface: a top-down 32-bit DIB section selected into its own DC.
  HDC surfaceDc = nullptr;
  HBITMAP surface = nullptr;
  HGDIOBJ oldSurface = nullptr;
  std::uint32_t* bits = nullptr;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  bool rendered = false;  // the surface holds a whole render

  // The outline last handed to the system (none: the whole rectangle).
  std::optional<Shape> shape;

  bool tracking = false;  // WM_MOUSELEAVE asked for
  bool topmost = false;
  bool inModal = false;
  bool modalDone = false;

  std::unique_ptr<win32::HintTip> hints;
  std::vector<std::unique_ptr<PopupMenu>> menus;
  std::vector<std::unique_ptr<Button>> buttons;
  Button* focusButton = nullptr;  // takes the form's focus
  Button* defaultButton = nullptr;

  // The object accessibility clients read, made when one first asks (accessible.cpp).
  win32::FormAccessible* accessible = nullptr;
  bool accessibleCheckPending = false;

  Impl(Form& owner, Application& application, std::string caption, Kind formKind);
  ~Impl();

  // Makes the window (once).
  void Create();
  // Window pixels in device pixels, and back (rounded towards the top left).
  RECT ToDevice(const Rect& area) const;
  Point FromDevice(POINT point) const;
  // The outline's region in device pixels (each window pixel of it `scale` times each way).
  HRGN DeviceRegion(const Shape& shape) const;
  // The window's size in device pixels, and its outline, for the scale it has now.
  void ApplyScale();
  // The screen's DPI changed under the window (WM_DPICHANGED): scaled again in place, at the
  // place the system suggests.
  void DpiChanged(UINT dpi, const RECT& suggested);
  // The surface at the client size; its contents are rendered when first painted.
  void EnsureSurface();
  void EnsureRendered();
  void Render(HRGN region);
  void SetTopmost(bool on);
  void Move(POINT pixel, WPARAM buttons);
  bool KeyMessage(UINT message, WPARAM key, LPARAM flags);
  // Enter pushes the default button, Space the focused one, as in a dialog.
  void PushButtonByKey(const KeyEvent& event);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Translates and dispatches one message of a message loop; keys meant for a form's button
  // go to the form, which decides what they do.
  static void Dispatch(MSG& message);
};

struct MenuItem::Impl {
  PopupMenu::Impl* menu = nullptr;
  std::string name;
  std::string caption;
  UINT id = 0;
  bool separator = false;
  bool checkable = false;
  bool checked = false;
  std::function<void()> handler;

  void Update() const;
};

struct PopupMenu::Impl {
  Form::Impl* owner = nullptr;
  std::string name;
  HMENU menu = nullptr;
  std::vector<std::unique_ptr<MenuItem>> items;

  // The item of a command id, or none.
  MenuItem* Find(UINT id) const;
};

struct Button::Impl {
  Form::Impl* owner = nullptr;
  std::string name;
  std::wstring caption;
  Kind kind = Kind::Plain;
  HWND window = nullptr;
  Button* self = nullptr;
  bool isDefault = false;

  void Draw(const DRAWITEMSTRUCT& item) const;
};

}  // namespace platform
