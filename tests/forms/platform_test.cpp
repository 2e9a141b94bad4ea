// The window layer's Qt backend alone: regions, the error box text, the platform choice, and a
// plain form with two keys over a stand-in face for how Qt's events reach the window rules
// (whose own tests are tests/window_rules), the inversion, the shapes, and texts drawn from
// their kept inks.

#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qt/shapes.h"
#include "platform/qt/window_system.h"
#include "platform/shapes.h"
#include "support.h"

namespace {

using namespace std::string_view_literals;

// ---- regions

struct ShapeCase {
  const char* name;
  // A function, not a region, so the region is built when the test runs and not while the rows are
  // being registered.
  QRegion (*shape)();
  // Points name pixels, so in a shape 150 wide and 235 high the last one is (149, 234); (150, 0)
  // and (0, 235) already lie outside.
  QPoint point;
  bool inside;
};

// gtest names a row by its name.
void PrintTo(const ShapeCase& row, std::ostream* out) { *out << row.name; }

// Centre (75, 117.5), half axes 75 and 117.5. Pixel (15, 39), measured at its middle, gives
// (59.5/75)² + (78/117.5)² = 0.63 + 0.44, above 1 and so outside; (20, 98) gives 0.53 + 0.03 and
// is inside.
QRegion Ellipse() { return platform::qt::EllipticRegion(0, 0, 150, 235); }
// The two 100s are the full width and height of the corner ellipse, so the corners have a radius
// of 50. From the arc's centre (50, 50) the middle of pixel (14, 14) is 35.5·√2 = 50.2 away and
// cut, that of (15, 15) is 34.5·√2 = 48.8 away and kept.
QRegion Rounded() { return platform::qt::RoundRectRegion(0, 0, 150, 235, 100, 100); }
QRegion Rectangle() { return platform::qt::RectRegion(0, 0, 150, 235); }

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, ContainsThePointOrNot) {
  EXPECT_EQ(GetParam().shape().contains(GetParam().point), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ShapeTest,
    ::testing::Values(ShapeCase{"EllipseCutsNearCorner", Ellipse, {2, 2}, false},
                      ShapeCase{"EllipseHoldsCentre", Ellipse, {75, 117}, true},
                      ShapeCase{"EllipseTouchesLeftEdge", Ellipse, {0, 117}, true},
                      ShapeCase{"EllipseTouchesRightEdge", Ellipse, {149, 117}, true},
                      ShapeCase{"EllipseTouchesTop", Ellipse, {75, 0}, true},
                      ShapeCase{"EllipseCutsDisplayCorner", Ellipse, {15, 39}, false},
                      ShapeCase{"EllipseHoldsCornerKey", Ellipse, {20, 98}, true},
                      ShapeCase{"RoundedCutsCorner", Rounded, {0, 0}, false},
                      ShapeCase{"RoundedCutsCornerArc", Rounded, {14, 14}, false},
                      ShapeCase{"RoundedHoldsInsideArc", Rounded, {15, 15}, true},
                      ShapeCase{"RoundedHoldsEdgeMiddle", Rounded, {0, 117}, true},
                      ShapeCase{"RoundedCutsBottomRight", Rounded, {149, 234}, false},
                      ShapeCase{"RectangleHoldsCorner", Rectangle, {0, 0}, true},
                      ShapeCase{"RectangleHoldsLastPixel", Rectangle, {149, 234}, true},
                      ShapeCase{"RectangleExcludesRightEdge", Rectangle, {150, 0}, false},
                      ShapeCase{"RectangleExcludesBottomEdge", Rectangle, {0, 235}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A QRegion iterates over rectangles that do not overlap, so their areas add up without counting a
// pixel twice. An empty region gives 0.
int Area(const QRegion& region) {
  int area = 0;
  for (const QRect& r : region) area += r.width() * r.height();
  return area;
}

TEST(ShapeArea, EllipseCutsAFifthAndRoundedASixteenth) {
  const double whole = 150.0 * 235.0;
  // An ellipse fills π/4 of its bounding box, so 1 - 0.785 = 0.215 is cut; the tolerance leaves
  // room for the stepped pixel outline.
  EXPECT_NEAR(1 - Area(Ellipse()) / whole, 0.21, 0.01);
  // Four corners of radius 50 lose (4 - π)·50² = 2146 pixels together, and 2146 / 35250 = 0.061.
  EXPECT_NEAR(1 - Area(Rounded()) / whole, 0.06, 0.005);
  EXPECT_EQ(Area(Rectangle()), 150 * 235);
}

// ---- the error box text

struct FullStopCase {
  const char* name;
  // A view with its own length, because some messages hold NUL characters; a plain C string would
  // end at the first of them.
  std::string_view message;
  const char* shown;
};

// gtest names a row by its name.
void PrintTo(const FullStopCase& row, std::ostream* out) { *out << row.name; }

class FullStopTest : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopTest, AppendsAFullStopByTheLastCharacter) {
  EXPECT_EQ(platform::ErrorBoxText(GetParam().message), GetParam().shown);
}

// The rows fix the rule: a full stop is added when the last character sorts above '.' (0x2E). So
// '/' (0x2F), digits, letters and Japanese text get one, while space, ')', ',', '-' and '.' itself
// do not. NulLast shows that the message decides and not the shown text: the NUL is below '.',
// though the '>' of its mark would be above. An empty message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, FullStopTest,
    ::testing::Values(FullStopCase{"Letter", "abc", "abc."}, FullStopCase{"Empty", "", ""},
                      FullStopCase{"FullStop", "done.", "done."},
                      FullStopCase{"Space", "done ", "done "}, FullStopCase{"Hyphen", "x -", "x -"},
                      FullStopCase{"Comma", "x,", "x,"}, FullStopCase{"Parenthesis", "(x)", "(x)"},
                      FullStopCase{"SlashIsAboveFullStop", "a/", "a/."},
                      FullStopCase{"Digit", "4096", "4096."},
                      FullStopCase{"DoubleByte", "0 による浮動小数点数除算",
                                   "0 による浮動小数点数除算."},
                      FullStopCase{"HalfWidthKana", "ｵｰﾊﾞｰﾌﾛｰ", "ｵｰﾊﾞｰﾌﾛｰ."},
                      FullStopCase{"NulsShowAsMarks", "'\0a\0 b\0' x"sv, "'<NUL>a<NUL> b<NUL>' x."},
                      FullStopCase{"NulLast", "ab\0"sv, "ab<NUL>"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the platform choice

struct PlatformCase {
  const char* name;
  // Filled by position, so the order of the strings matters: the rows put the X display second,
  // the Wayland display third and the runtime folder sixth. The last member is set in the
  // UserChoseArgument row alone.
  platform::qt::WindowSystemEnvironment environment;
  // The sockets that exist.
  std::vector<QByteArray> sockets;
  // An empty value does not mean failure by itself: rows that succeed without forcing a platform
  // have it as well as rows that fail. The failure line tells the two apart.
  QByteArray platform;
  // The failure's line; empty: none.
  std::string failure;
};

// gtest names a row by its name.
void PrintTo(const PlatformCase& row, std::ostream* out) { *out << row.name; }

class PlatformChoiceTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformChoiceTest, ChoosesWhatCanBeReached) {
  const PlatformCase& c = GetParam();
  // The lookup for existing sockets is passed in, so the outcome depends on the row's list and not
  // on the sockets of the machine that runs the test. Paths are compared byte for byte.
  const platform::qt::WindowSystemChoice choice =
      platform::qt::ChooseWindowSystem(c.environment, [&c](const QByteArray& path) {
        return std::find(c.sockets.begin(), c.sockets.end(), path) != c.sockets.end();
      });
  EXPECT_EQ(choice.platform, c.platform);
  EXPECT_EQ(choice.failure, c.failure);
}

using Environment = platform::qt::WindowSystemEnvironment;
// Has to stay above kSocket, which is built from it: objects at namespace scope in one file are
// initialized in the order of their definitions.
const QByteArray kRun = "/run/user/1000";
const QByteArray kSocket = kRun + "/wayland-0";

// With both displays present X wins (WaylandWithX). A relative Wayland name is looked up in the
// runtime folder, an absolute one is taken as it is, and an empty one counts as wayland-0 once
// Wayland is chosen or the session is a Wayland one: WaylandChosenAndThere finds
// /run/user/1000/wayland-0 that way. WaylandSessionWithoutRuntimeFolder fails although kSocket
// exists, since without the folder no path to it can be formed. A connection handed over, or a
// platform the user chose other than Wayland, passes with no socket listed.
INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformChoiceTest,
    ::testing::Values(
        PlatformCase{"WaylandWithX",
                     Environment{"", ":0", "wayland-0", "", "wayland", kRun},
                     {kSocket},
                     "xcb",
                     ""},
        PlatformCase{"XOnly", Environment{"", ":0", "", "", "", kRun}, {}, "xcb", ""},
        PlatformCase{"WaylandOnly",
                     Environment{"", "", "wayland-0", "", "wayland", kRun},
                     {kSocket},
                     "",
                     ""},
        PlatformCase{"WaylandByAbsolutePath",
                     Environment{"", "", "/tmp/w/socket", "", "", ""},
                     {"/tmp/w/socket"},
                     "",
                     ""},
        PlatformCase{
            "WaylandConnectionHandedOver", Environment{"", "", "", "7", "", ""}, {}, "", ""},
        PlatformCase{"NoDisplayAtAll",
                     Environment{"", "", "", "", "", kRun},
                     {},
                     "",
                     "cannot open display: DISPLAY is not set"},
        PlatformCase{"WaylandSocketMissing",
                     Environment{"", "", "nowhere", "", "", kRun},
                     {},
                     "",
                     "cannot open display: DISPLAY is not set, and no Wayland display at "
                     "/run/user/1000/nowhere"},
        PlatformCase{"WaylandSessionWithoutRuntimeFolder",
                     Environment{"", "", "", "", "wayland", ""},
                     {kSocket},
                     "",
                     "cannot open display: DISPLAY is not set, and no Wayland display at "
                     "wayland-0 (XDG_RUNTIME_DIR is not set)"},
        PlatformCase{"WaylandChosenSocketMissing",
                     Environment{"wayland", ":0", "wayland-1", "", "", kRun},
                     {kSocket},
                     "",
                     "cannot open display: no Wayland display at /run/user/1000/wayland-1"},
        PlatformCase{"WaylandChosenAndThere",
                     Environment{"wayland", ":0", "", "", "", kRun},
                     {kSocket},
                     "",
                     ""},
        PlatformCase{"UserChoseVariable", Environment{"offscreen", "", "", "", "", ""}, {}, "", ""},
        PlatformCase{"UserChoseArgument",
                     Environment{"", ":0", "wayland-0", "", "", kRun, true},
                     {kSocket},
                     "",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a form with two keys over a stand-in face

class KeyForm : public platform::Form {
 public:
  // The client size and the picture's size are the same 150 by 235, so the face covers the whole
  // window and a pixel of a grab can be compared with the picture's pixel at the same place.
  KeyForm() : platform::Form(platform::Application::Instance(), "keys", Kind::Main) {
    SetClientSize(150, 235);
    face_.width = 150;
    face_.height = 235;
    // Row by row, so pixel (x, y) lands at index y·150 + x. Red carries the column and green the
    // row, so no two pixels are alike and a shifted or misplaced drawing shows up in a comparison.
    // Both fit into a byte as they are (at most 149 and 234); the product does not and is wrapped:
    // (75, 225) has blue 16875 % 256 = 235.
    for (int y = 0; y < face_.height; ++y) {
      for (int x = 0; x < face_.width; ++x) face_.pixels.push_back(qRgb(x, y, (x * y) % 256));
    }
    // Covers columns 20 to 37. The second key starts at column 43, which leaves five bare columns
    // between them, so an inversion that spills over can be told from the neighbour's own.
    a = AddKey("A", QRect(20, 98, 18, 16));
    b = AddKey("B", QRect(43, 98, 18, 16));
    OnContextMenu = [this](platform::Point) { log.push_back("menu"); };
  }

  // Wires a label as a key that logs what reaches it. Press and release each invert the label
  // once, so a complete pair cancels out and leaves the face as it was; a press whose release
  // handler does not run leaves the key inverted.
  platform::Label* AddKey(const std::string& name, QRect rect) {
    platform::Label& key = AddLabel(name);
    key.SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
    const std::string n = name;
    key.OnMouseDown = [this, n](platform::Label& sender) {
      log.push_back("down " + n);
      InvertLabel(sender);
    };
    key.OnMouseUp = [this, n](platform::Label& sender) {
      log.push_back("up " + n);
      InvertLabel(sender);
    };
    key.OnClick = [this, n](platform::Label&) {
      log.push_back("click " + n);
      // Thrown after the log entry, so a failing click still appears in the log; what follows it
      // in the log shows how far the form went on.
      if (failOnClick) throw std::runtime_error("key failed");
    };
    return &key;
  }

  // Joins the entries as the expected strings are written, for example "down A, click A, up A"; an
  // empty log gives an empty string.
  std::string Log() const {
    std::string all;
    for (const auto& entry : log) all += (all.empty() ? "" : ", ") + entry;
    return all;
  }

  platform::Label* a = nullptr;
  platform::Label* b = nullptr;
  std::vector<std::string> log;
  bool failOnClick = false;
  // Counts the runs of PaintFace, which lets a test tell an expose answered from the kept picture
  // from one that rendered the face again.
  int facePaints = 0;

 protected:
  void PaintFace(platform::Canvas& canvas) override {
    ++facePaints;
    canvas.DrawPicture({0, 0}, face_);
  }

 private:
  // Filled in the constructor and not changed afterwards, so any two paints of the face give the
  // same pixels.
  platform::Picture face_;
};

class KeyFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.Show();
    // Waits for the window to be really on show before a test grabs it or sends it events. If that
    // times out, the assertion fails in SetUp and the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&test::W(form)));
  }
  QPoint A() const { return test::Centre(*form.a); }
  QPoint B() const { return test::Centre(*form.b); }
  // Below both keys, which end at row 113, and inside the window.
  static constexpr QPoint kBare{75, 225};

  // Declared before the mouse, which is constructed from it: members are initialized in the order
  // of their declarations.
  KeyForm form;
  test::Mouse mouse{form};
};

// A scenario of mouse steps over the two keys and the bare face, and what the keys saw.
struct Step {
  // QuickPress is a press that follows the last one closely enough to be the second of a double
  // click; it is handed to the mouse helper as its third argument.
  enum Kind { Press, QuickPress, Release } kind;
  Qt::MouseButton button;
  char where;  // 'A', 'B', or 'f' for the bare face
};

struct MouseCase {
  const char* name;
  std::vector<Step> steps;
  const char* log;
};

// gtest names a row by its name.
void PrintTo(const MouseCase& row, std::ostream* out) { *out << row.name; }

// The form comes from KeyFormTest, so the parameter is added through WithParamInterface.
// TestWithParam would bring in a second ::testing::Test base.
class MouseRuleTest : public KeyFormTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseRuleTest, RoutesPressesAndReleases) {
  for (const Step& step : GetParam().steps) {
    // Any letter but 'A' and 'B' falls through to the bare face, so a mistyped row does not fail
    // here by itself.
    const QPoint at = step.where == 'A' ? A() : step.where == 'B' ? B() : kBare;
    if (step.kind == Step::Release) {
      mouse.Release(step.button, at);
    } else {
      mouse.Press(step.button, at, step.kind == Step::QuickPress);
    }
  }
  EXPECT_EQ(form.Log(), GetParam().log);
}

constexpr auto L = Qt::LeftButton;
constexpr auto R = Qt::RightButton;
constexpr auto M = Qt::MiddleButton;

// The log's order is the point of these rows. A left click runs between the two inversions, so the
// key is still shown pressed while its action works. A right click opens the menu after the key is
// restored and is no click; the middle button gives neither a click nor a menu.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, MouseRuleTest,
    ::testing::Values(
        MouseCase{"ClickRunsBetweenInversions",
                  {{Step::Press, L, 'A'}, {Step::Release, L, 'A'}},
                  "down A, click A, up A"},
        MouseCase{"SecondPressOfDoubleClickIsAClickToo",
                  {{Step::Press, L, 'A'},
                   {Step::Release, L, 'A'},
                   {Step::QuickPress, L, 'A'},
                   {Step::Release, L, 'A'}},
                  "down A, click A, up A, down A, click A, up A"},
        MouseCase{"TripleClickRunsThreeTimes",
                  {{Step::Press, L, 'A'},
                   {Step::Release, L, 'A'},
                   {Step::QuickPress, L, 'A'},
                   {Step::Release, L, 'A'},
                   {Step::QuickPress, L, 'A'},
                   {Step::Release, L, 'A'}},
                  "down A, click A, up A, down A, click A, up A, down A, click A, up A"},
        MouseCase{"RightClickFlashesAndOpensMenu",
                  {{Step::Press, R, 'A'}, {Step::Release, R, 'A'}},
                  "down A, up A, menu"},
        MouseCase{
            "MiddleFlashesOnly", {{Step::Press, M, 'A'}, {Step::Release, M, 'A'}}, "down A, up A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyFormTest, PressOnBareFaceDragsButNotOnALabel) {
  const QPoint start = test::W(form).pos();
  mouse.Press(L, kBare);
  mouse.Move(kBare + QPoint(30, 20));
  mouse.Release(L, kBare);  // the window moved along with the pointer
  // The offset equals the pointer's travel from the press, (30, 20).
  EXPECT_EQ(test::W(form).pos(), start + QPoint(30, 20));

  // Read again because the first half of the test has moved the window; the same travel starting
  // on a key has to leave it here.
  const QPoint moved = test::W(form).pos();
  mouse.Press(L, A());
  mouse.Move(A() + QPoint(30, 20));
  mouse.Release(L, A() + QPoint(30, 20));
  EXPECT_EQ(test::W(form).pos(), moved);
}

TEST_F(KeyFormTest, PressInvertsEachPixelAndReleaseRestoresExactly) {
  const QImage before = test::Grab(form);
  mouse.Press(L, A());
  const QImage pressed = test::Grab(form);
  EXPECT_TRUE(test::IsNegativeOf(pressed, before, test::Rect(*form.a)));
  // The other key keeps its pixels, so the inversion stays within the pressed label.
  EXPECT_EQ(pressed.copy(test::Rect(*form.b)), before.copy(test::Rect(*form.b)));
  mouse.Release(L, A());
  // Compares the whole window and not just the key, so a stray pixel left anywhere fails the test.
  EXPECT_EQ(test::Grab(form), before);
}

TEST_F(KeyFormTest, SurfaceHoldsWhatTheWindowShowsInvertedKeyIncluded) {
  form.InvertLabel(*form.a);
  const platform::Picture surface = form.Surface();
  const QImage shown = test::Grab(form);
  ASSERT_EQ(QSize(surface.width, surface.height), shown.size());
  EXPECT_EQ(platform::qt::ImageView(surface), shown);
  // Reads one pixel through the picture's own accessor, column first. By the face's formula it is
  // red 75, green 225, blue 235.
  EXPECT_EQ(surface.At(75, 225), shown.pixel(75, 225));
}

TEST_F(KeyFormTest, AutoSizedLabelTakesItsTextsSizeShownOrHidden) {
  platform::Label& mark = form.AddLabel("mark");
  // A size no text fits, so bounds that were not measured again are noticed.
  mark.SetBounds(60, 40, 1, 1);
  mark.SetFont({"ＭＳ Ｐゴシック", 11, false, false});
  mark.SetVisible(false);
  mark.SetText("M");
  mark.SetAutoSize(true);
  // Asks for the text size at every call, so each comparison uses the text the label has at that
  // moment; the corner has to stay at (60, 40).
  const auto at = [&mark] {
    return platform::Rect{60, 40, mark.TextSize().width, mark.TextSize().height};
  };
  // Hidden, it is measured when asked: a hit test, a layout or showing it.
  EXPECT_EQ(mark.Bounds(), at());
  mark.SetText("MMMM");
  mark.SetVisible(true);
  EXPECT_EQ(mark.Bounds(), at());
  // An independent check, since the bounds above are compared with the label's own measure: four
  // letters have to be wider than three advances of one.
  EXPECT_GT(
      mark.Width(),
      3 * QFontMetrics(platform::qt::QtFont(mark.Font())).horizontalAdvance(QLatin1Char('M')));
  // The last column of the grown label, 60 + width - 1, already answers a hit test.
  EXPECT_EQ(form.LabelAt({60 + mark.Width() - 1, 40}), &mark);
  // Shown, a new text resizes it at once and the face shows the text where it now lies.
  const QImage before = test::Grab(form);
  mark.SetText("M");
  EXPECT_EQ(mark.Bounds(), at());
  EXPECT_NE(test::Grab(form), before);
}

TEST_F(KeyFormTest, FailingClickLeavesKeyInvertedUntilRepainted) {
  // Has to exist before the click, so that the error box is recorded here.
  test::ErrorBoxes boxes;
  form.failOnClick = true;
  const QImage before = test::Grab(form);
  mouse.Click(L, A());
  // No "up A": the exception from the click keeps the release handler from running.
  EXPECT_EQ(form.Log(), "down A, click A");
  ASSERT_EQ(boxes.shown.size(), 1u);
  // Title and text with a bar between them. The full stop is added by the error box, as the thrown
  // text ends in a letter.
  EXPECT_EQ(boxes.shown[0], "ミルカル改|key failed.");
  // One inversion has no counterpart, so the key stays negative. The repaint below draws the plain
  // face, which drops the inversion instead of undoing it.
  EXPECT_TRUE(test::IsNegativeOf(test::Grab(form), before, test::Rect(*form.a)));
  form.InvalidateAll();
  EXPECT_EQ(test::Grab(form), before);
}

// The window system's expose of `area`, and the paints it leads to.
void Expose(platform::Form& form, const QRect& area) {
  QExposeEvent expose{QRegion(area)};
  // The widget has a window handle once its native window exists, so the form must have been shown
  // before; the fixture's SetUp sees to that.
  QCoreApplication::sendEvent(test::W(form).windowHandle(), &expose);
  QCoreApplication::processEvents();
}

TEST_F(KeyFormTest, AnExposeRendersOnlyWhereTheWindowShowsMoreThanItsFace) {
  const QImage face = test::Grab(form);
  // Taken after the first grab, so paints needed to bring the window up are not counted against
  // the exposes.
  const int paints = form.facePaints;
  Expose(form, QRect(0, 0, 150, 235));
  EXPECT_EQ(form.facePaints, paints) << "the backing store shows the face as it is";
  EXPECT_EQ(test::Grab(form), face);

  form.InvertLabel(*form.a);
  // The exposed area does not touch the inverted key, so the kept picture is still enough and the
  // key stays negative.
  Expose(form, test::Rect(*form.b));
  EXPECT_EQ(form.facePaints, paints);
  EXPECT_TRUE(test::IsNegativeOf(test::Grab(form), face, test::Rect(*form.a)));
  // As a repaint of the window does, an expose of the held key draws it up again.
  Expose(form, QRect(0, 0, 150, 235));
  // Exactly one more paint for an expose that covers the inverted key, and that paint shows the
  // plain face again.
  EXPECT_EQ(form.facePaints, paints + 1);
  EXPECT_EQ(test::Grab(form), face);
}

TEST_F(KeyFormTest, ShapeWithoutRedrawTakesTheScreenWhereItGrows) {
  const QImage face = test::Grab(form);
  // Gives a plain red picture of the size asked for in place of the real screen, so pixels taken
  // from the screen are recognized by their colour.
  test::W(form).SetScreenGrabberForTest([](const QRect& global) {
    QImage screen(global.size(), QImage::Format_RGB32);
    screen.fill(Qt::red);
    return screen;
  });
  // The ellipse comes first so that the rounded outline after it has something to gain: its
  // corners reach further out.
  form.SetShape(platform::EllipseShape(0, 0, 150, 235), true);
  form.SetShape(platform::RoundRectShape(0, 0, 150, 235, 100, 100), false);
  EXPECT_EQ(test::W(form).mask(), Rounded());
  const QImage now = test::Grab(form);
  // In the ellipse's terms the pixel's middle gives 0.53 + 0.68 = 1.21, above 1 and so outside;
  // from the arc's centre (50, 50) it is 41.7 away, within the radius of 50.
  const QPoint gained(20, 20);  // inside the rounded outline, outside the ellipse
  EXPECT_EQ(now.pixel(gained), QColor(Qt::red).rgb());
  // This pixel lies in both shapes, so it was on show before the change and keeps its face colour.
  EXPECT_EQ(now.pixel(75, 117), face.pixel(75, 117));

  // With redraw the face is painted again, which replaces the red taken from the screen.
  form.SetShape(platform::RectShape(0, 0, 150, 235), true);
  EXPECT_EQ(test::Grab(form), face);
}

TEST_F(KeyFormTest, ShapeWithoutRedrawThatGainsNothingChangesNoPixel) {
  const QImage face = test::Grab(form);
  test::W(form).SetScreenGrabberForTest([](const QRect& global) {
    QImage screen(global.size(), QImage::Format_RGB32);
    screen.fill(Qt::red);
    return screen;
  });
  // The rounded outline lies wholly within the full window shown before, so nothing is uncovered
  // and the red must not appear anywhere.
  form.SetShape(platform::RoundRectShape(0, 0, 150, 235, 100, 100), false);
  EXPECT_EQ(test::Grab(form), face);
}

TEST_F(KeyFormTest, ErrorBoxIsACriticalBoxWithOneOkButtonWhileTheFormIsDisabled) {
  // The defaults differ from the values expected below, so the checks fail if no box was seen;
  // formEnabled in particular starts as true.
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    bool formEnabled = true;
  } seen;
  // ShowError does not return until its box is closed, so the box is looked at and closed by a
  // timer that fires in the box's own event loop. The timer has to run before ShowError is called.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      seen = {box->windowTitle(),     box->text(),       box->icon(),
              box->standardButtons(), box->textFormat(), test::W(form).isEnabled()};
      // Closing comes after the box's properties are copied; it is what lets ShowError return.
      box->done(QMessageBox::Ok);
      poll.stop();
    }
  });
  poll.start(5);
  platform::Application::Instance().ShowError("<b>x</b> は浮動小数点数ではありません");
  EXPECT_EQ(seen.title, QStringLiteral("ミルカル改"));
  EXPECT_EQ(seen.text, QStringLiteral("<b>x</b> は浮動小数点数ではありません."));
  // The message may hold text that looks like markup. As plain text its "<b>" is shown as typed.
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
  EXPECT_FALSE(seen.formEnabled);
  // The form is disabled just for as long as the box is open.
  EXPECT_TRUE(test::W(form).isEnabled());
}

