// Texts and fonts of the Win32 backend: the fonts by the names the windows give (CreateFontW, with
// a Japanese stand-in when the system lacks one), and finding where a label text's ink lies and
// drawing it with DrawTextW.
//
// Who calls it: the other files of platform/win32 and, through label.h, the forms.

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/win32/backend.h"

namespace platform::win32 {
namespace {

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool SystemHasFamily(const std::wstring& family) {
  if (family.empty() || family.size() >= LF_FACESIZE) return false;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  family.copy(query.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &query, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Japanese fonts that Windows (and the IPA fonts elsewhere) bring, in order of preference.
constexpr std::array<const wchar_t*, 6> kMinchoStandIns = {
    L"ＭＳ 明朝", L"ＭＳ Ｐ明朝", L"Yu Mincho", L"IPAPMincho", L"IPAMincho", L"Noto Serif CJK JP"};
constexpr std::array<const wchar_t*, 8> kGothicStandIns = {
    L"ＭＳ Ｐゴシック", L"ＭＳ ゴシック", L"MS UI Gothic", L"Meiryo",
    L"Yu Gothic",       L"IPAPGothic",    L"IPAGothic",    L"Noto Sans CJK JP"};

std::wstring FamilyOnThisSystem(const std::wstring& wanted) {
  if (SystemHasFamily(wanted)) return wanted;
  const bool mincho =
      wanted.find(L"明朝") != std::wstring::npos || wanted.find(L"Mincho") != std::wstring::npos;
  auto Try = [](const auto& list) -> std::wstring {
    for (const wchar_t* family : list) {
      if (SystemHasFamily(family)) return family;
    }
    return {};
  };
  std::wstring found = mincho ? Try(kMinchoStandIns) : Try(kGothicStandIns);
  if (found.empty()) found = mincho ? Try(kGothicStandIns) : Try(kMinchoStandIns);
  // Nothing we know: the font mapper picks a font with Japanese characters.
  return found;
}

struct FontKey {
  std::string family;
  int pixelSize;
  bool bold;
  bool italic;
  bool operator<(const FontKey& other) const {
    return std::tie(family, pixelSize, bold, italic) <
           std::tie(other.family, other.pixelSize, other.bold, other.italic);
  }
};

// Measures with the default DC of the screen: labels measure before their window exists.
HDC MeasuringDc() {
  static HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

}  // namespace

std::mutex& FontLock() {
  static std::mutex lock;
  return lock;
}

// The family that stands for each family name asked for.
std::map<std::wstring, std::wstring>& Families() {
  static std::map<std::wstring, std::wstring> families;
  return families;
}

const std::wstring& FamilyFor(const std::wstring& wanted) {
  auto& families = Families();
  auto family = families.find(wanted);
  if (family == families.end()) family = families.emplace(wanted, FamilyOnThisSystem(wanted)).first;
  return family->second;
}

HFONT FontFor(const FontDescription& wanted) {
  static std::map<FontKey, HFONT> fonts;
  const std::lock_guard<std::mutex> hold(FontLock());
  const FontKey key{wanted.family, wanted.pixelSize, wanted.bold, wanted.italic};
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  const std::wstring& family = FamilyFor(Wide(wanted.family));
  // A negative height asks for the character height (the em) in pixels, as the size is given.
  HFONT font = CreateFontW(-wanted.pixelSize, 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL,
                           wanted.italic ? TRUE : FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, family.c_str());
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, font);
  return font;
}

int BoldSpacing(const FontDescription& wanted) {
  if (!wanted.bold) return 0;
  static std::map<FontKey, int> spacing;
  const FontKey key{wanted.family, wanted.pixelSize, wanted.bold, wanted.italic};
  {
    const std::lock_guard<std::mutex> hold(FontLock());
    if (auto it = spacing.find(key); it != spacing.end()) return it->second;
  }
  FontDescription regular = wanted;
  regular.bold = false;
  HDC dc = MeasuringDc();
  auto Advance = [dc](HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, L"0000000000", 10, &extent);
    SelectObject(dc, old);
    return extent.cx;
  };
  const long wider = Advance(FontFor(wanted)) - Advance(FontFor(regular));
  // A whole pixel more per character: the system's made-up bold of a face without one.
  const int extra = wider >= 10 ? -static_cast<int>(wider / 10) : 0;
  const std::lock_guard<std::mutex> hold(FontLock());
  spacing.emplace(key, extra);
  return extra;
}

namespace {

// The face's advances in its own design units: the font made at the size of its em square,
// where the system rounds nothing that matters. One per family.
struct DesignAdvances {
  int em = 0;
  HFONT font = nullptr;
  std::map<wchar_t, int> widths;
};

DesignAdvances* DesignAdvancesOf(const FontDescription& wanted) {
  static std::map<std::string, DesignAdvances> faces;
  if (auto it = faces.find(wanted.family); it != faces.end()) {
    return it->second.font != nullptr ? &it->second : nullptr;
  }
  DesignAdvances& face = faces[wanted.family];
  FontDescription regular = wanted;
  regular.bold = false;
  regular.italic = false;
  HDC dc = MeasuringDc();
  HGDIOBJ old = SelectObject(dc, FontFor(regular));
  OUTLINETEXTMETRICW metrics{};
  metrics.otmSize = sizeof metrics;
  const bool outline = GetOutlineTextMetricsW(dc, sizeof metrics, &metrics) != 0;
  SelectObject(dc, old);
  if (!outline || metrics.otmEMSquare == 0) return nullptr;
  face.em = static_cast<int>(metrics.otmEMSquare);
  regular.pixelSize = face.em;
  face.font = FontFor(regular);
  return face.font != nullptr ? &face : nullptr;
}

}  // namespace

std::vector<int> CharacterStarts(const FontDescription& font, std::wstring_view text) {
  if (text.empty() || text.find_first_of(L"\t\r\n&") != std::wstring_view::npos) return {};
  for (wchar_t unit : text) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return {};
  }
  // Not the font lock: making the face's fonts takes that one.
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  DesignAdvances* face = DesignAdvancesOf(font);
  if (face == nullptr) return {};
  HDC dc = MeasuringDc();
  HGDIOBJ old = SelectObject(dc, face->font);
  std::vector<int> starts{0};
  long long designed = 0;
  for (wchar_t unit : text) {
    auto width = face->widths.find(unit);
    if (width == face->widths.end()) {
      INT advance = 0;
      GetCharWidth32W(dc, unit, unit, &advance);
      width = face->widths.emplace(unit, advance).first;
    }
    designed += width->second;
    // Rounded once, from the unrounded start: half a unit rounds up.
    starts.push_back(static_cast<int>((2 * designed * font.pixelSize + face->em) / (2 * face->em)));
  }
  SelectObject(dc, old);
  return starts;
}

namespace {

// Draws one label text from the top left of `box`: a plain line at its characters' designed
// starts, anything else (tabs, "&", several lines) as the system lays it out.
void DrawLabelText(HDC dc, const FontDescription& font, const std::wstring& text, RECT box,
                   UINT flags) {
  const std::vector<int> starts = CharacterStarts(font, text);
  if (starts.empty()) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, flags);
    return;
  }
  std::vector<INT> advances(text.size());
  for (size_t i = 0; i < text.size(); ++i) advances[i] = starts[i + 1] - starts[i];
  // The advances given are the whole spacing: no extra space goes between the characters.
  const int spacing = SetTextCharacterExtra(dc, 0);
  const UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  ExtTextOutW(dc, box.left, box.top, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()),
              advances.data());
  SetTextAlign(dc, align);
  SetTextCharacterExtra(dc, spacing);
}

}  // namespace

