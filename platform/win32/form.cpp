// Form on Win32: a WS_POPUP window (no border, caption or system menu) of a CS_DBLCLKS class,
// owned by the application window so that it has no program button of its own, made topmost
// once right after it is created.
//
// It paints from a retained surface, a top-down 32-bit DIB section: WM_PAINT re-renders the
// area to be painted (background, face, labels) into the surface and copies it to the window.
// InvertLabel inverts the label's rectangle with PATINVERT and a white brush straight on the
// window's DC, outside any paint, and XORs the surface's pixels alike; the next paint of that
// area removes it, as the system's repaint of a covered key does. Outlines are regions made by
// CreateRectRgn, CreateEllipticRgn or CreateRoundRectRgn and handed to SetWindowRgn (the
// system owns them afterwards). The drag is WM_SYSCOMMAND with 0xF012, the system's own move.
// A shown window keeps its place: the first move the program did not ask for (a window manager
// placing the window, as openbox under Wine pulls one partly off the screen onto it) is undone.
//
// On a screen of more than 96 DPI the window is drawn at a whole scale (win32::ScaleOf, 2 at
// 144 and 192 DPI), as the Linux build draws at a device pixel ratio: the forms and the rules
// see window pixels, the surface, the window, its outline and the buttons are `scale` times as
// large, the face is repeated pixel by pixel and the texts drawn in fonts of the scaled size;
// mouse points are divided back. WM_DPICHANGED (the window moved to a screen of another DPI)
// scales it again where the system suggests. The window takes no input context, so keys reach
// it as virtual keys whatever the input method's mode.
//
// What its mouse, key, timer, activation and close messages do is the window rules' to decide
// (platform/window_rules.h): the messages are turned into their events. Accessibility clients
// reach the labels through WM_GETOBJECT (accessible.cpp).
//
// Who calls it: the forms (TForm1, TForm2), through platform/form.h.

#include <windowsx.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/win32/accessible.h"
#include "platform/win32/backend.h"
// After windows.h, which backend.h brings.
#include <imm.h>

namespace platform {
namespace {

constexpr UINT_PTR kMoveCommand = 0xF012;  // SC_MOVE + 2: a move as if the caption were dragged

COLORREF ColorRef(Color color) { return RGB(color.red, color.green, color.blue); }

// The canvas of one re-render: the surface's DC, clipped to the area being re-rendered, at
// `scale` device pixels a window pixel: a picture is drawn each pixel repeated.
class SurfaceCanvas final : public Canvas {
 public:
  SurfaceCanvas(HDC dc, int scale) : dc_(dc), scale_(scale) {}

  void DrawPicture(Point at, const Picture& picture) override {
    if (picture.IsNull()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int x = at.x * scale_;
    const int y = at.y * scale_;
    const int width = picture.width * scale_;
    const int height = picture.height * scale_;
    if (picture.opaque) {
      // The picture copied (SRCCOPY), as BitBlt from a bitmap of it does; scaled by repeating
      // each pixel (COLORONCOLOR: no blending of neighbours).
      const int mode = SetStretchBltMode(dc_, COLORONCOLOR);
      StretchDIBits(dc_, x, y, width, height, 0, 0, picture.width, picture.height,
                    picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
      SetStretchBltMode(dc_, mode);
      return;
    }
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return;
    auto* target = static_cast<std::uint32_t*>(bits);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const std::uint32_t p = picture.At(column / scale_, row / scale_);
        const std::uint32_t a = p >> 24;
        auto Channel = [&](int shift) { return (((p >> shift) & 0xFF) * a / 255) << shift; };
        target[static_cast<size_t>(row) * static_cast<size_t>(width) +
               static_cast<size_t>(column)] = (a << 24) | Channel(16) | Channel(8) | Channel(0);
      }
    }
    HDC source = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(source, bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc_, x, y, width, height, source, 0, 0, width, height, blend);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
  }

