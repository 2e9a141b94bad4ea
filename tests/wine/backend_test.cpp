// The Win32 backend's own tests, run under Wine on an X server (tests/wine/e2e/
// test_wine_backend.py runs this program in a session of its own): what the forms' windows do
// that the end-to-end tests cannot see from outside the process.
//
//   - The forms take no input method: their windows have no input context, so keys reach them
//     as virtual keys whatever the input method's mode.
//   - The whole scale a screen's DPI gives, rounded as the Linux build rounds it.
//   - A change of the screen's DPI under a window (WM_DPICHANGED) scales it again in place:
//     its size, its surface, its outline and the points of its mouse messages.

#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/shapes.h"
#include "platform/win32/backend.h"
// After windows.h, which backend.h brings.
#include <imm.h>

namespace {

using platform::Form;

platform::Application& App() {
  static int argc = 1;
  static char name[] = "backend_tests";
  static char* argv[] = {name, nullptr};
  static platform::Application app(argc, argv);
  return app;
}

// Runs the messages that have come, without waiting.
void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

SIZE WindowSize(const Form& form) {
  RECT rect{};
  GetWindowRect(form.Backend().window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

TEST(Win32Forms, TakeNoInputContext) {
  for (const Form::Kind kind : {Form::Kind::Main, Form::Kind::Tool}) {
    Form form(App(), "form", kind);
    form.SetClientSize(150, 235);
    form.Show();
    Pump();
    const HWND window = form.Backend().window;
    ASSERT_NE(window, nullptr);
    HIMC context = ImmGetContext(window);
    EXPECT_EQ(context, nullptr);
    if (context != nullptr) ImmReleaseContext(window, context);
    form.Hide();
  }
}

TEST(Win32Scale, IsTheDpiOver96RoundedHalfUp) {
  const struct {
    UINT dpi;
    int scale;
  } cases[] = {{72, 1},  {96, 1},  {120, 1}, {143, 1}, {144, 2}, {168, 2},
               {192, 2}, {239, 2}, {240, 3}, {288, 3}, {384, 4}};
  for (const auto& c : cases) EXPECT_EQ(platform::win32::ScaleOf(c.dpi), c.scale) << c.dpi;
}

TEST(Win32Scale, DpiChangedScalesTheWindowAgainInPlace) {
  Form form(App(), "form", Form::Kind::Main);
  form.SetClientSize(150, 235);
  int clicks = 0;
  int besideClicks = 0;
  platform::Label& key = form.AddLabel("key");
  key.SetBounds(20, 98, 18, 16);
  key.OnClick = [&clicks](platform::Label&) { ++clicks; };
  platform::Label& beside = form.AddLabel("beside");
  beside.SetBounds(38, 98, 18, 16);
  beside.OnClick = [&besideClicks](platform::Label&) { ++besideClicks; };
  form.SetShape(platform::EllipseShape(0, 0, 150, 235), true);
  form.Show();
  Pump();
  const HWND window = form.Backend().window;
  const int before = form.Backend().scale;
  const SIZE start = WindowSize(form);
  EXPECT_EQ(start.cx, 150 * before);
  EXPECT_EQ(start.cy, 235 * before);

  const int scale = before + 1;
  RECT suggested{40, 30, 40 + 999, 30 + 999};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(96 * scale, 96 * scale),
               reinterpret_cast<LPARAM>(&suggested));
  Pump();
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(WindowSize(form).cx, 150 * scale);
  EXPECT_EQ(WindowSize(form).cy, 235 * scale);
  EXPECT_EQ(form.ClientWidth(), 150);
  EXPECT_EQ(form.PixelRatio(), scale);
  const platform::Picture surface = form.Surface();
  EXPECT_EQ(surface.width, 150 * scale);
  EXPECT_EQ(surface.height, 235 * scale);

  // The outline: the ellipse's window pixels, each `scale` times each way.
  HRGN outline = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(window, outline), ERROR);
  HRGN ellipse = CreateEllipticRgn(0, 0, 150, 235);
  for (const POINT p : {POINT{0, 117}, POINT{2, 2}, POINT{75, 0}, POINT{149, 117}}) {
    for (int dx = 0; dx < scale; ++dx) {
      EXPECT_EQ(PtInRegion(outline, p.x * scale + dx, p.y * scale) != FALSE,
                PtInRegion(ellipse, p.x, p.y) != FALSE)
          << p.x << "," << p.y;
    }
  }
  DeleteObject(outline);
  DeleteObject(ellipse);

  // The last device pixel of the key's scaled place reaches it, the next one the label beside.
  auto Click = [window](int x, int y) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
  };
  Click((20 + 18) * scale - 1, (98 + 16) * scale - 1);
  EXPECT_EQ(clicks, 1);
  Click((20 + 18) * scale, 100 * scale);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(besideClicks, 1);
  form.Hide();
}

}  // namespace