FontDescription Scaled(FontDescription font, int scale) {
  font.pixelSize *= scale;
  return font;
}

void DrawLabel(HDC dc, const Label& label, int scale) {
  const Rect logical = label.Bounds();
  const Rect bounds{logical.left * scale, logical.top * scale, logical.width * scale,
                    logical.height * scale};
  const FontDescription font = Scaled(label.Font(), scale);
  RECT rect{bounds.left, bounds.top, bounds.Right(), bounds.Bottom()};
  if (const auto& background = label.Background()) {
    HBRUSH brush = CreateSolidBrush(RGB(background->red, background->green, background->blue));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
  }
  if (label.Text().empty()) return;
  const std::wstring text = Wide(label.Text());
  // The text is laid out from the top left of its box, as when its extent was found; the
  // label places the box by its ink.
  const TextExtent extent = MeasureTextExtent(font, label.Text());
  RECT box{TextBoxLeft(bounds, label.HAlign(), extent), TextBoxTop(bounds, label.VAlign(), extent),
           0, 0};
  box.right = box.left + extent.box.width;
  box.bottom = box.top + extent.box.height;
  const int spacing = SetTextCharacterExtra(dc, BoldSpacing(font));
  HGDIOBJ old = SelectObject(dc, FontFor(font));
  const Color color = label.TextColor();
  SetTextColor(dc, RGB(color.red, color.green, color.blue));
  SetBkMode(dc, TRANSPARENT);
  const UINT flags = kLabelTextFlags | DT_LEFT;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, bounds.left, bounds.top, bounds.Right(), bounds.Bottom());
  DrawLabelText(dc, font, text, box, flags);
  RestoreDC(dc, saved);
  SelectObject(dc, old);
  SetTextCharacterExtra(dc, spacing);
}

}  // namespace platform::win32

