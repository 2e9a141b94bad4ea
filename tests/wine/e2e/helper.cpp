// mirukaru-wine-helper.exe: the Windows side of the end-to-end tests and the start-up
// benchmark, run under Wine in the test's own prefix (wine_harness.py calls it).
//
//   helper display TEXT OUT.ppm [PX] draws TEXT as the calculator's display should show it
//                                    (the display font, its ink ending one column before the
//                                    right edge of the 105 x 18 label,
//                                    black on the display glass's colour) and writes the
//                                    picture; with PX, the font at PX pixels (a text drawn
//                                    smaller to fit), in the middle of the label's height
//   helper display-whole TEXT PX OUT.ppm
//                                    draws TEXT in the display font of PX pixels, black on
//                                    the display glass's colour, whole: a picture of the
//                                    label's 18 rows, as wide as the text with 30 columns of
//                                    glass on either side, the text from x 30 and vertically
//                                    as the display places that size; nothing is clipped
//   helper glyph FAMILY PX TEXT OUT.ppm
//                                    draws TEXT in the regular font FAMILY of PX pixels,
//                                    black on the display glass's colour, whole, with 10
//                                    columns and rows of glass around its box
//   helper text-width FAMILY PX TEXT OUT.txt
//                                    writes the width in pixels of TEXT in the bold font
//                                    FAMILY of PX pixels
//   helper label FAMILY PX TEXT OUT.ppm
//                                    draws TEXT in the bold font FAMILY of PX pixels, lime
//                                    on black at its own size, as the message window shows
//                                    it; fails (3) when the font has no glyph for one of its
//                                    characters (it would draw boxes)
//   helper desktop READY.txt         makes a window on the prefix's desktop (the session's
//                                    first window starts the desktop process), writes
//                                    READY.txt once it could, and then stays, so that the
//                                    desktop stays up for the session's programs; fails (1)
//                                    when no window can be made
//   helper set-decimal SEPARATOR     makes SEPARATOR the user's decimal separator and
//                                    announces the change (WM_SETTINGCHANGE "intl")
//   helper error-box TITLE TEXT      a plain error box: MessageBoxW with the stop icon and OK
//   helper bare WIDTH HEIGHT X Y     a bare topmost WS_POPUP window of that size and place
//                                    that paints itself in the display glass's colour: what
//                                    the benchmark compares the calculator's first frame with
//   helper bare-text WIDTH HEIGHT X Y
//                                    the same, drawing one "0" where the calculator's display
//                                    shows it, in the display's font: the least a window that
//                                    shows a text must do, the system's font set-up included
//   helper system-text menu|status|message TEXT OUT.ppm
//                                    draws TEXT in the system's font of menus, of hints (the
//                                    status font) or of message boxes, black on white at its
//                                    own size; fails (3) when that font has no glyph for one
//                                    of its characters (it would draw boxes)
//
// A plain one-line text in the calculator's own fonts (display, label, text-width) is placed as
// the calculator places it: each character at the start its face designed for it, rounded once,
// not at the whole-pixel advances the system would give it. Texts are taken from the wide
// command line, so Japanese arguments arrive whole.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int WritePpm(const std::wstring& out, const void* bits, int width, int height);
int DrawOwnSize(HDC dc, const std::wstring& text, UINT format, int background, COLORREF color,
                const std::wstring& out, const std::vector<INT>& advances = {});

// The calculator draws a plain one-line text at its characters' designed starts, anything
// else as the system lays it out.
bool PlainLine(const std::wstring& text) {
  return !text.empty() && text.find_first_of(L"\t\r\n&") == std::wstring::npos;
}

HFONT MakeFont(const std::wstring& family, int pixels, bool bold, bool italic) {
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE,
                     SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, family.c_str());
}