TEST_F(KeyFormTest, HintsShowTheLabelsOrTheWindowsTextAndLeaveAtAPress) {
  // The second key gets no hint of its own, which is what makes it fall back to this one.
  form.SetHint("窓");
  form.a->SetHint("ア");
  test::W(form).activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&test::W(form)));
  // Qt's tooltip is one for the whole application, so visibility and text are checked together;
  // visible alone could still be the previous label's hint.
  const auto shows = [](const char* text) {
    return QToolTip::isVisible() && QToolTip::text() == QString::fromUtf8(text);
  };
  mouse.Move(kBare + QPoint(-3, 1));  // a move to where the pointer already is is no move
  mouse.Move(A() + QPoint(1, 1));
  // Right after the move nothing shows yet: the hint comes after a delay, hence the waiting in the
  // next check.
  EXPECT_FALSE(form.HintShowing());
  EXPECT_TRUE(test::WaitUntil([&] { return shows("ア"); }));
  mouse.Move(B());  // a label without a hint of its own shows the window's
  EXPECT_TRUE(test::WaitUntil([&] { return shows("窓"); }));
  mouse.Click(L, B());
  EXPECT_FALSE(form.HintShowing());
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_FALSE(test::W(form).hintTimer.isActive());  // nothing runs until the pointer moves on
}

