// The calculator window headless: its keys wired to the core, the display and the marks, the
// message texts, the failures, the shapes and the menu.

#include <QMenu>
#include <ostream>

#include "core/calculator.h"
#include "form_fixture.h"
#include "platform/qt/shapes.h"

namespace {

using test::FormsTest;
using test::W;

// Drives the calculator window through real mouse events and menu choices and reads back its
// labels, mask, position and message texts. A test calls Start first, except that settings to be
// loaded are written by WriteIni before it; Restart then shows what was kept. Opening a message
// does not return until the message is closed, so the code that reads and closes it is handed to
// WhenVisible beforehand. Error boxes are collected by an ErrorBoxes object, which must exist
// before the action that fails.
TEST_F(FormsTest, StartsAtZeroWithMarksHiddenAndTheResetStatus) {
  Start();
  EXPECT_EQ(Display(), "0");
  EXPECT_EQ(form1->ekisyou->Text(), "0");
  EXPECT_FALSE(form1->memory->Visible());
  EXPECT_FALSE(form1->plus->Visible());
  EXPECT_FALSE(form1->mainasu->Visible());
  EXPECT_EQ(W(*form1).size(), QSize(150, 235));
  EXPECT_EQ(ClickForMessage(form1->Label1),
            "≪使用状況≫ [ 液晶画面 ： 0, メモリー ： 0, バックキャッシュ ： 0, 裏画面 ： 0 ]");
}

TEST_F(FormsTest, TwelvePlusThreeEqualsFifteen) {
  Start();
  // The keys 1, 2, plus, 3 and equals.
  for (auto* key : {form1->Label10, form1->Label11, form1->Label28, form1->Label12, form1->Label27})
    Click(key);
  EXPECT_EQ(Display(), "15");
}

TEST_F(FormsTest, HotAreasLieInCreationOrderWithTheirHints) {
  Start();
  const char* order[] = {
      "ekisyou", "mainasu", "plus",    "memory",  "Label4",  "Label5",  "Label6",  "Label7",
      "Label8",  "Label9",  "Label10", "Label11", "Label12", "Label13", "Label14", "Label15",
      "Label16", "Label17", "Label18", "Label19", "Label20", "Label21", "Label22", "Label23",
      "Label24", "Label25", "Label26", "Label27", "Label28", "Label1",  "Label2"};
  // An assertion, because the loop below indexes Labels() by the length of this list.
  ASSERT_EQ(form1->Labels().size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(form1->Labels()[i]->Name(), order[i]);
  EXPECT_EQ(form1->Label9->Hint(), "メモリー  クリヤー");
  EXPECT_EQ(form1->Label27->Hint(), "＝");
  EXPECT_TRUE(form1->memory->Hint().empty());
}

TEST_F(FormsTest, MemoryMarkCoversTheDisplayCornerOnlyWhenShown) {
  Start();
  // A point inside both labels. A hidden mark is passed over, so the display gets it until the
  // mark is shown.
  const platform::Point corner{19, 44};
  EXPECT_EQ(form1->LabelAt(corner), form1->ekisyou);
  form1->ShowIndicator(core::Indicator::Memory, true);
  EXPECT_EQ(form1->LabelAt(corner), form1->memory);
}

TEST_F(FormsTest, PressOnDisplayOrShownMarkDoesNotMoveTheWindow) {
  Start();
  form1->ShowIndicator(core::Indicator::Plus, true);
  const QPoint start = W(*form1).pos();
  // A drag of 20 pixels each way that starts on a label must leave the window where it is, even on
  // a mark, which is no key.
  for (platform::Label* label : {form1->ekisyou, form1->plus}) {
    const QPoint at = test::Centre(*label);
    mouse->Press(Qt::LeftButton, at);
    mouse->Move(at + QPoint(20, 20));
    mouse->Release(Qt::LeftButton, at + QPoint(20, 20));
  }
  EXPECT_EQ(W(*form1).pos(), start);
  const QPoint between(40, 118);  // between the MC and 1 keys
  // Makes sure the point is bare window; on a label the drag below would not move anything.
  ASSERT_EQ(form1->LabelAt(platform::qt::FromQPoint(between)), nullptr);
  mouse->Press(Qt::LeftButton, between);
  mouse->Move(between + QPoint(20, 20));
  mouse->Release(Qt::LeftButton, between);  // the window moved along with the pointer
  EXPECT_EQ(W(*form1).pos(), start + QPoint(20, 20));
}

TEST_F(FormsTest, LongDisplayGivesTheLabelOnlyItsTail) {
  Start();
  // Sets the text directly instead of pressing a key 100000 times. The click on 7 then adds one
  // character: the form keeps all 100001, while the label receives a short tail that ends in 997.
  form1->SetDisplayText(core::Text(std::string(100000, '9')));
  Click(form1->Label20);
  EXPECT_EQ(form1->DisplayText().Size(), 100001u);
  EXPECT_LT(form1->ekisyou->Text().size(), 2000u);
  EXPECT_TRUE(form1->ekisyou->Text().ends_with("997"));
}

TEST_F(FormsTest, DisplayClickShowsTheWholeDisplayText) {
  Start();
  for (auto* key : {form1->Label10, form1->Label26, form1->Label16}) Click(key);
  EXPECT_EQ(ClickForMessage(form1->ekisyou), "1.5");
}

TEST_F(FormsTest, HelpKeyShowsTheCreditAndStaysInvertedWhenTheMessageCoveredIt) {
  Start();
  // Taken before the click, as the picture that the inverted key is compared with.
  const QImage before = test::Grab(*form1);
  QRect covered;
  // Runs while the message is open. Until it closes, the calculator is disabled and gives up
  // staying on top; both are restored afterwards.
  test::WhenVisible(*form2, [&] {
    covered = W(*form2).geometry();
    EXPECT_FALSE(W(*form1).isEnabled());
    EXPECT_FALSE(W(*form1).windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form2->Close();
  });
  Click(form1->Label5);
  EXPECT_TRUE(W(*form1).isEnabled());
  EXPECT_TRUE(W(*form1).windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  const QRect key = test::Rect(*form1->Label5);
  // The key stays inverted in the case where the message lay over it, so the test first makes sure
  // of that. The key's rectangle is relative to the window and the message's is in screen
  // coordinates, hence the translation.
  ASSERT_TRUE(covered.contains(key.translated(W(*form1).pos())));
  EXPECT_TRUE(test::IsNegativeOf(test::Grab(*form1), before, key));
}

TEST_F(FormsTest, HelpText) {
  Start();
  EXPECT_EQ(ClickForMessage(form1->Label5), "制 作 ： 柏 木  遥 人");
}

TEST_F(FormsTest, DivideOnMinusReportsAndLeavesTheKeyInverted) {
  test::ErrorBoxes boxes;
  Start();
  // Minus on a fresh display starts a negative number, leaving a lone "-" that cannot be read as a
  // number when the divide key needs it.
  Click(form1->Label23);
  ASSERT_EQ(Display(), "-");
  const QImage before = test::Grab(*form1);
  Click(form1->Label13);
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The box's title, a bar and its text. The closing full stop is added for the box; the core's
  // own message ends without one.
  EXPECT_EQ(boxes.shown[0], "ミルカル改|'-' は浮動小数点数ではありません.");
  EXPECT_TRUE(test::IsNegativeOf(test::Grab(*form1), before, test::Rect(*form1->Label13)));
}

TEST_F(FormsTest, ZeroDivideMessageGetsAFullStop) {
  test::ErrorBoxes boxes;
  Start();
  // The keys 5, divide, 0 and equals.
  for (auto* key : {form1->Label16, form1->Label13, form1->Label25, form1->Label27}) Click(key);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], "ミルカル改|0 による浮動小数点数除算.");
}

TEST_F(FormsTest, BadStoredNumbersAreReportedInTurnAndTheRestStillLoads) {
  // Made before Start, because here the errors come up while the window is starting.
  test::ErrorBoxes boxes;
  // Two bad values of different kinds: abc is no number at all, while 1e400 can be read but does
  // not fit a double. Each gives its own box, and neither keeps the display text or the minus mark
  // from loading.
  WriteIni(
      "[buckup]\r\nbool=1\r\nmain=abc\r\nmemorys=1e400\r\nekisyou=7\r\n"
      "[display]\r\nminas=1\r\n");
  Start();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0], "ミルカル改|'abc' は浮動小数点数ではありません.");
  EXPECT_EQ(boxes.shown[1], "ミルカル改|浮動小数点数のｵｰﾊﾞｰﾌﾛｰ.");
  EXPECT_TRUE(form1->IsVisible());
  EXPECT_EQ(Display(), "7");
  EXPECT_TRUE(form1->mainasu->Visible());
}

