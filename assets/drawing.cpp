#include "assets/drawing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "assets/pixel_font.h"

namespace assets {
namespace {

constexpr int kFaceWidth = 150;
constexpr int kFaceHeight = 235;

struct Rgb {
  int R, G, B;
};

constexpr Rgb Hex(std::uint32_t rgb) {
  return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
          static_cast<int>(rgb & 0xFF)};
}
constexpr Rgb Grey(int v) { return {v, v, v}; }

// a + (b - a) * num / den, rounded to nearest; den > 0, 0 <= num <= den.
constexpr int Mix(int a, int b, int num, int den) {
  const int scaled = (b - a) * num * 2;
  return a + (scaled >= 0 ? (scaled + den) / (2 * den) : -((-scaled + den) / (2 * den)));
}
constexpr Rgb Mix(Rgb a, Rgb b, int num, int den) {
  return {Mix(a.R, b.R, num, den), Mix(a.G, b.G, num, den), Mix(a.B, b.B, num, den)};
}

// Our own generator (xorshift32), so the plate is the same on every machine and every run.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in lo..hi inclusive.
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1));
  }

 private:
  std::uint32_t state_;
};

class Canvas {
 public:
  explicit Canvas(QImage& image) : image_(image) {}
  void Put(int x, int y, Rgb c) {
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = qRgb(c.R, c.G, c.B);
  }
  // The outline of the rectangle x0..x1, y0..y1 (inclusive), 1 px.
  void Frame(int x0, int y0, int x1, int y1, Rgb c) {
    for (int x = x0; x <= x1; ++x) {
      Put(x, y0, c);
      Put(x, y1, c);
    }
    for (int y = y0; y <= y1; ++y) {
      Put(x0, y, c);
      Put(x1, y, c);
    }
  }
  void Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Put(x, y, c);
  }
  // Darkens a plate pixel, keeping it within the plate's range.
  void Shade(int x, int y, int levels) {
    const int v = qRed(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
    Put(x, y, Grey(std::max(v - levels, 0xB6)));
  }

 private:
  QImage& image_;
};

// Brushed aluminium: fine streaks along lines rising to the right (x + y constant), each
// fading in and out along its length, over a light fall-off from the top left.
void DrawPlate(Canvas& canvas) {
  constexpr int kSub = 16;  // brightness in sixteenths of a level
  constexpr int kLines = kFaceWidth + kFaceHeight - 1;
  constexpr int kKnotStep = 12;  // px between the fade knots along a streak
  constexpr int kKnots = (kFaceWidth + kFaceHeight) / kKnotStep + 2;
  Generator rng(0x4D4B5231u);

  std::vector<int> strength(kLines);
  std::vector<std::array<int, kKnots>> fade(kLines);
  for (int d = 0; d < kLines; ++d) {
    // One draw per statement: the order of operands is not fixed by the language.
    strength[d] = rng.Between(-22, 22);
    strength[d] += rng.Between(-22, 22);
    if (rng.Between(0, 13) == 0) {
      const bool darker = rng.Between(0, 1) == 0;
      const int scratch = rng.Between(70, 110);
      strength[d] = darker ? -scratch : scratch;  // a rare deeper scratch
    }
    for (int& k : fade[d]) k = rng.Between(0, 16);
  }
  for (int y = 0; y < kFaceHeight; ++y) {
    for (int x = 0; x < kFaceWidth; ++x) {
      const int d = x + y;
      const int t = x - y + kFaceHeight;  // position along the streak, >= 0
      const int knot = t / kKnotStep;
      const int f = Mix(fade[d][knot], fade[d][knot + 1], t % kKnotStep, kKnotStep);
      const int streak = strength[d] * f / 16;
      const int falloff = ((kFaceWidth + kFaceHeight) / 2 - d) * 2 * kSub / 190;
      const int grain = rng.Between(-7, 7);
      const int level = (205 * kSub + falloff + streak + grain + kSub / 2) / kSub;
      canvas.Put(x, y, Grey(std::clamp(level, 0xB6, 0xDA)));
    }
  }
}

