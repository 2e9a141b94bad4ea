// Button on Win32: a BUTTON child control drawn by its form (BS_OWNERDRAW), so that the OK
// kind can show its green tick before the caption in the form's font. Keys do not reach the
// control itself: its form pushes the default button on Enter and the focused one on Space.
//
// Who calls it: the message window, through platform/button.h; form.cpp routes WM_COMMAND
// and WM_DRAWITEM here.

#include "platform/win32/backend.h"

namespace platform {

Button::Button(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Button::~Button() {
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
}

const std::string& Button::Name() const { return impl_->name; }

// In window pixels; the control itself is `scale` times as large.
Rect Button::Bounds() const {
  RECT rect{};
  GetWindowRect(impl_->window, &rect);
  MapWindowPoints(nullptr, impl_->owner->window, reinterpret_cast<POINT*>(&rect), 2);
  const int scale = impl_->owner->scale;
  return {rect.left / scale, rect.top / scale, (rect.right - rect.left) / scale,
          (rect.bottom - rect.top) / scale};
}

void Button::SetBounds(int left, int top, int width, int height) {
  const int scale = impl_->owner->scale;
  SetWindowPos(impl_->window, nullptr, left * scale, top * scale, width * scale, height * scale,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Button::MoveTo(int left, int top) {
  const int scale = impl_->owner->scale;
  SetWindowPos(impl_->window, nullptr, left * scale, top * scale, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Button::SetDefault(bool on) {
  impl_->isDefault = on;
  Form::Impl& form = *impl_->owner;
  if (on) {
    form.defaultButton = this;
  } else if (form.defaultButton == this) {
    form.defaultButton = nullptr;
  }
  InvalidateRect(impl_->window, nullptr, FALSE);
}

void Button::TakeFormFocus() { impl_->owner->focusButton = this; }

void Button::SetFocus() { ::SetFocus(impl_->window); }

bool Button::Focused() const { return GetFocus() == impl_->window; }

void Button::Click() {
  if (!OnClick) return;
  std::function<void()> handler = OnClick;
  Application::Instance().Guard(handler);
}

void Button::Impl::Draw(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  const int scale = owner->scale;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  // The default button's extra dark frame, then the raised (or pushed) face.
  if (isDefault || focused) {
    for (int line = 0; line < scale; ++line) {
      FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&rect, -1, -1);
    }
  }
  DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  RECT content = rect;
  if (pushed) OffsetRect(&content, scale, scale);

  HGDIOBJ oldFont = SelectObject(dc, win32::FontFor(win32::Scaled(owner->font, scale)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  const int tick = kind == Kind::Ok ? 16 * scale : 0;
  const int gap = kind == Kind::Ok ? 4 * scale : 0;
  const int total = tick + gap + extent.cx;
  int x = content.left + (content.right - content.left - total) / 2;
  const int middle = (content.top + content.bottom) / 2;
  if (kind == Kind::Ok) {
    // The stock OK glyph: a green tick.
    HPEN pen = CreatePen(PS_SOLID, 2 * scale, RGB(0x00, 0x99, 0x00));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const POINT points[] = {{x + 2 * scale, middle},
                            {x + 6 * scale, middle + 4 * scale},
                            {x + 14 * scale, middle - 5 * scale}};
    Polyline(dc, points, 3);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    x += tick + gap;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT text{x, content.top, x + extent.cx + 1, content.bottom};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  SelectObject(dc, oldFont);
  if (focused) {
    RECT focus = rect;
    InflateRect(&focus, -4 * scale, -4 * scale);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace platform