// ---- keys, the clipboard and the decimal separator

struct KeyCase {
  const char* name;
  int qtKey;
  Qt::KeyboardModifiers qtModifiers;
  const char* text;
  bool autoRepeat;
  platform::KeyboardKey key;
  // The keypad is not among these bits. It goes into the key instead: Key_0 with the keypad
  // modifier arrives as Pad0 with modifiers 0.
  unsigned modifiers;
};

// gtest names a row by its name.
void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }

class KeyEventTest : public KeyFormTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyEventTest, ArrivesAsTheKeyItIs) {
  std::vector<platform::KeyEvent> downs;
  std::vector<platform::KeyEvent> ups;
  form.OnKeyDown = [&](const platform::KeyEvent& key) { downs.push_back(key); };
  form.OnKeyUp = [&](const platform::KeyEvent& key) { ups.push_back(key); };
  const KeyCase& c = GetParam();
  // The press goes first and the release repeats its fields, so one set of expectations serves
  // both.
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, c.qtKey, c.qtModifiers, QString::fromUtf8(c.text), c.autoRepeat);
    QApplication::sendEvent(&test::W(form), &event);
  }
  // Stops the test before downs[0] and ups[0] are read from empty lists; a second delivery of the
  // same event fails here too.
  ASSERT_EQ(downs.size(), 1u);
  ASSERT_EQ(ups.size(), 1u);
  for (const platform::KeyEvent& seen : {downs[0], ups[0]}) {
    EXPECT_EQ(seen.key, c.key);
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.modifiers, c.modifiers);
    EXPECT_EQ(seen.autoRepeat, c.autoRepeat);
  }
}