// Selects the bold font into dc at the width of its regular face: a bold the system makes up
// widens every character by a pixel, which the calculator takes back.
void SelectBold(HDC dc, const std::wstring& family, int pixels, bool italic) {
  auto Width = [&](bool bold) {
    HGDIOBJ old = SelectObject(dc, MakeFont(family, pixels, bold, italic));
    SIZE extent{};
    GetTextExtentPoint32W(dc, L"0000000000", 10, &extent);
    DeleteObject(SelectObject(dc, old));
    return extent.cx;
  };
  const long wider = Width(true) - Width(false);
  SetTextCharacterExtra(dc, wider >= 10 ? -static_cast<int>(wider / 10) : 0);
  SelectObject(dc, MakeFont(family, pixels, true, italic));
}

// A DIB section of width x height in the display glass's colour, selected into dc, ready for
// black text; its pixels in bits.
HBITMAP GlassPicture(HDC dc, int width, int height, void*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(dc, bitmap);
  RECT rect{0, 0, width, height};
  HBRUSH glass = CreateSolidBrush(RGB(0xD5, 0xDC, 0xBA));
  FillRect(dc, &rect, glass);
  DeleteObject(glass);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  return bitmap;
}

// The advance of each character of `text` in the regular face FAMILY of `pixels` pixels,
// from the face's design widths (the font made at its em square): the starts they give are
// rounded once each, not every advance.
std::vector<INT> DesignedAdvances(const std::wstring& family, int pixels,
                                  const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MakeFont(family, pixels, false, false));
  OUTLINETEXTMETRICW metrics{};
  metrics.otmSize = sizeof metrics;
  GetOutlineTextMetricsW(dc, sizeof metrics, &metrics);
  const long long em = metrics.otmEMSquare != 0 ? metrics.otmEMSquare : 2048;
  DeleteObject(SelectObject(dc, MakeFont(family, static_cast<int>(em), false, false)));
  std::vector<INT> advances;
  long long designed = 0;
  int start = 0;
  for (wchar_t unit : text) {
    INT width = 0;
    GetCharWidth32W(dc, unit, unit, &width);
    designed += width;
    const int next = static_cast<int>((2 * designed * pixels + em) / (2 * em));
    advances.push_back(next - start);
    start = next;
  }
  DeleteObject(SelectObject(dc, old));
  DeleteDC(dc);
  return advances;
}

constexpr int kDisplayWidth = 105, kDisplayHeight = 18;
constexpr DWORD kGlassPixel = 0xD5DCBA;  // the glass's colour as a DIB section holds it

// Draws text whole in the display font from the left of its box at x `glass`, with that many
// columns of glass on either side, in the label's rows: the designed size from their top, a
// smaller one in their middle. Returns the picture's width; its pixels in bits.
int WholeDisplay(HDC dc, const std::wstring& text, int pixels, int glass, void*& bits) {
  constexpr UINT kFlags = DT_LEFT | DT_TOP | DT_EXPANDTABS | DT_NOCLIP;
  // The display's font: bold italic, Japanese character set.
  SelectBold(dc, L"ＭＳ 明朝", pixels, true);
  RECT need{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, kFlags | DT_CALCRECT);
  // Each character at the start the face designed for it, rounded once (the system would round
  // every advance), as the calculator draws a one-line text.
  const std::vector<INT> advances = DesignedAdvances(L"ＭＳ 明朝", pixels, text);
  int textWidth = 0;
  for (INT advance : advances) textWidth += advance;
  const int width = textWidth + 2 * glass;
  GlassPicture(dc, width, kDisplayHeight, bits);
  const int top = pixels != 21 ? (kDisplayHeight - (need.bottom - need.top)) / 2 : 0;
  SetTextCharacterExtra(dc, 0);
  ExtTextOutW(dc, glass, top, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()),
              advances.data());
  GdiFlush();
  return width;
}

