// The face and icon as the program gets them from the `assets` library (the only library this
// test links, so it also shows that the resources survive static linking), and the window's
// own hot-area table (forms/face_layout.h, a header that needs no library) held against the
// face: each hot area lies on what is printed under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include "assets/assets.h"
#include "assets/raw_image.h"
#include "core/keys.h"
#include "forms/face_layout.h"

namespace {

bool IsNeutral(QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }
bool IsPlate(QRgb c) { return IsNeutral(c) && qRed(c) >= 0xB6 && qRed(c) <= 0xDA; }
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

constexpr QRgb kLegend = 0xFFECECEC;
constexpr QRgb kWordMark = 0xFF424242;
constexpr QRgb kGlass = 0xFFD5DCBA;
constexpr QRgb kEtchDark = 0xFF737373;
constexpr QRgb kEtchLight = 0xFFEEEEEE;

enum class Surface { DarkKey, OrangeKey, RedKey, WordMark, Plate };

// A key's body (not its edges, not its legend).
bool IsBody(Surface surface, QRgb c) {
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  switch (surface) {
    case Surface::DarkKey:
      return IsNeutral(c) && In(r, 0x3C, 0x7B) && c != 0xFF696969;
    case Surface::OrangeKey:
      return In(r, 0xAB, 0xD5) && In(g, 0x3B, 0x9C) && In(b, 0x02, 0x07);
    case Surface::RedKey:
      return In(r, 0x93, 0xC8) && In(g, 0x16, 0x4D) && g == b;
    default:
      return false;
  }
}

// Anything a key is printed with: its edges, its body, its legend.
bool IsKeyPixel(Surface surface, QRgb c) {
  const bool edge = c == 0xFF696969 || (IsNeutral(c) && In(qRed(c), 0x2A, 0x33));
  return edge || c == kLegend || IsBody(surface, c);
}

using forms::FaceControl;
using What = std::variant<core::Key, FaceControl>;

// The keys as the picture prints them: five rows of five, each 20 x 17, and what each is.
constexpr int kRows[5] = {98, 119, 140, 161, 182};
constexpr int kColumns[5] = {19, 42, 65, 88, 111};
const What kPrintedKeys[5][5] = {
    {FaceControl::Exit, FaceControl::Help, core::Key::Back, core::Key::Clear, core::Key::AllClear},
    {core::Key::MemoryClear, core::Key::Digit1, core::Key::Digit2, core::Key::Digit3,
     core::Key::Divide},
    {core::Key::MemoryRead, core::Key::Digit4, core::Key::Digit5, core::Key::Digit6,
     core::Key::Multiply},
    {core::Key::MemorySet, core::Key::Digit7, core::Key::Digit8, core::Key::Digit9,
     core::Key::Minus},
    {core::Key::MemoryPlus, core::Key::Digit0, core::Key::Point, core::Key::Equals,
     core::Key::Plus},
};
// The word mark's ink.
const QRect kWordMarkBox(20, 16, 25, 11);

// A hot area of the window's own table (forms/face_layout.h) and what lies under it on the
// picture: its printed key, the word mark, or plain plate (the egg spot).
struct HotArea {
  const forms::HotArea* form;
  QRect Area;     // the label's rectangle
  QRect Printed;  // the printed key, or the word mark's box; empty on plain plate
  Surface Under;
};

HotArea UnderIt(const forms::HotArea& area) {
  HotArea h{&area, QRect(area.x, area.y, area.width, area.height), {}, Surface::Plate};
  if (area.what == What(FaceControl::Status)) {
    h.Printed = kWordMarkBox;
    h.Under = Surface::WordMark;
  }
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) {
      if (kPrintedKeys[row][column] != area.what) continue;
      h.Printed = QRect(kColumns[column], kRows[row], 20, 17);
      h.Under = area.what == What(core::Key::Clear)      ? Surface::OrangeKey
                : area.what == What(core::Key::AllClear) ? Surface::RedKey
                                                         : Surface::DarkKey;
    }
  }
  return h;
}

std::vector<HotArea> FormHotAreas() {
  std::vector<HotArea> areas;
  for (const forms::HotArea& area : forms::kHotAreas) areas.push_back(UnderIt(area));
  return areas;
}