// The 1-px outline and the bevel inside it, lit from the top left, mitred at the corners.
void DrawRim(Canvas& canvas) {
  constexpr int kTop = 5, kLeft = 4, kRight = 4, kBottom = 5;
  constexpr int x0 = 1, y0 = 1, x1 = kFaceWidth - 2, y1 = kFaceHeight - 2;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const int depth[4] = {y - y0, x - x0, x1 - x, y1 - y};  // top, left, right, bottom
      const int width[4] = {kTop, kLeft, kRight, kBottom};
      int side = -1;
      for (int s = 0; s < 4; ++s) {
        if (depth[s] >= width[s]) continue;
        // Mitre: the side whose band is relatively shallower at this pixel wins.
        if (side < 0 || (2 * depth[s] + 1) * width[side] < (2 * depth[side] + 1) * width[s])
          side = s;
      }
      switch (side) {
        case 0:
          canvas.Put(x, y, Mix(Grey(0xF1), Grey(0xE9), depth[0], kTop - 1));
          break;
        case 1:
          canvas.Put(x, y, Mix(Grey(0xE7), Grey(0xE2), depth[1], kLeft - 1));
          break;
        case 2:
          canvas.Put(x, y, Mix(Grey(0xC0), Grey(0x8A), y - y0, y1 - y0));
          break;
        case 3:
          canvas.Put(x, y, Mix(Grey(0x71), Grey(0xA6), depth[3], kBottom - 1));
          break;
        default:
          break;
      }
    }
  }
  const Rgb lit = Hex(0x7B7B7B), shade = Hex(0x252525);
  for (int x = 0; x < kFaceWidth; ++x) {
    canvas.Put(x, 0, x == kFaceWidth - 1 ? shade : lit);
    canvas.Put(x, kFaceHeight - 1, shade);
  }
  for (int y = 0; y < kFaceHeight; ++y) {
    canvas.Put(0, y, y == kFaceHeight - 1 ? shade : lit);
    canvas.Put(kFaceWidth - 1, y, shade);
  }
}

// A line cut into the plate: the dark outline at x0..x1, y0..y1, the light one 1 px below
// and right of it.
void DrawEtchedFrame(Canvas& canvas, int x0, int y0, int x1, int y1) {
  canvas.Frame(x0 + 1, y0 + 1, x1 + 1, y1 + 1, Hex(0xEEEEEE));
  canvas.Frame(x0, y0, x1, y1, Hex(0x737373));
}

// Whether a pixel of a rectangle's border band of the given width belongs to the top-left
// part; at the two corners where top-left meets bottom-right, the bottom-right part wins ties.
bool InTopLeftBand(int x, int y, int w, int h, int band) {
  const int topLeft = std::min(x, y);
  const int bottomRight = std::min(w - 1 - x, h - 1 - y);
  return topLeft < band && topLeft < bottomRight;
}

void DrawDisplay(Canvas& canvas) {
  DrawEtchedFrame(canvas, 9, 33, 140, 70);
  // The sunken bezel, 2 px, around the glass.
  constexpr int bx = 13, by = 37, bw = 137 - 13 + 1, bh = 67 - 37 + 1;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x)
      if (std::min({x, y, bw - 1 - x, bh - 1 - y}) < 2)
        canvas.Put(bx + x, by + y, InTopLeftBand(x, y, bw, bh, 2) ? Hex(0x626262) : Hex(0x8C8C8C));
  // The glass, with its inner shadow along the top and left.
  canvas.Fill(15, 39, 135, 65, Hex(0xD5DCBA));
  canvas.Fill(15, 39, 135, 40, Hex(0xABB290));
  canvas.Fill(15, 39, 16, 65, Hex(0xABB290));
  canvas.Fill(17, 41, 135, 41, Hex(0xBBC2A0));
  canvas.Fill(17, 41, 17, 65, Hex(0xBBC2A0));
}