TEST_F(FormsTest, FirstStartIsCentredOnTheScreen) {
  Start();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Whole-number halves, rounded down: an 800 x 600 screen would give (325, 182).
  EXPECT_EQ(W(*form1).pos(), QPoint((screen.width() - 150) / 2, (screen.height() - 235) / 2));
}

TEST_F(FormsTest, SettingsTextWithAmpersandAndTabIsShownAsTheLabelDrawsIt) {
  WriteIni("[buckup]\r\nbool=1\r\nekisyou=a&&b\tc\r\n");
  Start();
  // The stored display text comes back as it is, though it is no number; the ampersands are not
  // taken as a shortcut mark and the tab is kept.
  EXPECT_EQ(Display(), "a&&b\tc");
  EXPECT_EQ(form1->ekisyou->Text(), "a&&b\tc");
}

// ---- shapes and the menu

struct MenuItemCase {
  const char* name;
  const char* caption;  // empty: a separator
};

TEST_F(FormsTest, MenuHasItsEightItemsInOrder) {
  Start();
  const MenuItemCase expected[] = {{"K2", "たまごっち電卓"},
                                   {"K1", "ノーマル電卓"},
                                   {"K4", "はめ込み電卓"},
                                   {"N2", ""},
                                   {"K5", "バックアップ"},
                                   {"K3", "バージョン情報"},
                                   {"N1", ""},
                                   {"Exit1", "終了"}};
  const QList<QAction*> items = form1->PopupMenu1->Backend().actions();
  // Checked first, since the loop below indexes the items by position.
  ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    QAction* item = items[static_cast<qsizetype>(i)];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(item->objectName().toStdString(), expected[i].name);
    EXPECT_EQ(item->isSeparator(), *expected[i].caption == '\0');
    if (!item->isSeparator()) {
      EXPECT_EQ(item->text().toStdString(), expected[i].caption);
    }
    EXPECT_TRUE(item->shortcut().isEmpty());
    // The backup item alone carries a check mark.
    EXPECT_EQ(item->isCheckable(), item == &form1->K5->Backend());
  }
  EXPECT_EQ(form1->PopupMenu1->Backend().defaultAction(), nullptr);
}