// A row's name: the key's name ("AllClear" for "AC"), or the control's word as the end-to-end
// harness says it: "exit", "help", "status" (the word mark) and "egg" (the unmarked spot
// between display and keypad).
std::string RowName(const HotArea& h) {
  if (const core::Key* key = std::get_if<core::Key>(&h.form->what))
    return std::string(core::KeyName(*key));
  switch (std::get<FaceControl>(h.form->what)) {
    case FaceControl::Exit:
      return "exit";
    case FaceControl::Help:
      return "help";
    case FaceControl::Status:
      return "status";
    case FaceControl::Egg:
      return "egg";
  }
  return "?";
}

void PrintTo(const HotArea& h, std::ostream* os) { *os << RowName(h); }

// Every printed key has one hot area in the window's table; besides them only the word mark
// and the egg spot.
TEST(HotAreaRows, EveryPrintedKeyHasOneAndBesidesOnlyTheWordMarkAndTheEgg) {
  std::multiset<std::string> rest;
  for (const HotArea& h : FormHotAreas()) rest.insert(RowName(h));
  for (const auto& row : kPrintedKeys) {
    for (const What& printed : row) {
      const auto hasIt = [&printed](const forms::HotArea& a) { return a.what == printed; };
      const auto found =
          std::find_if(std::begin(forms::kHotAreas), std::end(forms::kHotAreas), hasIt);
      ASSERT_NE(found, std::end(forms::kHotAreas));
      EXPECT_EQ(rest.count(RowName(UnderIt(*found))), 1u) << RowName(UnderIt(*found));
      rest.erase(RowName(UnderIt(*found)));
    }
  }
  EXPECT_EQ(rest, (std::multiset<std::string>{"egg", "status"}));
}

class FaceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { face_ = new QImage(assets::FacePicture()); }
  static void TearDownTestSuite() { delete face_; }
  static QRgb At(int x, int y) { return face_->pixel(x, y); }
  static QImage* face_;
};
QImage* FaceTest::face_ = nullptr;

class HotAreaTest : public FaceTest, public ::testing::WithParamInterface<HotArea> {};

TEST_P(HotAreaTest, ShowsWhatIsPrintedUnderIt) {
  const HotArea& h = GetParam();
  ASSERT_FALSE(face_->isNull());
  int body = 0, total = 0;
  for (int y = h.Area.top(); y <= h.Area.bottom(); ++y) {
    for (int x = h.Area.left(); x <= h.Area.right(); ++x) {
      const QRgb c = At(x, y);
      ++total;
      switch (h.Under) {
        case Surface::WordMark:
          EXPECT_TRUE(c == kWordMark || IsPlate(c)) << x << "," << y;
          body += c == kWordMark;
          break;
        case Surface::Plate:
          // The area reaches over the keypad frame's top edge (y 88, 89).
          EXPECT_TRUE(IsPlate(c) || (y == 88 && c == kEtchDark) || (y == 89 && c == kEtchLight))
              << x << "," << y << " " << std::hex << c;
          body += IsPlate(c);
          break;
        default:
          EXPECT_TRUE(IsKeyPixel(h.Under, c)) << x << "," << y << " " << std::hex << c;
          body += IsBody(h.Under, c) || c == kLegend;
          break;
      }
    }
  }
  const double share = static_cast<double>(body) / total;
  if (h.Under == Surface::WordMark) {
    EXPECT_GT(share, 0.15);
  } else {
    EXPECT_GT(share, h.Under == Surface::Plate ? 0.85 : 0.6);
  }
}