// The display's picture: the whole drawing placed so that its last inked column is the one
// before the label's last, and cut to the label.
int Display(const std::wstring& text, const std::wstring& out, int pixels) {
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  const int width = WholeDisplay(dc, text, pixels, kDisplayWidth, bits);
  const auto* whole = static_cast<const DWORD*>(bits);
  const auto inked = [&](int x) {
    for (int y = 0; y < kDisplayHeight; ++y) {
      if ((whole[y * width + x] & 0xFFFFFF) != kGlassPixel) return true;
    }
    return false;
  };
  int last = width - 1;
  while (last > 0 && !inked(last)) --last;
  const int first = last - (kDisplayWidth - 2);
  std::vector<DWORD> label(static_cast<size_t>(kDisplayWidth) * kDisplayHeight);
  for (int y = 0; y < kDisplayHeight; ++y) {
    for (int x = 0; x < kDisplayWidth; ++x) {
      label[static_cast<size_t>(y * kDisplayWidth + x)] = whole[y * width + first + x];
    }
  }
  return WritePpm(out, label.data(), kDisplayWidth, kDisplayHeight);
}

int DisplayWhole(const std::wstring& text, int pixels, const std::wstring& out) {
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  const int width = WholeDisplay(dc, text, pixels, 30, bits);
  return WritePpm(out, bits, width, kDisplayHeight);
}

int Glyph(const std::wstring& family, int pixels, const std::wstring& text,
          const std::wstring& out) {
  constexpr int kGlass = 10;
  constexpr UINT kFlags = DT_LEFT | DT_TOP | DT_EXPANDTABS | DT_NOCLIP;
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, MakeFont(family, pixels, false, false));
  RECT need{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, kFlags | DT_CALCRECT);
  const int width = need.right + 2 * kGlass, height = need.bottom + 2 * kGlass;
  void* bits = nullptr;
  GlassPicture(dc, width, height, bits);
  RECT box{kGlass, kGlass, kGlass + need.right, kGlass + need.bottom};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, kFlags);
  GdiFlush();
  return WritePpm(out, bits, width, height);
}

int WritePpm(const std::wstring& out, const void* bits, int width, int height) {
  FILE* file = _wfopen(out.c_str(), L"wb");
  if (file == nullptr) return 1;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  const auto* pixels = static_cast<const unsigned char*>(bits);
  for (int i = 0; i < width * height; ++i) {
    const unsigned char rgb[3] = {pixels[i * 4 + 2], pixels[i * 4 + 1], pixels[i * 4]};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
  return 0;
}

int Label(const std::wstring& family, int pixels, const std::wstring& text,
          const std::wstring& out) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectBold(dc, family, pixels, false);
  const std::vector<INT> advances =
      PlainLine(text) ? DesignedAdvances(family, pixels, text) : std::vector<INT>();
  return DrawOwnSize(dc, text, DT_EXPANDTABS, BLACK_BRUSH, RGB(0x00, 0xFF, 0x00), out, advances);
}

int HoldDesktop(const std::wstring& ready) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return 1;
  DestroyWindow(window);
  FILE* file = _wfopen(ready.c_str(), L"wb");
  if (file == nullptr) return 1;
  std::fclose(file);
  Sleep(INFINITE);
  return 0;
}

int SetDecimal(const std::wstring& separator) {
  if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator.c_str())) return 1;
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                      SMTO_ABORTIFHUNG, 5000, &result);
  return 0;
}

int TextWidth(const std::wstring& family, int pixels, const std::wstring& text,
              const std::wstring& out) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectBold(dc, family, pixels, false);
  RECT need{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, DT_CALCRECT | DT_EXPANDTABS);
  if (PlainLine(text)) {
    need.left = 0;
    need.right = 0;
    for (INT advance : DesignedAdvances(family, pixels, text)) need.right += advance;
  }
  FILE* file = _wfopen(out.c_str(), L"wb");
  if (file == nullptr) return 1;
  std::fprintf(file, "%ld\n", static_cast<long>(need.right - need.left));
  std::fclose(file);
  return 0;
}

// Whether the bare window draws the display's "0" too.
bool bareText = false;