constexpr auto kPad = Qt::KeypadModifier;
constexpr auto kNone = Qt::NoModifier;

// Key and text are checked apart. PadDecimalComma keeps its "," though the key is PadDecimal, and
// AltLetter arrives as Other with its letter in the text, so a handler for letters has to look at
// the text.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventTest,
    ::testing::Values(
        KeyCase{"Digit", Qt::Key_7, kNone, "7", false, platform::KeyboardKey::Digit7, 0},
        KeyCase{"PadDigit", Qt::Key_0, kPad, "0", false, platform::KeyboardKey::Pad0, 0},
        KeyCase{"Point", Qt::Key_Period, kNone, ".", false, platform::KeyboardKey::Point, 0},
        KeyCase{"PadDecimalComma", Qt::Key_Comma, kPad, ",", false,
                platform::KeyboardKey::PadDecimal, 0},
        KeyCase{"ShiftedPlus", Qt::Key_Plus, Qt::ShiftModifier, "+", false,
                platform::KeyboardKey::Plus, platform::kShift},
        KeyCase{"PadDivide", Qt::Key_Slash, kPad, "/", false, platform::KeyboardKey::PadDivide, 0},
        KeyCase{"PadEnter", Qt::Key_Enter, kPad, "\r", false, platform::KeyboardKey::PadEnter, 0},
        KeyCase{"Return", Qt::Key_Return, kNone, "\r", false, platform::KeyboardKey::Enter, 0},
        KeyCase{"HeldBackSpace", Qt::Key_Backspace, kNone, "\b", true,
                platform::KeyboardKey::BackSpace, 0},
        KeyCase{"CtrlInsert", Qt::Key_Insert, Qt::ControlModifier, "", false,
                platform::KeyboardKey::Insert, platform::kCtrl},
        KeyCase{"AltLetter", Qt::Key_Q, Qt::AltModifier, "q", false, platform::KeyboardKey::Other,
                platform::kAlt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyFormTest, CtrlLetterArrivesAsItsLetterAndAReleaseAsItsPress) {
  std::vector<platform::KeyEvent> seen;
  // Both handlers fill one list, so the indexes below follow the order of the events: two presses,
  // then the release.
  form.OnKeyDown = [&](const platform::KeyEvent& key) { seen.push_back(key); };
  form.OnKeyUp = [&](const platform::KeyEvent& key) { seen.push_back(key); };
  // Ctrl+C types the control character 3; Shift+= gives "+" and is let go after Shift.
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, 54, 0, 0,
                 QStringLiteral("\x03"));
  QApplication::sendEvent(&test::W(form), &copy);
  QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier, 21, 0, 0, QStringLiteral("+"));
  QApplication::sendEvent(&test::W(form), &plus);
  QKeyEvent equals(QEvent::KeyRelease, Qt::Key_Equal, Qt::NoModifier, 21, 0, 0,
                   QStringLiteral("="));
  QApplication::sendEvent(&test::W(form), &equals);
  ASSERT_EQ(seen.size(), 3u);
  // The control character 3 is turned back into the third letter, so a handler can compare with
  // "c" and the Ctrl bit.
  EXPECT_EQ(seen[0].text, "c");
  EXPECT_EQ(seen[0].modifiers, platform::kCtrl);
  EXPECT_EQ(seen[0].physical, 54u);
  EXPECT_EQ(seen[1].key, platform::KeyboardKey::Plus);
  // Qt reports the release as "=", since Shift is already up. Code 21 is what it shares with the
  // press, and through it the release is given as Plus, so a handler that pairs presses with
  // releases finds its match.
  EXPECT_EQ(seen[2].key, platform::KeyboardKey::Plus);
  EXPECT_EQ(seen[2].physical, seen[1].physical);
}