namespace platform {

// Labels here are drawn by the system's text, never from an ink: `ink` is left alone.
TextExtent FindTextExtent(const FontDescription& font, std::string_view text) {
  const std::wstring wide = win32::Wide(text.empty() ? std::string_view(" ") : text);
  HDC dc = win32::MeasuringDc();
  const int spacing = SetTextCharacterExtra(dc, win32::BoldSpacing(font));
  HGDIOBJ oldFont = SelectObject(dc, win32::FontFor(font));
  const UINT flags = win32::kLabelTextFlags | DT_LEFT;
  RECT need{0, 0, 0, 0};
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &need, flags | DT_CALCRECT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  TextExtent extent;
  extent.box = {need.right - need.left, std::max<int>(need.bottom - need.top, metrics.tmHeight)};
  if (const std::vector<int> starts = win32::CharacterStarts(font, wide); !starts.empty()) {
    extent.box.width = starts.back();
  }
  // The system reports no slant for the italic it makes up from an upright face (neither the
  // character widths nor the glyph outlines carry it): the text is drawn as a label draws it,
  // white on black into a picture with an em of room on every side, and the columns any of its
  // pixels touch and the rows above the baseline it covers half a pixel of are its ink.
  const int room = font.pixelSize + 2;
  const int width = extent.box.width + 2 * room;
  const int height = extent.box.height + 2 * room;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture != nullptr) {
    HGDIOBJ oldPicture = SelectObject(dc, picture);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT box{room, room, room + extent.box.width, room + extent.box.height};
    win32::DrawLabelText(dc, font, wide, box, flags);
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    std::vector<bool> inked(static_cast<size_t>(width), false);
    int top = height, bottom = 0;
    for (int y = 0; y < height; ++y) {
      const DWORD* line = pixels + static_cast<ptrdiff_t>(y) * width;
      bool solid = false;
      for (int x = 0; x < width; ++x) {
        if ((line[x] & 0xFFFFFF) != 0) inked[static_cast<size_t>(x)] = true;
        // White on black: the strongest channel is the coverage.
        const DWORD strongest =
            std::max({line[x] & 0xFF, (line[x] >> 8) & 0xFF, (line[x] >> 16) & 0xFF});
        solid |= strongest >= static_cast<DWORD>(kSolidCoverage);
      }
      if (solid) {
        top = std::min(top, y);
        bottom = y + 1;
      }
    }
    const auto first = std::find(inked.begin(), inked.end(), true);
    if (first != inked.end()) {
      const auto last = std::find(inked.rbegin(), inked.rend(), true);
      extent.inkLeft = static_cast<int>(first - inked.begin()) - room;
      extent.inkRight = static_cast<int>(inked.rend() - last) - room;
      // The body of the ink ends at the last line's baseline.
      const int baseline =
          metrics.tmAscent +
          static_cast<int>(std::count(wide.begin(), wide.end(), L'\n')) * metrics.tmHeight;
      extent.inkBottom = std::min(bottom - room, baseline);
      extent.inkTop = std::min(top - room, extent.inkBottom);
    }
    SelectObject(dc, oldPicture);
    DeleteObject(picture);
  }
  SelectObject(dc, oldFont);
  SetTextCharacterExtra(dc, spacing);
  return extent;
}

}  // namespace platform
