// The tool-tip hints of a form: comctl32's tool-tip window in tracking mode, shown and hidden
// when the window rules say (platform/window_rules.h), because the hint rules (a short pause
// when moving on from a shown hint, kept away after it timed out while the pointer stays) are
// not the tool-tip control's own.
//
// Who calls it: form.cpp, for the window rules of a form.

#include "platform/win32/backend.h"

// After windows.h, which backend.h brings.
#include <commctrl.h>

namespace platform::win32 {
namespace {

// comctl32 is loaded when the first hint is shown, not at start: loading it is start-up time
// the first frame should not wait for.
bool LoadToolTips() {
  static const bool loaded = [] {
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    if (library == nullptr) return false;
    using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // Through void(*)(void), the one function type that converts to any other.
    const auto init = reinterpret_cast<Init>(
        reinterpret_cast<void (*)(void)>(GetProcAddress(library, "InitCommonControlsEx")));
    if (init == nullptr) return false;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    return init(&controls) != FALSE;
  }();
  return loaded;
}

TTTOOLINFOW ToolOf(HWND owner) {
  TTTOOLINFOW tool{};
  // The size comctl32 of every version accepts.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(owner);
  return tool;
}

}  // namespace

bool ApplicationActive() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId();
}

HintTip::~HintTip() {
  if (tip_ != nullptr) DestroyWindow(tip_);
}

void HintTip::EnsureTip() {
  if (tip_ != nullptr || !LoadToolTips()) return;
  tip_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr, Instance(), nullptr);
  if (tip_ == nullptr) return;
  TTTOOLINFOW tool = ToolOf(owner_);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Long hints stay on one line unless they hold a line break.
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 4096);
}

void HintTip::Show(const std::string& text) {
  text_ = Wide(text);
  EnsureTip();
  if (tip_ == nullptr) return;
  TTTOOLINFOW tool = ToolOf(owner_);
  tool.lpszText = text_.data();
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT cursor{};
  GetCursorPos(&cursor);
  // Below the pointer, past the arrow cursor's height; kept inside the screen.
  const DWORD bubble =
      static_cast<DWORD>(SendMessageW(tip_, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tool)));
  const int width = LOWORD(bubble);
  const int height = HIWORD(bubble);
  int x = cursor.x;
  int y = cursor.y + GetSystemMetrics(SM_CYCURSOR) * 3 / 4;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& screen = monitor.rcMonitor;
    if (x + width > screen.right) x = screen.right - width;
    if (x < screen.left) x = screen.left;
    if (y + height > screen.bottom) y = cursor.y - height - 2;
    if (y < screen.top) y = screen.top;
  }
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
  SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void HintTip::Hide() {
  if (tip_ == nullptr) return;
  TTTOOLINFOW tool = ToolOf(owner_);
  SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace platform::win32