 private:
  HDC dc_;
  int scale_;
};

HRGN RegionOf(const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::Ellipse:
      return CreateEllipticRgn(shape.left, shape.top, shape.right, shape.bottom);
    case Shape::Kind::RoundRect:
      return CreateRoundRectRgn(shape.left, shape.top, shape.right, shape.bottom,
                                shape.ellipseWidth, shape.ellipseHeight);
    case Shape::Kind::Rect:
      break;
  }
  return CreateRectRgn(shape.left, shape.top, shape.right, shape.bottom);
}

unsigned Modifiers() {
  unsigned held = kNoModifier;
  if (GetKeyState(VK_SHIFT) < 0) held |= kShift;
  if (GetKeyState(VK_CONTROL) < 0) held |= kCtrl;
  if (GetKeyState(VK_MENU) < 0) held |= kAlt;
  return held;
}

KeyboardKey KeyOf(WPARAM virtualKey, bool extended, const std::string& text) {
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
    return static_cast<KeyboardKey>(static_cast<int>(KeyboardKey::Pad0) +
                                    static_cast<int>(virtualKey - VK_NUMPAD0));
  }
  switch (virtualKey) {
    case VK_DECIMAL:
      return KeyboardKey::PadDecimal;
    case VK_ADD:
      return KeyboardKey::PadPlus;
    case VK_SUBTRACT:
      return KeyboardKey::PadMinus;
    case VK_MULTIPLY:
      return KeyboardKey::PadMultiply;
    case VK_DIVIDE:
      return KeyboardKey::PadDivide;
    case VK_RETURN:
      return extended ? KeyboardKey::PadEnter : KeyboardKey::Enter;
    case VK_BACK:
      return KeyboardKey::BackSpace;
    case VK_ESCAPE:
      return KeyboardKey::Escape;
    case VK_DELETE:
      return KeyboardKey::Delete;
    case VK_INSERT:
      return KeyboardKey::Insert;
    case VK_SPACE:
      return KeyboardKey::Space;
    case VK_APPS:
      return KeyboardKey::Menu;
    case VK_F4:
      return KeyboardKey::F4;
    default:
      break;
  }
  if (virtualKey >= '0' && virtualKey <= '9' &&
      text == std::string(1, static_cast<char>(virtualKey))) {
    return static_cast<KeyboardKey>(static_cast<int>(KeyboardKey::Digit0) +
                                    static_cast<int>(virtualKey - '0'));
  }
  if (text.size() == 1) {
    switch (text[0]) {
      case '.':
        return KeyboardKey::Point;
      case '+':
        return KeyboardKey::Plus;
      case '-':
        return KeyboardKey::Minus;
      case '*':
        return KeyboardKey::Multiply;
      case '/':
        return KeyboardKey::Divide;
      case '=':
        return KeyboardKey::Equals;
      default:
        break;
    }
  }
  return KeyboardKey::Other;
}