TEST_P(HotAreaTest, LiesOnItsPrintedKey) {
  const HotArea& h = GetParam();
  if (h.Under == Surface::Plate || h.Under == Surface::WordMark) {
    if (h.Printed.isEmpty()) return;
    // The word mark's ink fills exactly its box.
    QRect ink;
    for (int y = 0; y < face_->height(); ++y)
      for (int x = 0; x < 60; ++x)
        if (At(x, y) == kWordMark) ink |= QRect(x, y, 1, 1);
    EXPECT_EQ(ink, h.Printed);
    EXPECT_TRUE(h.Printed.intersects(h.Area));
    return;
  }
  EXPECT_TRUE(h.Printed.contains(h.Area)) << "the hot area leaves its key";
  // The key is printed exactly there: key pixels inside, plate just outside.
  for (int y = h.Printed.top(); y <= h.Printed.bottom(); ++y) {
    for (int x = h.Printed.left(); x <= h.Printed.right(); ++x)
      EXPECT_TRUE(IsKeyPixel(h.Under, At(x, y))) << x << "," << y;
    EXPECT_TRUE(IsPlate(At(h.Printed.left() - 1, y))) << "left of the key, y " << y;
    EXPECT_TRUE(IsPlate(At(h.Printed.right() + 1, y))) << "right of the key, y " << y;
  }
  for (int x = h.Printed.left(); x <= h.Printed.right(); ++x) {
    EXPECT_TRUE(IsPlate(At(x, h.Printed.top() - 1))) << "above the key, x " << x;
    EXPECT_TRUE(IsPlate(At(x, h.Printed.bottom() + 1))) << "below the key, x " << x;
  }
  // Its legend, at most 8 px tall, is centred on it.
  QRect ink;
  for (int y = h.Printed.top(); y <= h.Printed.bottom(); ++y)
    for (int x = h.Printed.left(); x <= h.Printed.right(); ++x)
      if (At(x, y) == kLegend) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.height(), 8);
  const QPointF offset = QRectF(ink).center() - QRectF(h.Printed).center();
  EXPECT_LE(std::abs(offset.x()), 1.0);
  EXPECT_LE(std::abs(offset.y()), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Face, HotAreaTest, ::testing::ValuesIn(FormHotAreas()),
                         [](const auto& info) { return RowName(info.param); });

// Single pixels of the outline, the bevel's four sides, the etched frames and the glass.
struct Probe {
  const char* Name;
  int X, Y;
  QRgb Colour;
};
void PrintTo(const Probe& p, std::ostream* os) { *os << p.Name; }

const Probe kProbes[] = {
    {"OutlineTop", 75, 0, 0xFF7B7B7B},
    {"OutlineLeft", 0, 117, 0xFF7B7B7B},
    {"OutlineBottom", 75, 234, 0xFF252525},
    {"OutlineRight", 149, 117, 0xFF252525},
    {"DisplayEtchTop", 75, 33, kEtchDark},
    {"DisplayEtchTopLight", 75, 34, kEtchLight},
    {"DisplayEtchLeft", 9, 50, kEtchDark},
    {"DisplayEtchRightLight", 141, 50, kEtchLight},
    {"DisplayEtchBottomLight", 75, 71, kEtchLight},
    {"BezelTop", 75, 37, 0xFF626262},
    {"BezelLeft", 14, 50, 0xFF626262},
    {"BezelBottom", 75, 67, 0xFF8C8C8C},
    {"BezelRight", 136, 50, 0xFF8C8C8C},
    {"GlassShadowTop", 75, 40, 0xFFABB290},
    {"GlassShadowTopInner", 75, 41, 0xFFBBC2A0},
    {"GlassShadowLeft", 16, 50, 0xFFABB290},
    {"GlassShadowLeftInner", 17, 50, 0xFFBBC2A0},
    {"GlassCorner", 135, 65, kGlass},
    {"KeypadEtchTop", 75, 88, kEtchDark},
    {"KeypadEtchTopLight", 75, 89, kEtchLight},
    {"KeypadEtchLeft", 13, 150, kEtchDark},
    {"KeypadEtchLeftLight", 14, 150, kEtchLight},
    {"KeypadEtchRight", 136, 150, kEtchDark},
    {"KeypadEtchRightLight", 137, 150, kEtchLight},
    {"KeypadEtchBottom", 75, 214, kEtchDark},
    {"KeypadEtchBottomLight", 75, 215, kEtchLight},
};

class ProbeTest : public FaceTest, public ::testing::WithParamInterface<Probe> {};

TEST_P(ProbeTest, HasItsColour) {
  const Probe& p = GetParam();
  EXPECT_EQ(At(p.X, p.Y), p.Colour) << std::hex << At(p.X, p.Y);
}

INSTANTIATE_TEST_SUITE_P(Face, ProbeTest, ::testing::ValuesIn(kProbes),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FaceTest, IsOpaqueRgbOfItsSize) {
  ASSERT_FALSE(face_->isNull());
  EXPECT_EQ(face_->size(), QSize(150, 235));
  EXPECT_EQ(face_->format(), QImage::Format_RGB32);
}

TEST_F(FaceTest, BevelBandsLieWithinTheirRanges) {
  for (int x = 10; x < 140; ++x) {
    for (int y = 1; y <= 5; ++y) EXPECT_TRUE(In(qRed(At(x, y)), 0xE9, 0xF1)) << x << "," << y;
    for (int y = 229; y <= 233; ++y) EXPECT_TRUE(In(qRed(At(x, y)), 0x71, 0xA6)) << x << "," << y;
  }
  for (int y = 10; y < 225; ++y) {
    for (int x = 1; x <= 4; ++x) EXPECT_TRUE(In(qRed(At(x, y)), 0xE2, 0xE7)) << x << "," << y;
    for (int x = 145; x <= 148; ++x) EXPECT_TRUE(In(qRed(At(x, y)), 0x8A, 0xC0)) << x << "," << y;
  }
  // The right side darkens downwards.
  EXPECT_GT(qRed(At(146, 10)), qRed(At(146, 220)) + 0x20);
}

TEST_F(FaceTest, DisplayLabelLiesOnFlatGlass) {
  const QRect ekisyou(18, 43, 105, 18);
  for (int y = ekisyou.top(); y <= ekisyou.bottom(); ++y)
    for (int x = ekisyou.left(); x <= ekisyou.right(); ++x)
      ASSERT_EQ(At(x, y), kGlass) << x << "," << y;
}

// The marks lie on the glass (their first row may touch the bezel above it).
struct Mark {
  const char* Name;
  QRect Area;
};
void PrintTo(const Mark& m, std::ostream* os) { *os << m.Name; }
const Mark kMarks[] = {
    {"memory", {16, 38, 8, 11}},
    {"mainasu", {125, 38, 10, 12}},
    {"plus", {125, 51, 10, 12}},
};

class MarkTest : public FaceTest, public ::testing::WithParamInterface<Mark> {};

TEST_P(MarkTest, LiesOnTheGlass) {
  const QRect area = GetParam().Area;
  const QRect glass(15, 39, 121, 27);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = At(x, y);
      if (glass.contains(x, y))
        EXPECT_TRUE(c == kGlass || c == 0xFFABB290 || c == 0xFFBBC2A0) << x << "," << y;
      else
        EXPECT_EQ(c, 0xFF626262u) << x << "," << y;
    }
  }
  EXPECT_EQ(At(area.center().x(), area.center().y()), kGlass);
}

INSTANTIATE_TEST_SUITE_P(Face, MarkTest, ::testing::ValuesIn(kMarks),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PlateTest, IsBrushedWithStreaksRisingToTheRight) {
  const QImage face = assets::FacePicture();
  // The strip between display and keypad: plate only, light grey, mostly C8..D1.
  int mostly = 0, total = 0;
  long alongDiff = 0, acrossDiff = 0;
  for (int y = 74; y <= 85; ++y) {
    for (int x = 10; x <= 139; ++x) {
      const int v = qRed(face.pixel(x, y));
      ASSERT_TRUE(IsPlate(face.pixel(x, y))) << x << "," << y;
      ++total;
      mostly += In(v, 0xC8, 0xD1);
      // Along a line rising to the right brightness changes little; across it, more.
      alongDiff += std::abs(v - qRed(face.pixel(x + 1, y - 1)));
      acrossDiff += std::abs(v - qRed(face.pixel(x + 1, y + 1)));
    }
  }
  EXPECT_GT(mostly, total * 8 / 10);
  EXPECT_LT(alongDiff * 3, acrossDiff * 2);
}