TEST_F(FormsTest, RightClickOpensTheMenuAtTheReleasePoint) {
  Start();
  const QPoint at = test::Centre(*form1->Label16);
  mouse->Click(Qt::RightButton, at);
  QMenu& menu = form1->PopupMenu1->Backend();
  EXPECT_TRUE(menu.isVisible());
  // The click position is relative to the window, the menu's is on the screen.
  EXPECT_EQ(menu.pos(), W(*form1).mapToGlobal(at));
  menu.close();
}

struct ShapeCase {
  const char* name;
  std::function<void(TForm1&)> choose;
  // A function and not a finished region, so the outline is built when the test asks for it.
  QRegion (*region)();
};

// gtest names a row by its name.
void PrintTo(const ShapeCase& row, std::ostream* out) { *out << row.name; }

QRegion Ellipse() { return platform::qt::EllipticRegion(0, 0, 150, 235); }
// The last two numbers set the corner rounding; the outline itself fills the same 150 x 235 window
// as the other two.
QRegion Rounded() { return platform::qt::RoundRectRegion(0, 0, 150, 235, 100, 100); }
QRegion Rectangle() { return platform::qt::RectRegion(0, 0, 150, 235); }

// FormsTest is a plain fixture, so the parameter comes in through a second base class.
class ShapeChoiceTest : public FormsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeChoiceTest, GivesTheWindowItsOutline) {
  Start();
  GetParam().choose(*form1);
  EXPECT_EQ(W(*form1).mask(), GetParam().region());
}