void DrawWordMark(Canvas& canvas) {
  int x = 20;
  for (char32_t c : kWordMark) {
    const Glyph* glyph = WordMarkGlyph(c);
    for (int gy = 0; gy < glyph->Height(); ++gy)
      for (int gx = 0; gx < glyph->Width(); ++gx)
        if (glyph->Ink(gx, gy)) canvas.Put(x + gx, 16 + gy, Hex(0x424242));
    x += glyph->Width() + 1;
  }
}

struct KeyColours {
  Rgb BodyFrom, BodyTo;  // upper left, lower right
};
constexpr KeyColours kDarkKey{Hex(0x3C3C3C), Hex(0x7B7B7B)};
constexpr KeyColours kOrangeKey{Hex(0xAB3B02), Hex(0xD59C07)};
constexpr KeyColours kRedKey{Hex(0x931616), Hex(0xC84D4D)};

constexpr int kKeyWidth = 20;
constexpr int kKeyHeight = 17;
constexpr int kKeyColumns[5] = {19, 42, 65, 88, 111};
constexpr int kKeyRows[5] = {98, 119, 140, 161, 182};

// Printed on the keys, row by row. U+2715 is the exit cross, U+232B the back arrow.
constexpr std::u32string_view kLegends[5][5] = {
    {U"\u2715", U"?", U"\u232B", U"C", U"CE"}, {U"MC", U"1", U"2", U"3", U"\u00F7"},
    {U"MR", U"4", U"5", U"6", U"*"},           {U"MS", U"7", U"8", U"9", U"\u2212"},
    {U"M+", U"0", U".", U"+/-", U"+"},
};

// The legend's glyphs side by side, 1 px apart, top-aligned; its ink box is centred on the key.
void DrawLegend(Canvas& canvas, int keyX, int keyY, std::u32string_view legend) {
  std::vector<const Glyph*> glyphs;
  int width = -1, height = 0;
  for (char32_t c : legend) {
    glyphs.push_back(LegendGlyph(c));
    width += glyphs.back()->Width() + 1;
    height = std::max(height, glyphs.back()->Height());
  }
  int left = keyX + (kKeyWidth - width) / 2;
  const int top = keyY + (kKeyHeight - height) / 2;
  for (const Glyph* glyph : glyphs) {
    for (int gy = 0; gy < glyph->Height(); ++gy)
      for (int gx = 0; gx < glyph->Width(); ++gx)
        if (glyph->Ink(gx, gy)) canvas.Put(left + gx, top + gy, Hex(0xECECEC));
    left += glyph->Width() + 1;
  }
}

void DrawKey(Canvas& canvas, int keyX, int keyY, const KeyColours& colours) {
  constexpr int kEdge = 2;
  constexpr int kBodySpan = (kKeyWidth - 2 * kEdge - 1) + (kKeyHeight - 2 * kEdge - 1);
  for (int y = 0; y < kKeyHeight; ++y) {
    for (int x = 0; x < kKeyWidth; ++x) {
      Rgb c;
      const int bottomRight = std::min(kKeyWidth - 1 - x, kKeyHeight - 1 - y);
      if (InTopLeftBand(x, y, kKeyWidth, kKeyHeight, kEdge))
        c = Hex(0x696969);
      else if (bottomRight < kEdge)
        c = bottomRight == 0 ? Hex(0x2A2A2A) : Hex(0x333333);
      else
        c = Mix(colours.BodyFrom, colours.BodyTo, (x - kEdge) + (y - kEdge), kBodySpan);
      canvas.Put(keyX + x, keyY + y, c);
    }
  }
}

void DrawKeypad(Canvas& canvas) {
  DrawEtchedFrame(canvas, 13, 88, 136, 214);
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 5; ++col) {
      const KeyColours& colours = row == 0 && col == 3   ? kOrangeKey
                                  : row == 0 && col == 4 ? kRedKey
                                                         : kDarkKey;
      const int x = kKeyColumns[col], y = kKeyRows[row];
      // The key's soft shadow on the plate, 1 px to the right and below.
      for (int i = 1; i <= kKeyHeight; ++i) canvas.Shade(x + kKeyWidth, y + i, 14);
      for (int i = 1; i < kKeyWidth; ++i) canvas.Shade(x + i, y + kKeyHeight, 14);
      DrawKey(canvas, x, y, colours);
      DrawLegend(canvas, x, y, kLegends[row][col]);
    }
  }
}

// The sixteen standard colours, in their usual order.
enum IconColour : uchar {
  kBlack,
  kMaroon,
  kGreen,
  kOlive,
  kNavy,
  kPurple,
  kTeal,
  kSilver,
  kGrey,
  kRed,
  kLime,
  kYellow,
  kBlue,
  kFuchsia,
  kAqua,
  kWhite,
};
constexpr QRgb kStandardColours[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

class IconCanvas {
 public:
  explicit IconCanvas(QImage& image) : image_(image) {}
  void Put(int x, int y, uchar c) { image_.scanLine(y)[x] = c; }
  void Fill(int x0, int y0, int x1, int y1, uchar c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Put(x, y, c);
  }
  // A 1-px 3D border: topLeft along the top and left, bottomRight along the bottom and right.
  void Bevel(int x0, int y0, int x1, int y1, uchar topLeft, uchar bottomRight) {
    Fill(x0, y0, x1, y0, topLeft);
    Fill(x0, y0, x0, y1, topLeft);
    Fill(x0, y1, x1, y1, bottomRight);
    Fill(x1, y0, x1, y1, bottomRight);
  }
  void Text(int x, int y, char32_t code, uchar c) {
    const Glyph* glyph = IconGlyph(code);
    for (int gy = 0; gy < glyph->Height(); ++gy)
      for (int gx = 0; gx < glyph->Width(); ++gx)
        if (glyph->Ink(gx, gy)) Put(x + gx, y + gy, c);
  }

 private:
  QImage& image_;
};

}  // namespace

QImage DrawFace() {
  QImage image(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
  Canvas canvas(image);
  DrawPlate(canvas);
  DrawRim(canvas);
  DrawWordMark(canvas);
  DrawDisplay(canvas);
  DrawKeypad(canvas);
  return image;
}

QImage DrawIcon() {
  QImage image(32, 32, QImage::Format_Indexed8);
  image.setColorTable(QList<QRgb>(std::begin(kStandardColours), std::end(kStandardColours)));
  IconCanvas icon(image);
  icon.Fill(0, 0, 31, 31, kSilver);
  icon.Bevel(0, 0, 31, 31, kWhite, kGrey);
  const uchar letterColours[3] = {kRed, kGreen, kBlue};
  for (int i = 0; i < 3; ++i) icon.Text(3 + 4 * i, 2, kWordMark[i], letterColours[i]);
  // The display bar, sunken.
  icon.Bevel(2, 8, 29, 14, kGrey, kWhite);
  icon.Fill(3, 9, 28, 13, kTeal);
  constexpr char32_t kIconLegends[2][3] = {{U'1', U'\u00F7', U'+'}, {U'2', U'\u00D7', U'\u2212'}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int x = 3 + 9 * col, y = 16 + 8 * row;
      icon.Bevel(x, y, x + 7, y + 6, kWhite, kGrey);
      const Glyph* glyph = IconGlyph(kIconLegends[row][col]);
      icon.Text(x + (8 - glyph->Width()) / 2, y + 1, kIconLegends[row][col], kBlack);
    }
  }
  return image;
}

}  // namespace assets
