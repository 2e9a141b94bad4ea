// Application on Win32: the hidden application window that carries the program button (its
// system menu offers Restore, Minimize and Close), the window classes, the message loop and
// modal showing, the error box (MessageBoxW with the stop icon, owned by the application
// window), the clipboard (CF_UNICODETEXT), the user's decimal separator (GetLocaleInfoEx, read
// again on WM_SETTINGCHANGE "intl"), and the end of a Windows session (WM_QUERYENDSESSION is
// agreed to; on WM_ENDSESSION the program ends the orderly way and the settings are written
// before the system ends the process).
//
// Who calls it: app/main.cpp makes the Application; the forms and form.cpp reach it.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/start_trace.h"
#include "platform/win32/backend.h"

namespace platform {
namespace {

Application* theApplication = nullptr;

constexpr wchar_t kApplicationClass[] = L"MirukaruApplication";
constexpr wchar_t kFormClass[] = L"MirukaruForm";

LRESULT CALLBACK ApplicationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (theApplication != nullptr && window == theApplication->Backend().window) {
    try {
      return theApplication->Backend().Handle(message, wParam, lParam);
    } catch (...) {
      // Nothing may cross the system's code; the handlers have their own guard.
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses() {
  WNDCLASSEXW application{};
  application.cbSize = sizeof application;
  application.lpfnWndProc = ApplicationProcedure;
  application.hInstance = win32::Instance();
  application.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  application.lpszClassName = kApplicationClass;
  RegisterClassExW(&application);

  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  // Double clicks arrive as WM_LBUTTONDBLCLK; the cursor is the arrow everywhere; no
  // background brush: the form paints every pixel from its surface.
  form.style = CS_DBLCLKS;
  form.lpfnWndProc = Form::Impl::Procedure;
  form.hInstance = win32::Instance();
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.lpszClassName = kFormClass;
  RegisterClassExW(&form);
}

// A 32-bit icon of the picture, with its alpha (an opaque picture gives a solid icon).
HICON IconOf(const Picture& picture, int size) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = size;
  header.bV5Height = -size;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (color == nullptr) return nullptr;
  auto* pixels = static_cast<std::uint32_t*>(bits);
  // Scaled by whole-pixel repetition (or sampling), as the picture is drawn in whole pixels.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::uint32_t pixel = picture.At(x * picture.width / size, y * picture.height / size);
      if (picture.opaque) pixel |= 0xFF000000u;
      pixels[y * size + x] = pixel;
    }
  }
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

// Closes an open error box of this thread (the program's only dialogs).
BOOL CALLBACK CloseBox(HWND window, LPARAM) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wcscmp(name, L"#32770") == 0) PostMessageW(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

// The application window and every form whose window is made get the program's icon.
void GiveEveryWindowIcons(Application& app) {
  app.Backend().GiveIcons(app.Backend().window);
  for (Form* form : app.Forms()) {
    if (const HWND made = form->Backend().window) app.Backend().GiveIcons(made);
  }
}

}  // namespace

namespace win32 {

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

int ScaleOf(UINT dpi) { return std::max(1, static_cast<int>((dpi + kBaseDpi / 2) / kBaseDpi)); }

UINT SystemDpi() {
  static const UINT dpi = [] {
    HDC screen = GetDC(nullptr);
    const int found = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return found > 0 ? static_cast<UINT>(found) : kBaseDpi;
  }();
  return dpi;
}

UINT WindowDpi(HWND window) {
  // Loaded by name: Windows before 10 has no such call, and the program starts there too.
  using GetDpi = UINT(WINAPI*)(HWND);
  static const auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void (*)(void)>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const UINT dpi = getDpi != nullptr && window != nullptr ? getDpi(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

POINT ToScreenPixels(Point place) {
  const int scale = ScaleOf(SystemDpi());
  return {place.x * scale, place.y * scale};
}

Point FromScreenPixels(POINT pixels) {
  const int scale = ScaleOf(SystemDpi());
  return {DivideDown(pixels.x, scale), DivideDown(pixels.y, scale)};
}

HWND ApplicationWindow() {
  return theApplication != nullptr ? theApplication->Backend().window : nullptr;
}

const wchar_t* FormClass() { return kFormClass; }

void GiveIcons(HWND window) {
  if (theApplication == nullptr || !theApplication->Backend().iconsGiven) return;
  theApplication->Backend().GiveIcons(window);
}

void FirstFramePainted() {
  if (theApplication == nullptr || theApplication->Backend().iconsGiven) return;
  theApplication->Backend().iconsGiven = true;
  theApplication->Backend().MakeIcons();
  GiveEveryWindowIcons(*theApplication);
}

}  // namespace win32

Application::Application(int&, char**) : impl_(std::make_unique<Impl>()) {
  theApplication = this;
  RegisterClasses();
  // A window of no size in the middle of the screen: the program button and its menu, and the
  // owner of every form and error box. It is shown with the first form.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  impl_->window =
      CreateWindowExW(0, kApplicationClass, L"",
                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                      0, 0, nullptr, nullptr, win32::Instance(), nullptr);
  impl_->ReadSeparator();
  TraceStart("toolkit");
}

Application::~Application() {
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
  if (impl_->bigIcon != nullptr) DestroyIcon(impl_->bigIcon);
  if (impl_->smallIcon != nullptr) DestroyIcon(impl_->smallIcon);
  theApplication = nullptr;
}

Application& Application::Instance() { return *theApplication; }

void Application::SetIcon(const Picture& icon) {
  if (icon.IsNull()) return;
  impl_->icon = icon;
  // Before the first frame the picture waits, and the windows get it with the others
  // (win32::FirstFramePainted).
  if (!impl_->iconsGiven) return;
  // Each window is given the new icons before the old ones go.
  const HICON oldBig = impl_->bigIcon;
  const HICON oldSmall = impl_->smallIcon;
  impl_->MakeIcons();
  GiveEveryWindowIcons(*this);
  if (oldBig != nullptr) DestroyIcon(oldBig);
  if (oldSmall != nullptr) DestroyIcon(oldSmall);
}

void Application::Impl::MakeIcons() {
  if (icon.IsNull()) return;
  bigIcon = IconOf(icon, GetSystemMetrics(SM_CXICON));
  smallIcon = IconOf(icon, GetSystemMetrics(SM_CXSMICON));
}

void Application::Impl::GiveIcons(HWND target) const {
  if (bigIcon != nullptr) {
    SendMessageW(target, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  }
  if (smallIcon != nullptr) {
    SendMessageW(target, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  }
}

void Application::ShowError(const std::string& message) {
  const std::string text = ErrorBoxText(message);
  std::wstring title = win32::Wide(title_);
  if (title.size() > 255) title.resize(255);
  if (errorSink_) {
    errorSink_(win32::Utf8(title), text);
    return;
  }
  SetWindowTextW(impl_->window, win32::Wide(title_).c_str());
  // The box belongs to the main form while it shows (the application window before), so that
  // the system keeps it above whatever is clicked; it takes the keyboard as it opens. All
  // forms are disabled while it is open.
  const Form* owner = ModalOwner(nullptr);
  const HWND ownerWindow = owner != nullptr ? owner->Backend().window : impl_->window;
  BeginModal(nullptr);
  rules_.ErrorBoxOpened();
  MessageBoxW(ownerWindow, win32::Wide(text).c_str(), title.c_str(),
              MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
  rules_.ErrorBoxClosed();
  EndModal();
}

int Application::Run() {
  if (rules_.EndedBeforeLoop()) return 0;
  rules_.LoopStarted();
  MSG message{};
  int code = 0;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      code = static_cast<int>(message.wParam);
      break;
    }
    if (got < 0) break;
    Form::Impl::Dispatch(message);
  }
  rules_.LoopEnded();
  return code;
}

void Application::CloseErrorBoxes() { EnumThreadWindows(GetCurrentThreadId(), CloseBox, 0); }

void Application::EndMessageLoop() { PostQuitMessage(0); }

void Application::HideAllForms() {
  for (Form* form : Forms()) form->Hide();
  ShowWindow(impl_->window, SW_HIDE);
}

Rect Application::PrimaryScreen() const {
  const Point size =
      win32::FromScreenPixels({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  return {0, 0, size.x, size.y};
}

// Through the screen's own pixels, each way rounded to the nearest.
Point Application::StoredPlace(Point place) const {
  const POINT pixels = win32::ToScreenPixels(place);
  const auto dpi = static_cast<int>(win32::SystemDpi());
  auto Convert = [dpi](int v) { return MulDiv(v, static_cast<int>(win32::kBaseDpi), dpi); };
  return {Convert(pixels.x), Convert(pixels.y)};
}

Point Application::PlaceFromStored(Point stored) const {
  const auto dpi = static_cast<int>(win32::SystemDpi());
  auto Convert = [dpi](int v) { return MulDiv(v, dpi, static_cast<int>(win32::kBaseDpi)); };
  return win32::FromScreenPixels({Convert(stored.x), Convert(stored.y)});
}

std::string Application::DecimalSeparator() const { return win32::Utf8(impl_->separator); }

std::string Application::ClipboardText() const {
  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(impl_->window)); ++attempt) {
    Sleep(10);
  }
  if (!open) return {};
  std::string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      const size_t limit = GlobalSize(data) / sizeof(wchar_t);
      size_t length = 0;
      while (length < limit && wide[length] != L'\0') ++length;
      text = win32::Utf8(std::wstring_view(wide, length));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void Application::SetClipboardText(const std::string& text) {
  const std::wstring wide = win32::Wide(text);
  bool open = false;
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(impl_->window)); ++attempt) {
    Sleep(10);
  }
  if (!open) return;
  EmptyClipboard();
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(data)) {
      std::memcpy(target, wide.c_str(), bytes);
      GlobalUnlock(data);
      if (SetClipboardData(CF_UNICODETEXT, data) == nullptr) GlobalFree(data);
    } else {
      GlobalFree(data);
    }
  }
  CloseClipboard();
}

// ---- Application::Impl

void Application::Impl::ReadSeparator() {
  wchar_t buffer[8] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
  separator = length > 1 ? std::wstring(buffer, static_cast<size_t>(length - 1)) : std::wstring();
}

// Wine's locale functions keep the answer a process had first, so there the changed setting
// is read where the system keeps the user's regional settings; on Windows GetLocaleInfoEx has
// already answered the same.
void Application::Impl::ReadChangedSeparator() {
  wchar_t buffer[8] = {};
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\International", L"sDecimal", RRF_RT_REG_SZ,
                   nullptr, buffer, &size) == ERROR_SUCCESS) {
    separator = buffer;
  }
}