// What the key types: the WM_CHAR that TranslateMessage has queued behind the key, taken from
// the queue. With Ctrl held the character is a control code; the letter itself is reported.
std::string TypedText(HWND window, WPARAM virtualKey, unsigned modifiers) {
  MSG typed{};
  std::wstring text;
  while (PeekMessageW(&typed, window, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    text.push_back(static_cast<wchar_t>(typed.wParam));
    if (!IS_HIGH_SURROGATE(static_cast<wchar_t>(typed.wParam))) break;
  }
  while (PeekMessageW(&typed, window, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
  }
  if ((modifiers & kCtrl) != 0 && virtualKey >= 'A' && virtualKey <= 'Z') {
    return std::string(1, static_cast<char>(virtualKey - 'A' + 'a'));
  }
  if (text.size() == 1 && text[0] < 0x20) return {};
  return win32::Utf8(text);
}

// The key's physical identity: its scan code with the extended-key bit (a key the system
// made up without one is told by its virtual key).
unsigned PhysicalKey(WPARAM virtualKey, LPARAM flags) {
  const auto scan = static_cast<unsigned>((flags >> 16) & 0x1FF);
  return scan != 0 ? scan : 0x10000u | static_cast<unsigned>(virtualKey);
}

}  // namespace

// ---- Form

Form::Form(Application& app, std::string title, Kind kind)
    : app_(app), impl_(std::make_unique<Impl>(*this, app, std::move(title), kind)) {
  // A tool window (the message window) is hidden until its first showing: its window is made
  // then, which is start-up time the calculator's first frame need not wait for.
  if (kind == Kind::Main) impl_->Create();
  app.RegisterForm(this);
}

Form::~Form() {
  if (impl_->inModal) impl_->modalDone = true;
  app_.UnregisterForm(this);
  std::erase(app_.Backend().minimized, this);
}

PopupMenu& Form::AddPopupMenu(std::string name) {
  auto impl = std::make_unique<PopupMenu::Impl>();
  impl->owner = impl_.get();
  impl->name = std::move(name);
  impl->menu = CreatePopupMenu();
  impl_->menus.push_back(std::make_unique<PopupMenu>(std::move(impl)));
  return *impl_->menus.back();
}

Button& Form::AddButton(std::string name, const std::string& caption, Button::Kind kind) {
  auto impl = std::make_unique<Button::Impl>();
  impl->owner = impl_.get();
  impl->name = std::move(name);
  impl->caption = win32::Wide(caption);
  impl->kind = kind;
  impl_->Create();
  impl->window = CreateWindowExW(0, L"BUTTON", impl->caption.c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 75, 25,
                                 impl_->window, nullptr, win32::Instance(), nullptr);
  SendMessageW(impl->window, WM_SETFONT,
               reinterpret_cast<WPARAM>(win32::FontFor(win32::Scaled(impl_->font, impl_->scale))),
               FALSE);
  Button::Impl* raw = impl.get();
  impl_->buttons.push_back(std::make_unique<Button>(std::move(impl)));
  raw->self = impl_->buttons.back().get();
  SetWindowLongPtrW(raw->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(raw->self));
  return *impl_->buttons.back();
}

void Form::SetClientSize(int width, int height) {
  impl_->width = width;
  impl_->height = height;
  // No border: the window is its client area.
  if (impl_->window != nullptr) {
    SetWindowPos(impl_->window, nullptr, 0, 0, width * impl_->scale, height * impl_->scale,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  impl_->EnsureSurface();
}

int Form::ClientWidth() const { return impl_->width; }
int Form::ClientHeight() const { return impl_->height; }

void Form::SetBackgroundColor(Color color) {
  impl_->background = color;
  InvalidateAll();
}

void Form::SetFont(const FontDescription& font) {
  impl_->font = font;
  for (const auto& button : impl_->buttons) {
    SendMessageW(button->Backend().window, WM_SETFONT,
                 reinterpret_cast<WPARAM>(win32::FontFor(win32::Scaled(font, impl_->scale))), TRUE);
  }
}

Point Form::Position() const {
  if (impl_->window == nullptr) return impl_->position;
  RECT rect{};
  GetWindowRect(impl_->window, &rect);
  return win32::FromScreenPixels({rect.left, rect.top});
}

void Form::SetPosition(int left, int top) {
  impl_->position = {left, top};
  const POINT pixels = win32::ToScreenPixels(impl_->position);
  if (impl_->placeToKeep) impl_->placeToKeep = pixels;
  if (impl_->window == nullptr) return;
  SetWindowPos(impl_->window, nullptr, pixels.x, pixels.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Point Form::ClientToScreen(Point point) const {
  if (impl_->window == nullptr) return impl_->position + point;
  POINT p{point.x * impl_->scale, point.y * impl_->scale};
  ::ClientToScreen(impl_->window, &p);
  return win32::FromScreenPixels(p);
}

double Form::PixelRatio() const { return impl_->scale; }

void Form::Show() {
  impl_->Create();
  ShowWindow(impl_->window, SW_SHOW);
  win32::AccessibleFormShown(*impl_);
  // The first frame before the program button: it need not wait for it.
  UpdateWindow(impl_->window);
  app_.Backend().ShowProgramButton();
}

void Form::Hide() {
  WindowHidden();
  if (impl_->inModal) impl_->modalDone = true;
  if (impl_->window != nullptr) ShowWindow(impl_->window, SW_HIDE);
}

void Form::Close() {
  const bool modal = impl_->inModal;
  Hide();
  if (!modal && app_.MainForm() == this) app_.Rules().MainWindowClosed();
}

bool Form::IsVisible() const {
  return impl_->window != nullptr && IsWindowVisible(impl_->window) != FALSE;
}

bool Form::IsActive() const {
  return impl_->window != nullptr && GetActiveWindow() == impl_->window;
}

void Form::Invalidate(const Rect& area) {
  // Before the window exists the first paint renders everything anyway.
  if (area.IsEmpty() || impl_->window == nullptr) return;
  const RECT rect = impl_->ToDevice(area);
  InvalidateRect(impl_->window, &rect, FALSE);
  win32::AccessibleLabelsChanged(*impl_);
}

void Form::InvalidateAll() {
  if (impl_->window != nullptr) InvalidateRect(impl_->window, nullptr, FALSE);
}

void Form::InvertLabel(const Label& label) {
  impl_->EnsureRendered();
  const RECT bounds = impl_->ToDevice(label.Bounds());
  // The surface first, so that a copy of it to the screen shows the same.
  GdiFlush();
  const int left = std::max(0, static_cast<int>(bounds.left));
  const int top = std::max(0, static_cast<int>(bounds.top));
  const int right = std::min(impl_->surfaceWidth, static_cast<int>(bounds.right));
  const int bottom = std::min(impl_->surfaceHeight, static_cast<int>(bounds.bottom));
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* line = impl_->bits + static_cast<size_t>(y) * impl_->surfaceWidth;
    for (int x = left; x < right; ++x) line[x] ^= 0x00FFFFFFu;
  }
  // Then the screen: the window's DC with a solid white brush, each pixel's colour negated.
  if (impl_->window == nullptr) return;
  HDC dc = GetDC(impl_->window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  BitBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
         nullptr, 0, 0, PATINVERT);
  SelectObject(dc, old);
  ReleaseDC(impl_->window, dc);
}

void Form::SetShape(const Shape& shape, bool redraw) {
  impl_->Create();
  impl_->shape = shape;
  // The system owns the region from here on.
  SetWindowRgn(impl_->window, impl_->DeviceRegion(shape), redraw ? TRUE : FALSE);
  if (redraw) InvalidateRect(impl_->window, nullptr, FALSE);
}

void Form::StartWindowDrag(Point travel) {
  if (impl_->window == nullptr) return;
  // The system's move follows the pointer from where it is now. The user moves the window: it
  // goes where it is moved.
  impl_->placeToKeep.reset();
  RECT place{};
  GetWindowRect(impl_->window, &place);
  SetWindowPos(impl_->window, nullptr, place.left + travel.x * impl_->scale,
               place.top + travel.y * impl_->scale, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ReleaseCapture();
  SendMessageW(impl_->window, WM_SYSCOMMAND, kMoveCommand, 0);
}

void Form::RunModal(Form* owner) {
  impl_->Create();
  impl_->inModal = true;
  impl_->modalDone = false;
  // Owned by `owner`, so that the system keeps it above whatever is clicked.
  SetWindowLongPtrW(impl_->window, GWLP_HWNDPARENT,
                    reinterpret_cast<LONG_PTR>(owner != nullptr ? owner->Backend().window
                                                                : win32::ApplicationWindow()));
  Show();
  SetForegroundWindow(impl_->window);
  if (impl_->focusButton != nullptr) SetFocus(impl_->focusButton->Backend().window);
  MSG message{};
  while (!impl_->modalDone) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // The end of the program was asked for: the outer loop sees it too.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got < 0) break;
    Impl::Dispatch(message);
  }
  impl_->inModal = false;
  impl_->modalDone = false;
  ShowWindow(impl_->window, SW_HIDE);
}

bool Form::InModalLoop() const { return impl_->inModal; }

// ---- what the window rules ask

bool Form::IsEnabled() const {
  return impl_->window == nullptr || IsWindowEnabled(impl_->window) != FALSE;
}
void Form::SetEnabled(bool on) {
  if (impl_->window != nullptr) EnableWindow(impl_->window, on ? TRUE : FALSE);
}
void Form::SetTopmost(bool on) { impl_->SetTopmost(on); }
void Form::Activate() { SetActiveWindow(impl_->window); }
bool Form::InsideOutline(Point point) const {
  if (point.x < 0 || point.y < 0 || point.x >= impl_->width || point.y >= impl_->height) {
    return false;
  }
  if (!impl_->shape) return true;
  HRGN region = RegionOf(*impl_->shape);
  const bool inside = PtInRegion(region, point.x, point.y) != FALSE;
  DeleteObject(region);
  return inside;
}
void Form::SetMouseCapture(bool on) {
  if (on) {
    SetCapture(impl_->window);
  } else if (GetCapture() == impl_->window) {
    ReleaseCapture();
  }
}
void Form::StartHintTimer(int milliseconds) {
  SetTimer(impl_->window, win32::HintTip::kHintTimer, static_cast<UINT>(milliseconds), nullptr);
}
void Form::StopHintTimer() { KillTimer(impl_->window, win32::HintTip::kHintTimer); }
void Form::ShowHintText(const std::string& text) { impl_->hints->Show(text); }
void Form::HideHintText() { impl_->hints->Hide(); }
bool Form::ApplicationActive() const { return win32::ApplicationActive(); }

Picture Form::Surface() const {
  impl_->EnsureRendered();
  GdiFlush();
  Picture picture;
  picture.width = impl_->surfaceWidth;
  picture.height = impl_->surfaceHeight;
  picture.pixels.assign(impl_->bits,
                        impl_->bits + static_cast<size_t>(picture.width) * picture.height);
  for (auto& pixel : picture.pixels) pixel |= 0xFF000000u;
  return picture;
}

// ---- Form::Impl

Form::Impl::Impl(Form& owner, Application& application, std::string caption, Kind formKind)
    : form(owner), app(application), kind(formKind), title(win32::Wide(caption)) {}

Form::Impl::~Impl() {
  win32::EndAccessible(*this);
  buttons.clear();
  menus.clear();
  hints.reset();
  if (window != nullptr) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  if (surfaceDc != nullptr) {
    SelectObject(surfaceDc, oldSurface);
    DeleteDC(surfaceDc);
  }
  if (surface != nullptr) DeleteObject(surface);
}

void Form::Impl::Create() {
  if (window != nullptr) return;
  // Made at the system's scale; a window on a screen of another DPI takes that one's.
  scale = win32::ScaleOf(win32::SystemDpi());
  const POINT place = win32::ToScreenPixels(position);
  window = CreateWindowExW(0, win32::FormClass(), title.c_str(), WS_POPUP | WS_CLIPCHILDREN,
                           place.x, place.y, width * scale, height * scale,
                           win32::ApplicationWindow(), nullptr, win32::Instance(), this);
  if (const int own = win32::ScaleOf(win32::WindowDpi(window)); own != scale) {
    scale = own;
    ApplyScale();
  }
  // No input method: keys reach the window as the keys they are, whatever the input method's
  // mode (a Japanese one, usually on, would otherwise take the digits into its composition).
  ImmAssociateContextEx(window, nullptr, 0);
  win32::StartAccessible(*this);
  hints = std::make_unique<win32::HintTip>(window);
  win32::GiveIcons(window);
  // Topmost once, right after creation, without moving, sizing or activating.
  topmost = true;
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

RECT Form::Impl::ToDevice(const Rect& area) const {
  return {area.left * scale, area.top * scale, area.Right() * scale, area.Bottom() * scale};
}

Point Form::Impl::FromDevice(POINT point) const {
  return {win32::DivideDown(point.x, scale), win32::DivideDown(point.y, scale)};
}

HRGN Form::Impl::DeviceRegion(const Shape& shape) const {
  HRGN region = RegionOf(shape);
  if (scale == 1 || region == nullptr) return region;
  // The window-pixel region's rectangles, each `scale` times as large.
  const DWORD size = GetRegionData(region, 0, nullptr);
  std::vector<std::byte> data(size);
  auto* header = reinterpret_cast<RGNDATA*>(data.data());
  if (size == 0 || GetRegionData(region, size, header) != size) return region;
  auto* rects = reinterpret_cast<RECT*>(header->Buffer);
  for (DWORD i = 0; i < header->rdh.nCount; ++i) {
    rects[i] = {rects[i].left * scale, rects[i].top * scale, rects[i].right * scale,
                rects[i].bottom * scale};
  }
  RECT& bound = header->rdh.rcBound;
  bound = {bound.left * scale, bound.top * scale, bound.right * scale, bound.bottom * scale};
  HRGN scaled = ExtCreateRegion(nullptr, size, header);
  if (scaled == nullptr) return region;
  DeleteObject(region);
  return scaled;
}

void Form::Impl::ApplyScale() {
  SetWindowPos(window, nullptr, 0, 0, width * scale, height * scale,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (shape) SetWindowRgn(window, DeviceRegion(*shape), TRUE);
  HFONT font = win32::FontFor(win32::Scaled(this->font, scale));
  for (const auto& button : buttons) {
    SendMessageW(button->Backend().window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  EnsureSurface();
}

void Form::Impl::DpiChanged(UINT dpi, const RECT& suggested) {
  const int fresh = win32::ScaleOf(dpi);
  // The suggested place; the size is the face's at the new whole scale, not the suggested
  // one (the old size times the DPIs' ratio).
  SetWindowPos(window, nullptr, suggested.left, suggested.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (fresh == scale) return;
  std::vector<Rect> buttonBounds;
  for (const auto& button : buttons) buttonBounds.push_back(button->Bounds());
  scale = fresh;
  ApplyScale();
  for (size_t i = 0; i < buttons.size(); ++i) {
    const Rect& b = buttonBounds[i];
    buttons[i]->SetBounds(b.left, b.top, b.width, b.height);
  }
  InvalidateRect(window, nullptr, FALSE);
}

void Form::Impl::EnsureSurface() {
  const int w = std::max(1, width * scale);
  const int h = std::max(1, height * scale);
  if (surface != nullptr && surfaceWidth == w && surfaceHeight == h) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP fresh = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (fresh == nullptr) return;
  if (surfaceDc == nullptr) {
    surfaceDc = CreateCompatibleDC(nullptr);
    oldSurface = SelectObject(surfaceDc, fresh);
  } else {
    SelectObject(surfaceDc, fresh);
  }
  if (surface != nullptr) DeleteObject(surface);
  surface = fresh;
  bits = static_cast<std::uint32_t*>(pixels);
  surfaceWidth = w;
  surfaceHeight = h;
  rendered = false;
}

void Form::Impl::EnsureRendered() {
  EnsureSurface();
  if (rendered) return;
  HRGN all = CreateRectRgn(0, 0, surfaceWidth, surfaceHeight);
  Render(all);
  DeleteObject(all);
  rendered = true;
}

void Form::Impl::Render(HRGN region) {
  SelectClipRgn(surfaceDc, region);
  RECT all{0, 0, surfaceWidth, surfaceHeight};
  HBRUSH brush =
      background ? CreateSolidBrush(ColorRef(*background)) : GetSysColorBrush(COLOR_BTNFACE);
  FillRect(surfaceDc, &all, brush);
  if (background) DeleteObject(brush);
  SurfaceCanvas canvas(surfaceDc, scale);
  app.Guard([&] { form.PaintFace(canvas); });
  for (const auto& label : form.Labels()) {
    if (!label->Visible()) continue;
    const RECT rect = ToDevice(label->Bounds());
    if (label->Bounds().IsEmpty() || !RectInRegion(region, &rect)) continue;
    win32::DrawLabel(surfaceDc, *label, scale);
  }
  SelectClipRgn(surfaceDc, nullptr);
  GdiFlush();
}

void Form::Impl::SetTopmost(bool on) {
  if (!topmost) return;
  SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::Impl::Move(POINT pixel, WPARAM buttons) {
  if (!tracking) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    tracking = TrackMouseEvent(&track) != FALSE;
  }
  unsigned held = kNoButtonHeld;
  if ((buttons & MK_LBUTTON) != 0) held |= kLeftHeld;
  if ((buttons & MK_RBUTTON) != 0) held |= kRightHeld;
  if ((buttons & MK_MBUTTON) != 0) held |= kMiddleHeld;
  form.MouseMove(FromDevice(pixel), held);
}

bool Form::Impl::KeyMessage(UINT message, WPARAM virtualKey, LPARAM flags) {
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  KeyEvent event;
  event.modifiers = Modifiers();
  event.autoRepeat = down && (flags & (1 << 30)) != 0;
  event.physical = PhysicalKey(virtualKey, flags);
  if (down) event.text = TypedText(window, virtualKey, event.modifiers);
  event.key = KeyOf(virtualKey, (flags & (1 << 24)) != 0, event.text);
  if (!down) {
    form.KeyUp(event);
    return message == WM_KEYUP;
  }
  if (!form.KeyDown(event)) PushButtonByKey(event);
  // Alt+F4 and the menu key are the form's own, not the system menu's.
  const bool own = (event.key == KeyboardKey::F4 && event.Only(kAlt)) ||
                   (event.key == KeyboardKey::Menu && event.Only(kNoModifier));
  return own || message == WM_KEYDOWN;
}

void Form::Impl::PushButtonByKey(const KeyEvent& event) {
  if (event.autoRepeat || !event.Only(kNoModifier)) return;
  Button* target = nullptr;
  if (event.key == KeyboardKey::Enter || event.key == KeyboardKey::PadEnter) target = defaultButton;
  if (event.key == KeyboardKey::Space) {
    for (const auto& button : buttons) {
      if (button->Focused()) target = button.get();
    }
  }
  if (target != nullptr) target->Click();
}

void Form::Impl::Dispatch(MSG& message) {
  if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && message.hwnd != nullptr) {
    // A form's buttons take no keys themselves: the form decides what a key does.
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root != nullptr && root != message.hwnd) {
      wchar_t name[32] = {};
      GetClassNameW(root, name, 32);
      if (std::wcscmp(name, win32::FormClass()) == 0) message.hwnd = root;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

LRESULT CALLBACK Form::Impl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Impl*>(create->lpCreateParams)->window = window;
  }
  auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (impl != nullptr) {
    try {
      return impl->Handle(message, wParam, lParam);
    } catch (...) {
      // Nothing may cross the system's code; the handlers have their own guard.
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Form::Impl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Mouse messages' points, in window pixels.
  const POINT pixel{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const Point point = FromDevice(pixel);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      EnsureSurface();
      HRGN update = CreateRectRgn(0, 0, 0, 0);
      if (rendered) {
        GetUpdateRgn(window, update, FALSE);
      } else {
        // The first paint renders the whole surface.
        SetRectRgn(update, 0, 0, surfaceWidth, surfaceHeight);
        rendered = true;
      }
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      Render(update);
      DeleteObject(update);
      const RECT& r = paint.rcPaint;
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, surfaceDc, r.left, r.top,
             SRCCOPY);
      EndPaint(window, &paint);
      win32::FirstFramePainted();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      form.MousePress(MouseButton::Left, point, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      form.MousePress(MouseButton::Right, point, message == WM_RBUTTONDBLCLK);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      form.MousePress(MouseButton::Middle, point, message == WM_MBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP:
      form.MouseRelease(MouseButton::Left, point);
      return 0;
    case WM_RBUTTONUP:
      form.MouseRelease(MouseButton::Right, point);
      return 0;
    case WM_MBUTTONUP:
      form.MouseRelease(MouseButton::Middle, point);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture while a key is held.
      if (reinterpret_cast<HWND>(lParam) != window) form.MouseCaptureLost();
      return 0;
    case WM_MOUSEMOVE:
      Move(pixel, wParam);
      return 0;
    case WM_MOUSELEAVE:
      tracking = false;
      form.MouseLeave();
      return 0;
    case WM_TIMER:
      if (wParam != win32::HintTip::kHintTimer) break;
      KillTimer(window, wParam);
      form.HintTimerFired();
      return 0;
    case WM_CONTEXTMENU:
      // The menu opens on the right release and on the menu key, both handled above.
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (KeyMessage(message, wParam, lParam)) return 0;
      break;
    case WM_CHAR:
      return 0;
    case WM_ACTIVATE:
      form.ActivationChanged(LOWORD(wParam) != WA_INACTIVE);
      if (LOWORD(wParam) != WA_INACTIVE && focusButton != nullptr) {
        SetFocus(focusButton->Backend().window);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (focusButton != nullptr) {
        SetFocus(focusButton->Backend().window);
        return 0;
      }
      break;
    case WM_SHOWWINDOW:
      // A window manager may move a window it is given (openbox, under Wine, pulls one that
      // lies partly off the screen fully onto it): the window keeps the place it had.
      if (wParam != FALSE) {
        RECT rect{};
        GetWindowRect(window, &rect);
        placeToKeep = POINT{rect.left, rect.top};
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      const auto* change = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (placeToKeep && (change->flags & SWP_NOMOVE) == 0 &&
          (change->x != placeToKeep->x || change->y != placeToKeep->y)) {
        // Wine drops a move asked for while it passes on the window manager's own: the move
        // back waits for a posted message.
        PostMessageW(window, win32::kKeepPlaceMessage, static_cast<WPARAM>(placeToKeep->x),
                     static_cast<LPARAM>(placeToKeep->y));
        placeToKeep.reset();
      }
      break;
    }
    case win32::kKeepPlaceMessage:
      SetWindowPos(window, nullptr, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case WM_DISPLAYCHANGE:
      placeToKeep.reset();
      break;
    case WM_DPICHANGED:
      placeToKeep.reset();
      DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      app.Guard([this] { app.Rules().CloseRequested(form); });
      return 0;
    case WM_SYSCOMMAND:
      // The user moves the window: it goes where it is moved.
      if ((wParam & 0xFFF0) == SC_MOVE) placeToKeep.reset();
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        app.Guard([this] { app.Rules().CloseRequested(form); });
        return 0;
      }
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
        if (auto* button = reinterpret_cast<Button*>(
                GetWindowLongPtrW(reinterpret_cast<HWND>(lParam), GWLP_USERDATA))) {
          button->Click();
          return 0;
        }
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (auto* button =
              reinterpret_cast<Button*>(GetWindowLongPtrW(item->hwndItem, GWLP_USERDATA))) {
        button->Backend().Draw(*item);
        return TRUE;
      }
      break;
    }
    case WM_GETOBJECT: {
      LRESULT result = 0;
      if (win32::AnswerGetObject(*this, wParam, lParam, result)) return result;
      break;
    }
    case win32::kAccessiblePressMessage:
      win32::PressAccessibleLabel(*this, wParam);
      return 0;
    case win32::kAccessibleCheckMessage:
      win32::AnnounceAccessibleLabels(*this);
      return 0;
    case win32::kMenuChoiceMessage:
      for (const auto& menu : menus) {
        if (MenuItem* item = menu->Backend().Find(static_cast<UINT>(wParam))) {
          item->Choose();
          return 0;
        }
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform
