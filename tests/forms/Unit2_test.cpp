// The message window headless: the layout for a text, the first-showing rule, the keys that
// close it, the drag.

#include <QKeyEvent>
#include <ostream>

#include "form_fixture.h"

namespace {

using test::FormsTest;
using test::W;

// The primary screen's full geometry, not the area left free by task bars: the layout checks
// centre the message window against this width and height.
QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

// What a showing of `text` left behind, read while the window is up.
struct Shown {
  // In screen coordinates, while the label, the button and the shape below are in the window's
  // own, so `label.left()` is the margin inside the window.
  QRect geometry;
  QRect label;
  QRect button;
  QRegion shape;
  // Also true when no widget of the application has the focus, as can happen headless.
  bool buttonHasFocus = false;
};

class MessageTest : public FormsTest {
 protected:
  // The callback has to be registered before ShowInfo: the window is up only during that call, and
  // `shown` must be filled when it returns. The callback takes everything first and closes the
  // window last, which lets ShowInfo come back.
  Shown Show(const std::string& text) {
    Shown shown;
    test::WhenVisible(*form2, [&] {
      shown = {W(*form2).geometry(), test::Rect(*form2->Label1),
               form2->BitBtn1->Backend().geometry(), W(*form2).mask(),
               form2->BitBtn1->Focused() || QApplication::focusWidget() == nullptr};
      form2->Close();
    });
    form1->ShowInfo(text);
    return shown;
  }
};

struct LayoutCase {
  const char* name;
  std::string text;
};

// gtest names a row by its name.
void PrintTo(const LayoutCase& row, std::ostream* out) { *out << row.name; }

// MessageTest already derives from `::testing::Test`, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class LayoutTest : public MessageTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, TextSitsFiftyPixelsInAndEverythingIsCentred) {
  Start();
  const Shown s = Show(GetParam().text);
  // The height is fixed at 112 and only the width follows the text. A label 8 pixels wide gives a
  // window of 8 + 100 = 108 and a button at (108 - 81) / 2 = 13, rounded down.
  EXPECT_EQ(s.geometry.height(), 112);
  EXPECT_EQ(s.label.left(), 50);
  EXPECT_EQ(s.geometry.width(), s.label.width() + 100);
  EXPECT_EQ(s.label.top(), (112 - s.label.height()) / 2);
  EXPECT_EQ(s.button.size(), QSize(81, 25));
  EXPECT_EQ(s.button.top(), 80);
  EXPECT_EQ(s.button.left(), (s.geometry.width() - 81) / 2);
  EXPECT_EQ(s.geometry.left(), (Screen().width() - s.geometry.width()) / 2);
  EXPECT_EQ(s.geometry.top(), (Screen().height() - 112) / 2);
  // The middle of the window belongs to the shape and the corner pixel does not. The first check
  // also fails for a window without a mask, whose region is empty.
  EXPECT_TRUE(s.shape.contains(QPoint(s.geometry.width() / 2, 56)));
  EXPECT_FALSE(s.shape.contains(QPoint(1, 1)));
}

