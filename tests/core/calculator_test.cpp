// The mark switch and Reset; the key actions themselves are the cases of key_sequences.txt.

#include <gtest/gtest.h>

#include <ostream>
#include "core/calculator.h"

namespace {

using core::Indicator;

// Each switch row puts all three marks into one starting state, applies the same change to them
// and checks the state they end in. The separate tests cover the arguments of SetIndicators one by
// one, and the return of registers, display text and marks to their start values by Reset. The
// calculator works on a PlainDisplay owned by the test, so the display is declared first and
// outlives it, and the results are read back from that display and from Regs().
struct SwitchCase {
  const char* name;
  core::TIndicatorSwitch change;
  bool shownBefore;
  bool shownAfter;
};

// gtest names a row by its name.
void PrintTo(const SwitchCase& row, std::ostream* out) { *out << row.name; }

class IndicatorSwitch : public testing::TestWithParam<SwitchCase> {};

// The starting state is set on the display directly and after the calculator is built, so it
// depends neither on SetIndicators, which is under test, nor on what construction does to the
// marks.
TEST_P(IndicatorSwitch, AppliesToEachMarkInOrder) {
  const SwitchCase& row = GetParam();
  core::PlainDisplay display;
  core::Calculator calc(display);
  for (Indicator which : {Indicator::Memory, Indicator::Plus, Indicator::Minus})
    display.ShowIndicator(which, row.shownBefore);
  calc.SetIndicators(row.change, row.change, row.change);
  for (Indicator which : {Indicator::Memory, Indicator::Plus, Indicator::Minus})
    EXPECT_EQ(display.IndicatorShown(which), row.shownAfter);
}

// Leave and the other values, 3 and 255, need both starting states: a change that wrongly hid the
// mark would still pass from hidden, and one that wrongly showed it would still pass from shown.
INSTANTIATE_TEST_SUITE_P(Rows, IndicatorSwitch,
                         testing::Values(SwitchCase{"ShowHidden", core::isShow, false, true},
                                         SwitchCase{"HideShown", core::isHide, true, false},
                                         SwitchCase{"LeaveShown", core::isLeave, true, true},
                                         SwitchCase{"LeaveHidden", core::isLeave, false, false},
                                         SwitchCase{"OtherValueLeavesShown", 3, true, true},
                                         SwitchCase{"OtherValueLeavesHidden", 255, false, false}),
                         [](const testing::TestParamInfo<SwitchCase>& info) {
                           return info.param.name;
                         });

// Plus is left alone between two marks that are shown, so its check also relies on a new display
// starting with the mark hidden.
TEST(IndicatorSwitch, EachPositionIsItsOwnMark) {
  core::PlainDisplay display;
  core::Calculator calc(display);
  calc.SetIndicators(core::isShow, core::isLeave, core::isShow);
  EXPECT_TRUE(display.IndicatorShown(Indicator::Memory));
  EXPECT_FALSE(display.IndicatorShown(Indicator::Plus));
  EXPECT_TRUE(display.IndicatorShown(Indicator::Minus));
}

TEST(Reset, RestoresEveryStartValue) {
  core::PlainDisplay display;
  core::Calculator calc(display);
  // A reference, so that the checks after Reset read the calculator's own registers; a copy would
  // keep the values assigned below.
  core::Registers& regs = calc.Regs();
  // Each value differs from the one expected after Reset, as do the text "45" and the shown marks,
  // so anything Reset left untouched fails its check.
  regs = core::Registers{1, 2, 3, core::Operation::Plus, "12"};
  display.SetDisplayText("45");
  calc.SetIndicators(core::isShow, core::isShow, core::isShow);
  calc.Reset();
  EXPECT_EQ(display.DisplayText(), "0");
  EXPECT_EQ(regs.BackScreen, "0");
  EXPECT_EQ(regs.BackCache, 0);
  EXPECT_EQ(regs.MainValue, 0);
  EXPECT_EQ(regs.MemoryValue, 0);
  EXPECT_EQ(regs.PendingOp, core::Operation::None);
  for (Indicator which : {Indicator::Memory, Indicator::Plus, Indicator::Minus})
    EXPECT_FALSE(display.IndicatorShown(which));
}

}  // namespace