LRESULT CALLBACK BareProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      HBRUSH glass = CreateSolidBrush(RGB(0xD5, 0xDC, 0xBA));
      FillRect(dc, &paint.rcPaint, glass);
      DeleteObject(glass);
      if (bareText) {
        HFONT font = MakeFont(L"ＭＳ 明朝", 21, true, true);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        RECT display{18, 43, 123, 61};
        DrawTextW(dc, L"0", 1, &display, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        SelectObject(dc, old);
        DeleteObject(font);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int Bare(int width, int height, int x, int y) {
  WNDCLASSW type{};
  type.style = CS_DBLCLKS;
  type.lpfnWndProc = BareProcedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.lpszClassName = L"MirukaruBare";
  RegisterClassW(&type);
  HWND window = CreateWindowExW(0, type.lpszClassName, L"bare", WS_POPUP, x, y, width, height,
                                nullptr, nullptr, type.hInstance, nullptr);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOW);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// The system's menu, status or message font: what menus, hints and message boxes draw with.
HFONT SystemFont(const std::wstring& which) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  if (which == L"menu") return CreateFontIndirectW(&metrics.lfMenuFont);
  if (which == L"status") return CreateFontIndirectW(&metrics.lfStatusFont);
  if (which == L"message") return CreateFontIndirectW(&metrics.lfMessageFont);
  return nullptr;
}

int SystemText(const std::wstring& which, const std::wstring& text, const std::wstring& out) {
  HFONT font = SystemFont(which);
  if (font == nullptr) return 2;
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  return DrawOwnSize(dc, text, DT_SINGLELINE | DT_NOPREFIX, WHITE_BRUSH, RGB(0, 0, 0), out);
}

// Draws TEXT with the font selected into dc, in color on a stock brush's background at its own
// size, and writes the picture; fails (3) when the font has no glyph for one of its characters.
int DrawOwnSize(HDC dc, const std::wstring& text, UINT format, int background, COLORREF color,
                const std::wstring& out, const std::vector<INT>& advances) {
  std::wstring glyphs(text.size(), L'\0');
  GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()),
                   reinterpret_cast<WORD*>(glyphs.data()), GGI_MARK_NONEXISTING_GLYPHS);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L' ' && static_cast<WORD>(glyphs[i]) == 0xFFFF) return 3;
  }
  RECT rect{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
  if (!advances.empty()) {
    rect.right = 0;
    for (INT advance : advances) rect.right += advance;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = rect.right;
  info.bmiHeader.biHeight = -rect.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(dc, bitmap);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(background)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  if (advances.empty()) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  } else {
    SetTextCharacterExtra(dc, 0);
    ExtTextOutW(dc, 0, 0, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()),
                advances.data());
  }
  GdiFlush();
  return WritePpm(out, bits, rect.right, rect.bottom);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::wstring mode = count > 1 ? args[1] : L"";
  if (mode == L"display" && (count == 4 || count == 5)) {
    return Display(args[2], args[3], count == 5 ? _wtoi(args[4]) : 21);
  }
  if (mode == L"display-whole" && count == 5) return DisplayWhole(args[2], _wtoi(args[3]), args[4]);
  if (mode == L"glyph" && count == 6) return Glyph(args[2], _wtoi(args[3]), args[4], args[5]);
  if (mode == L"label" && count == 6) return Label(args[2], _wtoi(args[3]), args[4], args[5]);
  if (mode == L"desktop" && count == 3) return HoldDesktop(args[2]);
  if (mode == L"set-decimal" && count == 3) return SetDecimal(args[2]);
  if (mode == L"text-width" && count == 6) {
    return TextWidth(args[2], _wtoi(args[3]), args[4], args[5]);
  }
  if (mode == L"error-box" && count == 4) {
    MessageBoxW(nullptr, args[3], args[2], MB_OK | MB_ICONSTOP);
    return 0;
  }
  if ((mode == L"bare" || mode == L"bare-text") && count == 6) {
    bareText = mode == L"bare-text";
    return Bare(_wtoi(args[2]), _wtoi(args[3]), _wtoi(args[4]), _wtoi(args[5]));
  }
  if (mode == L"system-text" && count == 5) return SystemText(args[2], args[3], args[4]);
  return 2;
}