INSTANTIATE_TEST_SUITE_P(Texts, LayoutTest,
                         ::testing::Values(LayoutCase{"Zero", "0"}, LayoutCase{"Empty", ""},
                                           LayoutCase{"Help", "制 作 ： 柏 木  遥 人"},
                                           LayoutCase{"Backup", "バックアップ を ＯＮ にしました"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A label of 5 to 12 pixels makes the window 105 to 112 wide, about its own height of 112. The
// button still takes 81 of them and its last row is 80 + 25 - 1 = 104, near the bottom, where the
// round shape is narrower than the button.
TEST_F(MessageTest, ZeroGivesANarrowRoundWindowThatCutsTheButtonCorners) {
  Start();
  const Shown s = Show("0");
  EXPECT_GE(s.label.width(), 5);
  EXPECT_LE(s.label.width(), 12);
  EXPECT_FALSE(s.shape.contains(s.button.bottomLeft()));
  EXPECT_FALSE(s.shape.contains(s.button.bottomRight()));
  EXPECT_TRUE(s.shape.contains(s.button.center()));
}

TEST_F(MessageTest, EmptyTextMeasuresAsOneSpace) {
  Start();
  const Shown empty = Show("");
  const Shown space = Show(" ");
  EXPECT_EQ(empty.label.size(), space.label.size());
  // Two labels of no width would pass the comparison above, so the width itself is checked too.
  EXPECT_GT(empty.label.width(), 0);
}

TEST_F(MessageTest, AmpersandUnderlinesInsteadOfTakingRoom) {
  Start();
  const int plain = Show("ab").label.width();
  // A single ampersand marks the next letter and takes no width; a doubled one is drawn as one
  // ampersand, so the text below is wider.
  EXPECT_EQ(Show("a&b").label.width(), plain);
  EXPECT_GT(Show("a&&b").label.width(), plain);
}

TEST_F(MessageTest, HugeTextGivesAWindowTheXServerAccepts) {
  Start();
  const std::string huge(100000, '8');
  const Shown first = Show(huge);
  // X11 holds window positions and sizes in 16 bits, so 32767 is the largest width to ask for.
  EXPECT_LE(first.geometry.width(), 32767);
  // The window must be wider than the screen, or the next check would prove nothing: centring then
  // gives a negative left edge. The second showing has that negative value, the first is held at
  // 0.
  EXPECT_GT(first.geometry.width(), Screen().width());
  EXPECT_EQ(first.geometry.left(), 0);  // the first showing keeps the left edge on the screen
  const Shown second = Show(huge);
  EXPECT_EQ(second.geometry.left(), (Screen().width() - second.geometry.width()) / 2);
  EXPECT_EQ(second.button.left(), (second.geometry.width() - 81) / 2);
}

TEST_F(MessageTest, FocusIsOnTheOkButton) {
  Start();
  EXPECT_TRUE(Show("x").buttonHasFocus);
}

struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  bool closes;
};

// gtest names a row by its name.
void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }

class MessageKeyTest : public MessageTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MessageKeyTest, ClosesOnTheKeysThatDismissIt) {
  Start();
  bool stillOpen = false;
  test::WhenVisible(*form2, [&] {
    QKeyEvent press(QEvent::KeyPress, GetParam().key, GetParam().modifiers);
    // Keys go to the widget with the focus, or to the form's own widget when there is none. The
    // target is chosen once, before the press, so that the release reaches the same widget even if
    // the press moved the focus. Both events are needed because a Qt button clicks on the release
    // of Space.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                             : static_cast<QWidget*>(&W(*form2));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, GetParam().key, GetParam().modifiers);
    QApplication::sendEvent(target, &release);
    // Read before the Close below, which would make every key look like one that closes. That
    // Close is for keys such as the letter: without it ShowInfo would go on waiting.
    stillOpen = form2->IsVisible();
    form2->Close();
  });
  form1->ShowInfo("x");
  EXPECT_EQ(!stillOpen, GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageKeyTest,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, true},
                                           KeyCase{"Enter", Qt::Key_Enter, Qt::KeypadModifier,
                                                   true},
                                           KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, true},
                                           KeyCase{"AltF4", Qt::Key_F4, Qt::AltModifier, true},
                                           KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, true},
                                           KeyCase{"Letter", Qt::Key_A, Qt::NoModifier, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, DragOnTheBlackMovesItAndTheNextShowingCentresAgain) {
  Start();
  QPoint before;
  QPoint after;
  test::WhenVisible(*form2, [&] {
    before = W(*form2).pos();
    test::Mouse mouse(*form2);
    // Row 56 is half of the height of 112. Column 20 lies left of the label, which begins at 50,
    // and the row is above the button, which begins at 80, so the press meets neither.
    const QPoint black(20, 56);
    mouse.Press(Qt::LeftButton, black);
    mouse.Move(black + QPoint(-40, 30));
    mouse.Release(Qt::LeftButton, black);  // the window moved along with the pointer
    after = W(*form2).pos();
    form2->Close();
  });
  form1->ShowInfo("0");
  EXPECT_EQ(after, before + QPoint(-40, 30));
  // The same text gives the same size, so centring again must give exactly the first position; a
  // window that kept its dragged place would be off by (-40, 30).
  EXPECT_EQ(Show("0").geometry.topLeft(), before);
}

}  // namespace