TEST_F(KeyFormTest, MenuKeyAndAltF4StayTheFormsOwn) {
  int keys = 0;
  int menus = 0;
  form.OnKeyDown = [&](const platform::KeyEvent&) { ++keys; };
  // The menu key has a handler of its own, and neither it nor Alt+F4 may reach OnKeyDown; the
  // single count checked at the end covers both.
  form.OnMenuKey = [&] { ++menus; };
  QKeyEvent menu(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
  QApplication::sendEvent(&test::W(form), &menu);
  EXPECT_EQ(menus, 1);
  QKeyEvent close(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
  QApplication::sendEvent(&test::W(form), &close);
  // Alt+F4 takes the form off the screen even though a key handler is set.
  EXPECT_FALSE(form.IsVisible());
  EXPECT_EQ(keys, 0);
}

TEST(Clipboard, GivesBackTheTextItWasGiven) {
  platform::Application& app = platform::Application::Instance();
  // The sign and the full-width digit lie outside ASCII, so the text has to survive the way from
  // UTF-8 to Qt's strings and back.
  app.SetClipboardText("12.5 ÷ ３");
  EXPECT_EQ(app.ClipboardText(), "12.5 ÷ ３");
}

TEST(DecimalSeparator, IsThePinnedLocalesPoint) {
  EXPECT_EQ(platform::Application::Instance().DecimalSeparator(), ".");
}

}  // namespace