void Application::Impl::ShowProgramButton() {
  SetWindowTextW(window, win32::Wide(theApplication->Title()).c_str());
  if (IsWindowVisible(window)) return;
  // The button's menu: Restore, Minimize and Close.
  if (HMENU menu = GetSystemMenu(window, FALSE)) {
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
  }
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

void Application::Impl::Minimize() {
  minimized.clear();
  for (Form* form : theApplication->Forms()) {
    if (!form->IsVisible()) continue;
    minimized.push_back(form);
    ShowWindow(form->Backend().window, SW_HIDE);
  }
  ShowWindow(window, SW_MINIMIZE);
}

void Application::Impl::Restore() {
  ShowWindow(window, SW_RESTORE);
  std::vector<Form*> shown = std::move(minimized);
  minimized.clear();
  for (Form* form : shown) {
    ShowWindow(form->Backend().window, SW_SHOWNOACTIVATE);
    form->Backend().SetTopmost(IsWindowEnabled(form->Backend().window) != FALSE);
  }
  Form* main = theApplication->MainForm();
  if (main != nullptr && main->IsVisible() && IsWindowEnabled(main->Backend().window)) {
    SetForegroundWindow(main->Backend().window);
  } else if (!shown.empty()) {
    SetForegroundWindow(shown.back()->Backend().window);
  }
}

LRESULT Application::Impl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  Application& app = *theApplication;
  switch (message) {
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          Minimize();
          return 0;
        case SC_RESTORE:
          Restore();
          return 0;
        case SC_CLOSE:
          app.RequestEnd();
          return 0;
        default:
          break;
      }
      break;
    case WM_CLOSE:
      app.RequestEnd();
      return 0;
    case WM_ACTIVATE:
      // The application window itself takes no input: its activation goes on to the form.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(window)) {
        Form* target = nullptr;
        for (Form* form : app.Forms()) {
          const WindowRules& rules = *form;
          if (rules.IsVisible() && rules.IsEnabled()) target = form;
        }
        if (target != nullptr) SetActiveWindow(target->Backend().window);
        return 0;
      }
      break;
    case WM_SETTINGCHANGE:
      if (lParam != 0 && std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0) {
        const std::wstring before = separator;
        ReadSeparator();
        if (separator == before) ReadChangedSeparator();
        if (app.OnSettingsChanged) app.Guard([&app] { app.OnSettingsChanged(); });
      }
      break;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam != 0 && !ended) {
        // The system ends the process once this returns: close what is open and let the
        // exit-time save write the settings now.
        ended = true;
        app.RequestEnd();
        std::exit(0);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform
