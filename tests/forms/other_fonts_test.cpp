// The calculator window where the IPA fonts are missing: fontconfig gives other faces for the
// display's and the marks' fonts (DejaVu Sans on Debian), whose ink is placed otherwise than
// the designed fonts'. Every glyph of the display and of the lit marks is drawn whole, inside
// the display's glass: the ink rows and columns the window shows are as many as the text's ink
// drawn unclipped has.
//
// Its own program: the font configuration is chosen before the toolkit starts. Its fontconfig
// file includes the system's configuration and rejects the IPA families.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>

#include "form_fixture.h"
#include "forms/display_fit.h"
#include "headless.h"

namespace {

// The display's glass in the face picture, its shaded inner edge included: inside the dark
// frame.
const QRect kGlass(15, 39, 121, 27);

// The rectangle of the black ink drawn into `area` of `now` over `before`: the pixels it
// covers at least half of (at most half as light as they were).
QRect InkShown(const QImage& now, const QImage& before, const QRect& area) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (2 * qRed(now.pixel(x, y)) <= qRed(before.pixel(x, y))) {
        ink |= QRect(x, y, 1, 1);
      }
    }
  }
  return ink;
}

// The size of a label's text's ink drawn unclipped in its font, counted as InkShown counts it.
QSize InkWhole(const platform::Label& label) {
  const QFont& font = platform::qt::QtFont(label.Font());
  const QString text = QString::fromStdString(label.Text());
  // Two ems of room on every side of the text's advance and of its baseline.
  const int room = 2 * label.Font().pixelSize;
  QImage picture(QFontMetrics(font).horizontalAdvance(text) + 2 * room, 2 * room,
                 QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(room, room), text);
  }
  QRect whole;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (qAlpha(picture.pixel(x, y)) >= 0x80) whole |= QRect(x, y, 1, 1);
    }
  }
  return whole.size();
}

using OtherFontsTest = test::FormsTest;

TEST_F(OtherFontsTest, TheIpaFontsAreHidden) {
  for (const QString& family : QFontDatabase::families()) {
    EXPECT_FALSE(family.startsWith(QLatin1String("IPA"))) << family.toStdString();
  }
}

TEST_F(OtherFontsTest, TheDisplaysInkLiesInsideTheGlass) {
  Start();
  form1->SetDisplayText("");
  const QImage empty = test::Grab(*form1);
  // The stand-in's "0" at the designed size reaches below the label where the designed font's
  // baseline would put it.
  const platform::TextExtent zero = platform::MeasureTextExtent(forms::DisplayFont(), "0");
  EXPECT_GT(zero.inkBottom, form1->ekisyou->Height());
  for (const char* text : {"0", "-1.23456789012345E-300", "123456789", "0.333333333333333"}) {
    form1->SetDisplayText(text);
    const QRect shown = InkShown(test::Grab(*form1), empty, test::Rect(*form1->ekisyou));
    EXPECT_EQ(shown.size(), InkWhole(*form1->ekisyou)) << text;
    EXPECT_TRUE(kGlass.contains(shown)) << text;
  }
}

TEST_F(OtherFontsTest, TheLitMarksInkLiesInsideTheGlass) {
  Start();
  const QImage unlit = test::Grab(*form1);
  for (const core::Indicator which :
       {core::Indicator::Memory, core::Indicator::Plus, core::Indicator::Minus}) {
    form1->ShowIndicator(which, true);
    const platform::Label* mark = which == core::Indicator::Memory ? form1->memory
                                  : which == core::Indicator::Plus ? form1->plus
                                                                   : form1->mainasu;
    const QRect shown = InkShown(test::Grab(*form1), unlit, test::Rect(*mark));
    EXPECT_EQ(shown.size(), InkWhole(*mark)) << mark->Name();
    EXPECT_TRUE(kGlass.contains(shown)) << mark->Name();
    form1->ShowIndicator(which, false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Fontconfig without the IPA fonts, before the toolkit reads it.
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  const std::string conf = folder.filePath(QStringLiteral("fonts.conf")).toStdString();
  {
    std::ofstream out(conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
           "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
           "  <selectfont><rejectfont>\n";
    for (const char* family : {"IPAMincho", "IPAPMincho", "IPAGothic", "IPAPGothic"}) {
      out << "    <pattern><patelt name=\"family\"><string>" << family
          << "</string></patelt></pattern>\n";
    }
    out << "  </rejectfont></selectfont>\n</fontconfig>\n";
  }
  qputenv("FONTCONFIG_FILE", QByteArray::fromStdString(conf));
  return test::RunHeadless(argc, argv);
}