TEST(IconTest, IsSixteenStandardColoursAndOpaque) {
  const QImage icon = assets::IconPicture();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(32, 32));
  ASSERT_EQ(icon.format(), QImage::Format_Indexed8);
  const QList<QRgb> standard = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
                                0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
                                0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  for (QRgb c : icon.colorTable()) EXPECT_TRUE(standard.contains(c)) << std::hex << c;
  EXPECT_FALSE(icon.hasAlphaChannel());
}

TEST(IconTest, ShowsBodyLettersDisplayAndKeys) {
  const QImage icon = assets::IconPicture().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(icon.pixel(16, 0), 0xFFFFFFFFu);   // white top edge
  EXPECT_EQ(icon.pixel(0, 16), 0xFFFFFFFFu);   // white left edge
  EXPECT_EQ(icon.pixel(16, 31), 0xFF808080u);  // grey bottom edge
  EXPECT_EQ(icon.pixel(31, 16), 0xFF808080u);  // grey right edge
  int silver = 0, teal = 0, black = 0;
  bool letters[3] = {};  // red, dark green, blue in the top-left corner
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb c = icon.pixel(x, y);
      silver += c == 0xFFC0C0C0;
      teal += c == 0xFF008080;
      black += c == 0xFF000000 && y > 15;
      if (x < 16 && y < 8) {
        letters[0] |= c == 0xFFFF0000;
        letters[1] |= c == 0xFF008000;
        letters[2] |= c == 0xFF0000FF;
      }
    }
  }
  EXPECT_GT(silver, 32 * 32 / 3);
  EXPECT_GT(teal, 26 * 4);
  EXPECT_GT(black, 6 * 5);  // six legends
  EXPECT_TRUE(letters[0] && letters[1] && letters[2]);
}

// The build tool, run twice, writes the same bytes, and they are what the library holds.
TEST(DrawAssetsTest, IsDeterministicAndMatchesTheResources) {
  QByteArray first[2];
  for (int run = 0; run < 2; ++run) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess tool;
    tool.start(QStringLiteral(MIRUKARU_DRAW_ASSETS), {dir.path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const char* names[2] = {"face.png", "icon.png"};
    for (int i = 0; i < 2; ++i) {
      QFile file(dir.filePath(QString::fromLatin1(names[i])));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << names[i];
      const QByteArray bytes = file.readAll();
      if (run == 0)
        first[i] = bytes;
      else
        EXPECT_EQ(bytes, first[i]) << names[i] << " differs between two runs";
    }
  }
  EXPECT_EQ(QImage::fromData(first[0]).convertToFormat(QImage::Format_RGB32),
            assets::FacePicture());
  EXPECT_EQ(QImage::fromData(first[1]), assets::IconPicture());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_ALL, "C");  // QCoreApplication took the user's locale
  QLocale::setDefault(QLocale::c());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

TEST(RawImageTest, RoundTripsAndRefusesDamagedBytes) {
  for (const QImage& image : {assets::FacePicture(), assets::IconPicture()}) {
    const QByteArray bytes = assets::ToRawImage(image);
    EXPECT_EQ(assets::FromRawImage(bytes), image);
    EXPECT_TRUE(assets::FromRawImage(bytes.left(bytes.size() - 1)).isNull());
    EXPECT_TRUE(assets::FromRawImage(bytes + 'x').isNull());
    QByteArray badFormat = bytes;
    badFormat[8] = static_cast<char>(0x7F);
    EXPECT_TRUE(assets::FromRawImage(badFormat).isNull());
  }
  EXPECT_TRUE(assets::FromRawImage(QByteArray("abc")).isNull());
}

TEST(RawImageTest, AColourTableLosesNothingAndIsUsedOnlyUpTo256Colours) {
  QImage many(300, 1, QImage::Format_RGB32);
  for (int x = 0; x < many.width(); ++x) many.setPixel(x, 0, qRgb(x % 256, x / 256, 7));
  const QImage few = many.copy(0, 0, 256, 1);
  for (const QImage& image : {assets::FacePicture(), assets::IconPicture(), few}) {
    const QImage indexed = assets::WithColourTable(image);
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.convertToFormat(image.format()), image);
    EXPECT_EQ(assets::FromRawImage(assets::ToRawImage(indexed)), indexed);
  }
  EXPECT_EQ(assets::WithColourTable(many), many);
}