INSTANTIATE_TEST_SUITE_P(
    Items, ShapeChoiceTest,
    ::testing::Values(ShapeCase{"Egg", [](TForm1& f) { f.K2->Choose(); }, Ellipse},
                      ShapeCase{"Normal", [](TForm1& f) { f.K1->Choose(); }, Rectangle},
                      ShapeCase{"Inlaid", [](TForm1& f) { f.K4->Choose(); }, Rounded},
                      ShapeCase{"HiddenKey",
                                [](TForm1& f) {
                                  // Label2 is a hidden key for the egg shape. The row needs a real
                                  // click and makes its own mouse, as this lambda cannot reach the
                                  // fixture's.
                                  test::Mouse(f).Click(Qt::LeftButton, test::Centre(*f.Label2));
                                },
                                Ellipse}),
    [](const auto& info) { return std::string(info.param.name); });

// The menu's counterpart of ClickForMessage. The callback is set before Choose, which returns only
// once the message is closed; the text is read before that. The callback refers to local variables
// here, so it must run before this function returns.
std::string TriggerForMessage(TForm2& form2, platform::MenuItem* item) {
  std::string text;
  test::WhenVisible(form2, [&] {
    text = form2.Label1->Text();
    form2.Close();
  });
  item->Choose();
  return text;
}

TEST_F(FormsTest, BackupItemTogglesItsCheckMarkAndConfirms) {
  Start();
  ASSERT_FALSE(form1->K5->Checked());
  EXPECT_EQ(TriggerForMessage(*form2, form1->K5), "バックアップ を ＯＮ にしました");
  EXPECT_TRUE(form1->K5->Checked());
  EXPECT_EQ(TriggerForMessage(*form2, form1->K5), "バックアップ を ＯＦＦ にしました");
  EXPECT_FALSE(form1->K5->Checked());
}

TEST_F(FormsTest, BackupCheckMarkAndStateComeBackAtTheNextStart) {
  Start();
  TriggerForMessage(*form2, form1->K5);
  for (auto* key : {form1->Label10, form1->Label11, form1->Label19}) Click(key);
  // Set directly, so that the state to be restored includes a mark that is on.
  form1->ShowIndicator(core::Indicator::Minus, true);
  const std::string display = Display();
  // Compared with what was seen before the restart, not with fixed values, so the test does not
  // depend on what the keys did.
  const bool memoryMark = form1->IndicatorShown(core::Indicator::Memory);
  Restart();
  EXPECT_TRUE(form1->K5->Checked());
  EXPECT_EQ(Display(), display);
  EXPECT_EQ(form1->IndicatorShown(core::Indicator::Memory), memoryMark);
  EXPECT_TRUE(form1->IndicatorShown(core::Indicator::Minus));
  // A second restart with nothing touched shows that a restored state is also saved again.
  Restart();
  EXPECT_TRUE(form1->K5->Checked());
  TriggerForMessage(*form2, form1->K5);
  // Switching backup off has to be remembered as well.
  Restart();
  EXPECT_FALSE(form1->K5->Checked());
}

TEST_F(FormsTest, VersionNote) {
  Start();
  EXPECT_EQ(TriggerForMessage(*form2, form1->K3),
            "たまごっち、はめ込み、ノーマルの順で使うと不思議な事が…  ｂｙ柏木 遥人");
}

TEST_F(FormsTest, EndRequestClosesTheMessageWindowFirst) {
  Start();
  // Starts false, so the test also fails if the message never opens.
  bool messageClosedByEnd = false;
  test::WhenVisible(*form2, [&] {
    platform::Application::Instance().RequestEnd();
    // Read right after the request, while still inside the callback: the message must already be
    // gone by then, and the calculator itself closes by the time ShowInfo returns.
    messageClosedByEnd = !form2->IsVisible();
  });
  form1->ShowInfo("x");
  EXPECT_TRUE(messageClosedByEnd);
  EXPECT_FALSE(form1->IsVisible());
}

TEST_F(FormsTest, ExitKeyAndExitItemCloseTheWindow) {
  Start();
  Click(form1->Label4);
  EXPECT_FALSE(form1->IsVisible());
  // Brings back a visible window, so that the menu item has something to close.
  Restart();
  form1->Exit1->Choose();
  EXPECT_FALSE(form1->IsVisible());
}

}  // namespace
