// The window rules against a fake backend (fake_backend.h): mouse routing, held keys, hints,
// the modal stack, the end request and where a label places its text, as every backend obeys
// them.

#include <gtest/gtest.h>

#include <ostream>

#include "fake_backend.h"
#include "platform/window_rules.h"

namespace {

using platform::KeyboardKey;
using platform::KeyEvent;
using platform::MouseButton;
using platform::Point;

// ---- the mouse: a window with two keys, A and B, over a bare face

class TwoKeys : public ::testing::Test {
 protected:
  // Bounds read left, top, width, height. A and B share rows 98 to 113; A takes columns 20 to 37
  // and B columns 43 to 60, so columns 38 to 42 between them are bare face.
  TwoKeys() {
    a = &window.AddKey("A", {20, 98, 18, 16});
    b = &window.AddKey("B", {43, 98, 18, 16});
    // The point arrives in screen coordinates: the expected logs put the fake window at 1000,500,
    // so a release at 25,100 reads "menu at 1025,600".
    window.OnContextMenu = [this](Point at) {
      log.Add("menu at " + std::to_string(at.x) + "," + std::to_string(at.y));
    };
  }

  // The log stands before the window that writes to it: members are built in this order and
  // destroyed in reverse, so the log outlives the window.
  fake::Log log;
  fake::Window window{"form", log};
  // The window owns both labels; these pointers are good as long as it lives.
  platform::Label* a = nullptr;
  platform::Label* b = nullptr;
};

// One step of a mouse scenario: a press (`second`: the second of a double click), a release, a
// move with the left button down or with none, the pointer leaving, the capture taken away.
struct Step {
  enum Kind { Press, SecondPress, Release, MoveHeld, MoveFree, Leave, CaptureLost } kind;
  // Read for presses and releases. The rows put L here for moves, leaving and a lost capture,
  // where the test ignores it; the point is likewise ignored for the last two.
  MouseButton button;
  Point at;
};

struct MouseCase {
  // Becomes part of the test's name through the generator at the end of the suite, so it has to be
  // unique there and made of letters and digits.
  const char* name;
  std::vector<Step> steps;
  // The whole log the steps must leave, entries joined by ", " and in order. An empty string means
  // that nothing was told.
  const char* log;
};

// gtest names a row by its name.
void PrintTo(const MouseCase& row, std::ostream* out) { *out << row.name; }

// TwoKeys already brings ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class MouseRuleTest : public TwoKeys, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseRuleTest, RoutesPressesAndReleases) {
  // The steps act on one window, so what a press arms or captures carries over to the steps after
  // it.
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::Press:
      case Step::SecondPress:
        window.MousePress(step.button, step.at, step.kind == Step::SecondPress);
        break;
      case Step::Release:
        window.MouseRelease(step.button, step.at);
        break;
      case Step::MoveHeld:
        window.MouseMove(step.at, platform::kLeftHeld);
        break;
      case Step::MoveFree:
        window.MouseMove(step.at, platform::kNoButtonHeld);
        break;
      case Step::Leave:
        window.MouseLeave();
        break;
      case Step::CaptureLost:
        // With the flag already cleared, the row for a lost capture expects "capture on" and no
        // "capture off". The separate test that leaves the flag set expects a "capture off".
        window.captured = false;  // the window system took it
        window.MouseCaptureLost();
        break;
    }
  }
  EXPECT_EQ(log.Take(), GetParam().log);
  // Checked after every row, also those that end without a release: whatever the steps were, no
  // capture may remain, neither by the window's answer nor by the fake's flag, and no drag may
  // still be waiting for its first move.
  EXPECT_FALSE(window.MouseCaptured());
  EXPECT_FALSE(window.captured);
  EXPECT_FALSE(window.DragArmed());
}

constexpr auto L = MouseButton::Left;
constexpr auto R = MouseButton::Right;
constexpr auto M = MouseButton::Middle;
// The points for the face lie below both keys. From kBare, kBareNext is one pixel to the right and
// kBareFar 30, which gives the logs "drag by 1,0" and "drag by 30,0".
constexpr Point kA{25, 100};
constexpr Point kB{50, 105};
constexpr Point kBare{75, 225};
constexpr Point kBareNext{76, 225};
constexpr Point kBareFar{105, 225};
// In A's rows but past the window's side, so a release here tests the window's border and not a
// key's height.
constexpr Point kOutside{160, 100};
// A's last column and row are inside it; the next ones are not.
constexpr Point kALastPixel{37, 113};
// Left plus width is 20 + 18 = 38, and top plus height is 98 + 16 = 114: these sums are the first
// column and row that no longer belong to A.
constexpr Point kARightEdge{38, 100};
constexpr Point kABottomEdge{25, 114};

// A left press captures the mouse, so its release goes back to the pressed key wherever it
// happens; the click runs only if the release is inside that key. Capture ends before the click,
// and "up" follows it, so the key stays inverted while its handler runs. On the face, a first
// press waits for a held move to another point, then gives up the capture and starts one drag; a
// second press of a double click starts none. A right or middle press captures nothing, so the key
// under the release is the one that flashes.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, MouseRuleTest,
    ::testing::Values(
        MouseCase{"ClickRunsBetweenPressAndReleaseUnderCapture",
                  {{Step::Press, L, kA}, {Step::Release, L, kA}},
                  "capture on, down A, capture off, click A, up A"},
        MouseCase{"ReleaseOnTheLastPixelClicks",
                  {{Step::Press, L, kA}, {Step::Release, L, kALastPixel}},
                  "capture on, down A, capture off, click A, up A"},
        MouseCase{"ReleaseOnTheRightEdgeIsOutside",
                  {{Step::Press, L, kA}, {Step::Release, L, kARightEdge}},
                  "capture on, down A, capture off, up A"},
        MouseCase{"ReleaseOnTheBottomEdgeIsOutside",
                  {{Step::Press, L, kA}, {Step::Release, L, kABottomEdge}},
                  "capture on, down A, capture off, up A"},
        MouseCase{"SlidingOffOntoTheFaceRunsNothing",
                  {{Step::Press, L, kA}, {Step::Release, L, kBare}},
                  "capture on, down A, capture off, up A"},
        MouseCase{"CaptureKeepsTheReleaseWithThePressedKey",
                  {{Step::Press, L, kA}, {Step::Release, L, kB}},
                  "capture on, down A, capture off, up A"},
        MouseCase{"ReleaseOutsideTheWindowGoesToThePressedKey",
                  {{Step::Press, L, kA}, {Step::Release, L, kOutside}},
                  "capture on, down A, capture off, up A"},
        MouseCase{"SecondPressOfADoubleClickIsAPressToo",
                  {{Step::Press, L, kA},
                   {Step::Release, L, kA},
                   {Step::SecondPress, L, kA},
                   {Step::Release, L, kA}},
                  "capture on, down A, capture off, click A, up A, "
                  "capture on, down A, capture off, click A, up A"},
        // The face: a drag only while the button is down.
        MouseCase{"BareClickWithoutMotionMovesNothing",
                  {{Step::Press, L, kBare}, {Step::Release, L, kBare}},
                  "capture on, capture off"},
        MouseCase{"BarePressAndAMoveWithTheButtonDownDragOnce",
                  {{Step::Press, L, kBare},
                   {Step::MoveHeld, L, kBareNext},
                   {Step::MoveHeld, L, kBareFar},
                   {Step::Release, L, kBareFar}},
                  "capture on, capture off, drag by 1,0"},
        MouseCase{"TheFirstMoveCarriesTheWindowItsWholeWay",
                  {{Step::Press, L, kBare}, {Step::MoveHeld, L, kBareFar}},
                  "capture on, capture off, drag by 30,0"},
        MouseCase{"AMoveToThePressPointIsNoMove",
                  {{Step::Press, L, kBare}, {Step::MoveHeld, L, kBare}, {Step::Release, L, kBare}},
                  "capture on, capture off"},
        MouseCase{"BareClickThenAMoveMovesNothing",
                  {{Step::Press, L, kBare},
                   {Step::Release, L, kBare},
                   {Step::MoveFree, L, kBareFar},
                   {Step::MoveHeld, L, kBareFar}},
                  "capture on, capture off"},
        MouseCase{"AMoveWithoutTheButtonEndsTheWait",
                  {{Step::Press, L, kBare},
                   {Step::MoveFree, L, kBareNext},
                   {Step::MoveHeld, L, kBareFar}},
                  "capture on, capture off"},
        MouseCase{"ARightPressEndsTheWait",
                  {{Step::Press, L, kBare}, {Step::Press, R, kBare}, {Step::MoveHeld, L, kBareFar}},
                  "capture on, capture off"},
        MouseCase{
            "LeavingEndsTheWait",
            {{Step::Press, L, kBare}, {Step::Leave, L, kOutside}, {Step::MoveHeld, L, kBareFar}},
            "capture on, capture off"},
        MouseCase{
            "ALostCaptureEndsTheWait",
            {{Step::Press, L, kBare}, {Step::CaptureLost, L, kBare}, {Step::MoveHeld, L, kBareFar}},
            "capture on"},
        MouseCase{"SecondPressOfADoubleClickOnTheFaceDragsOnce",
                  {{Step::Press, L, kBare},
                   {Step::MoveHeld, L, kBareFar},
                   {Step::Release, L, kBareFar},
                   {Step::SecondPress, L, kBareFar},
                   {Step::MoveHeld, L, kBare},
                   {Step::Release, L, kBare}},
                  "capture on, capture off, drag by 30,0"},
        MouseCase{"RightClickFlashesTheKeyAndOpensTheMenuOnRelease",
                  {{Step::Press, R, kA}, {Step::Release, R, kA}},
                  "down A, up A, menu at 1025,600"},
        MouseCase{"RightReleaseOverAnotherKeyFlashesThatOne",
                  {{Step::Press, R, kA}, {Step::Release, R, kB}},
                  "down A, up B, menu at 1050,605"},
        MouseCase{"RightOnTheFaceOpensTheMenu",
                  {{Step::Press, R, kBare}, {Step::Release, R, kBare}},
                  "menu at 1075,725"},
        MouseCase{"RightReleaseOutsideTheWindowIsNotOurs",
                  {{Step::Press, R, kA}, {Step::Release, R, kOutside}},
                  "down A"},
        MouseCase{"SecondRightPressCountsToo",
                  {{Step::SecondPress, R, kA}, {Step::Release, R, kA}},
                  "down A, up A, menu at 1025,600"},
        MouseCase{"MiddleFlashesWithoutMenu",
                  {{Step::Press, M, kA}, {Step::Release, M, kA}},
                  "down A, up A"},
        MouseCase{"LeftReleaseWithoutAPressIsNothing", {{Step::Release, L, kA}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwoKeys, ReleaseOutsideTheOutlineOfAShapedWindowIsNotOurs) {
  // The outline keeps columns 0 to 29, and kB is at column 50. The press still reaches B, but the
  // release is tested against the outline: there is no "up B" and no menu, although the point is
  // inside the window's rectangle.
  window.outline = {0, 0, 30, 235};
  window.MousePress(R, kB, false);
  window.MouseRelease(R, kB);
  EXPECT_EQ(log.Take(), "down B");
}

TEST_F(TwoKeys, TheLastCreatedVisibleLabelIsHitAndAHiddenOneLetsThePressThrough) {
  // Covers columns 15 to 44 and rows 95 to 124, so kA lies in both labels and the order of
  // creation decides.
  platform::Label& over = window.AddKey("over", {15, 95, 30, 30});
  EXPECT_EQ(window.LabelAt(kA), &over);
  over.SetVisible(false);
  EXPECT_EQ(window.LabelAt(kA), a);
  // The same point must now route a full click to A, which shows that the mouse rules skip hidden
  // labels as LabelAt does.
  window.MousePress(L, kA, false);
  window.MouseRelease(L, kA);
  EXPECT_EQ(log.Take(), "capture on, down A, capture off, click A, up A");
  EXPECT_EQ(window.LabelAt(kBare), nullptr);
}

TEST_F(TwoKeys, AutoSizedLabelIsHitOverItsTextsSize) {
  platform::Label& mark = window.AddLabel("mark");
  // The bounds are a single pixel on purpose: a hit 17 columns and 11 rows further on can come
  // only from the measured text.
  mark.SetBounds(60, 40, 1, 1);
  mark.SetText("MMM");
  mark.SetAutoSize(true);
  // "MMM" measures 18 columns in the fake, so column 77 is the last one hit and 78 is already the
  // face.
  EXPECT_EQ(window.LabelAt({60 + 17, 40 + 11}), &mark);
  EXPECT_EQ(window.LabelAt({60 + 18, 40}), nullptr);
}

TEST_F(TwoKeys, FailingClickShowsTheErrorAndSkipsTheRelease) {
  // The log has "capture off" and "click A" before the error, so the box opens with the mouse
  // already free.
  window.failClick = true;
  window.MousePress(L, kA, false);
  window.MouseRelease(L, kA);
  // The key stays inverted (no "up A") until the window is repainted.
  EXPECT_EQ(log.Take(), "capture on, down A, capture off, click A, error box: key failed");
}

TEST_F(TwoKeys, CaptureTakenAwayRestoresTheKeyWithoutItsClick) {
  window.MousePress(L, kA, false);
  // The key is restored here and forgotten. The release that follows finds no pressed key, so it
  // adds neither a click nor a second "up A".
  window.MouseCaptureLost();
  window.MouseRelease(L, kA);
  EXPECT_EQ(log.Take(), "capture on, down A, up A, capture off");
}

TEST_F(TwoKeys, HidingTheWindowDropsThePressedKey) {
  window.MousePress(L, kA, false);
  // Unlike a lost capture, hiding forgets the key without an "up A"; the capture is still given
  // back, and the late release does nothing.
  window.WindowHidden();
  window.MouseRelease(L, kA);
  EXPECT_EQ(log.Take(), "capture on, down A, capture off");
}

// ---- keys

KeyEvent Key(KeyboardKey key, unsigned physical, std::string text = "",
             unsigned modifiers = platform::kNoModifier, bool autoRepeat = false) {
  KeyEvent event;
  event.key = key;
  // The code that ties a release to its press. The key and the text may differ between the two, as
  // when Shift is let go in between.
  event.physical = physical;
  event.text = std::move(text);
  event.modifiers = modifiers;
  event.autoRepeat = autoRepeat;
  return event;
}

class Keys : public TwoKeys {
 protected:
  // Setting the handlers also changes what KeyDown answers: with OnKeyDown set, an ordinary key
  // counts as handled; without handlers the backend gets it back.
  Keys() {
    window.OnKeyDown = [this](const KeyEvent& key) {
      log.Add("key down " + key.text + (key.autoRepeat ? " repeat" : ""));
    };
    window.OnKeyUp = [this](const KeyEvent& key) {
      // The modifiers are marked so that a release made up by the window can be told from a copied
      // press: a 4 pressed with Shift must come back as plain "key up 4 13".
      log.Add("key up " + key.text + " " + std::to_string(key.physical) +
              (key.modifiers != 0 ? " with modifiers" : ""));
    };
    window.OnMenuKey = [this] { log.Add("menu key"); };
  }
};

TEST_F(Keys, AltF4ClosesAndTheMenuKeyAloneOpensTheMenu) {
  // True tells the backend that the key is used up. Neither of these two reaches OnKeyDown, or the
  // log would have a "key down" as well.
  EXPECT_TRUE(window.KeyDown(Key(KeyboardKey::Menu, 135)));
  EXPECT_TRUE(window.KeyDown(Key(KeyboardKey::F4, 70, "", platform::kAlt)));
  EXPECT_EQ(log.Take(), "menu key, close form");
  // With a modifier the menu key and F4 are keys like any other.
  EXPECT_TRUE(window.KeyDown(Key(KeyboardKey::Menu, 135, "m", platform::kShift)));
  EXPECT_TRUE(window.KeyDown(Key(KeyboardKey::F4, 70, "f", platform::kCtrl | platform::kAlt)));
  EXPECT_EQ(log.Take(), "key down m, key down f");
}

TEST_F(Keys, AWindowWithoutKeyHandlersLeavesKeysToTheBackend) {
  window.OnKeyDown = nullptr;
  window.OnKeyUp = nullptr;
  EXPECT_FALSE(window.KeyDown(Key(KeyboardKey::Enter, 36, "\r")));
  EXPECT_FALSE(window.KeyUp(Key(KeyboardKey::Enter, 36, "\r")));
  // Alt+F4 is settled before the handlers are looked at, so a window without them can still be
  // closed from the keyboard.
  EXPECT_TRUE(window.KeyDown(Key(KeyboardKey::F4, 70, "", platform::kAlt)));
}

TEST_F(Keys, AReleaseCarriesTheKeyAndTextOfItsPress) {
  std::vector<KeyEvent> ups;
  window.OnKeyUp = [&](const KeyEvent& key) { ups.push_back(key); };
  // Shift+= gives "+"; Shift is let go first, so the release reads "=".
  window.KeyDown(Key(KeyboardKey::Plus, 21, "+", platform::kShift));
  // Matched to the press by physical code 21 alone; the handler must get Plus and "+", not the
  // Equals and "=" passed here.
  window.KeyUp(Key(KeyboardKey::Equals, 21, "="));
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].key, KeyboardKey::Plus);
  EXPECT_EQ(ups[0].text, "+");
}

TEST_F(Keys, KeysStillDownAreReleasedOnceWhenTheWindowLosesTheKeyboard) {
  window.KeyDown(Key(KeyboardKey::Digit4, 13, "4", platform::kShift));
  // A repeat of the same physical key must not count as a second key held, or losing the keyboard
  // would release it twice.
  window.KeyDown(Key(KeyboardKey::Digit4, 13, "4", platform::kShift, true));
  window.KeyDown(Key(KeyboardKey::Digit5, 14, "5"));
  window.KeyUp(Key(KeyboardKey::Digit5, 14, "5"));
  // Drops the lines of the typing, so that the next check sees just the releases that the
  // deactivation makes up. 5 is already up and must not be among them.
  log.Take();
  window.ActivationChanged(false);
  EXPECT_EQ(log.Take(), "key up 4 13");
  // Nothing is held any more, so this adds no line. The single "key up 4 13" below is the late
  // release itself, which is passed on although its press is forgotten.
  window.ActivationChanged(false);
  window.KeyUp(Key(KeyboardKey::Digit4, 13, "4"));  // the late release, elsewhere's by now
  EXPECT_EQ(log.Take(), "key up 4 13");
  window.ActivationChanged(true);
  EXPECT_EQ(log.Take(), "");
}

TEST_F(Keys, AHeldKeyKeepsItsLabelFromItsFirstDownToItsRelease) {
  window.OnKeyDown = [this](const KeyEvent& key) {
    // Assigns a label only if the key has none, so a repeat leaves the first choice alone.
    if (window.HeldLabel(key) == nullptr) window.SetHeldLabel(key, key.text == "1" ? a : b);
  };
  window.OnKeyUp = [this](const KeyEvent& key) {
    // The label can still be read inside the release handler; it is dropped once the handler has
    // returned. Clearing it earlier would log "holding none" for the first release.
    const platform::Label* held = window.HeldLabel(key);
    log.Add("key up " + key.text + " holding " + (held != nullptr ? held->Name() : "none"));
  };
  const KeyEvent one = Key(KeyboardKey::Digit1, 10, "1");
  window.KeyDown(one);
  window.KeyDown(Key(KeyboardKey::Digit1, 10, "1", platform::kNoModifier, true));
  // A repeat whose press went to another window holds its key from here on.
  window.KeyDown(Key(KeyboardKey::Digit2, 11, "2", platform::kNoModifier, true));
  EXPECT_EQ(window.HeldLabel(one), a);
  window.KeyUp(one);
  EXPECT_EQ(window.HeldLabel(one), nullptr);
  window.KeyUp(one);  // a second release: nothing is held any more
  // Releases key 2, which is still held although its only down was a repeat, and hands its label B
  // to the handler.
  window.ActivationChanged(false);
  EXPECT_EQ(log.Take(), "key up 1 holding A, key up 1 holding none, key up 2 holding B");
  EXPECT_EQ(window.HeldLabel(Key(KeyboardKey::Digit2, 11)), nullptr);
}

// ---- hints

class Hints : public TwoKeys {
 protected:
  Hints() {
    // The window's hint serves the bare face and labels without one of their own, such as B; A's
    // own hint goes before it.
    window.SetHint("窓");
    a->SetHint("ア");
  }
};

TEST_F(Hints, ShowAfterAPauseLeaveAfterAWhileAndStayAwayInTheirArea) {
  window.MouseMove(kA, platform::kNoButtonHeld);
  // One timer serves both waits: 500 ms until a hint appears, then 2500 ms until it goes.
  // FireTimer plays the end of the current wait.
  EXPECT_EQ(window.timerMs, 500);
  EXPECT_EQ(window.hintShown, "");
  window.FireTimer();
  EXPECT_EQ(window.hintShown, "ア");
  EXPECT_EQ(window.timerMs, 2500);
  window.MouseMove(kA + Point{1, 1}, platform::kNoButtonHeld);  // the same area: nothing new
  EXPECT_EQ(window.timerMs, 2500);
  window.FireTimer();
  EXPECT_EQ(window.hintShown, "");
  EXPECT_EQ(window.timerMs, 0);  // idle: no timer
  // A hint that has run its time stays away while the pointer is within A; it has to reach another
  // area before a new wait starts.
  window.MouseMove(kA + Point{2, 2}, platform::kNoButtonHeld);
  EXPECT_EQ(window.timerMs, 0);
}

TEST_F(Hints, MovingOnFromAShownHintTakesTheShortPause) {
  window.MouseMove(kA, platform::kNoButtonHeld);
  window.FireTimer();
  // Leaving the area hides A's hint at once, and because one was showing the next waits 50 ms
  // instead of 500.
  window.MouseMove(kB, platform::kNoButtonHeld);  // B has no hint of its own: the window's
  EXPECT_EQ(window.hintShown, "");
  EXPECT_EQ(window.timerMs, 50);
  window.FireTimer();
  EXPECT_EQ(window.hintShown, "窓");
  // Areas are told apart by the label under the pointer, not by the text: B and the face both show
  // the window's hint, yet crossing between them starts a new wait.
  window.MouseMove(kBare, platform::kNoButtonHeld);  // the bare face is an area of its own
  EXPECT_EQ(window.timerMs, 50);
}

struct HintEndCase {
  const char* name;
  // A plain function pointer, so the lambdas in the rows cannot capture and get the fixture's
  // window as their argument.
  void (*end)(fake::Window&);
};

// gtest names a row by its name.
void PrintTo(const HintEndCase& row, std::ostream* out) { *out << row.name; }

class HintEndTest : public Hints, public ::testing::WithParamInterface<HintEndCase> {};

TEST_P(HintEndTest, HidesAtOnceAndRunsNoTimer) {
  window.MouseMove(kA, platform::kNoButtonHeld);
  window.FireTimer();
  // Without a hint on show, the checks after the event would pass with nothing tested.
  ASSERT_EQ(window.hintShown, "ア");
  GetParam().end(window);
  EXPECT_EQ(window.hintShown, "");
  EXPECT_EQ(window.timerMs, 0);
  EXPECT_FALSE(window.HintTimerRunning());
  // A pending hint goes too.
  window.MouseMove(kBare, platform::kNoButtonHeld);
  // The long pause again, not 50 ms: the event ended the first hint, so this move does not follow
  // on from a shown one.
  ASSERT_EQ(window.timerMs, 500);
  GetParam().end(window);
  EXPECT_EQ(window.timerMs, 0);
}

// The left press is given as the second of a double click, which on the face takes no capture and
// arms no drag, so the row can run twice on one window without a release.
INSTANTIATE_TEST_SUITE_P(
    Ends, HintEndTest,
    ::testing::Values(
        HintEndCase{"Leave", [](fake::Window& w) { w.MouseLeave(); }},
        HintEndCase{"LeftPress", [](fake::Window& w) { w.MousePress(L, kBare, true); }},
        HintEndCase{"RightPress", [](fake::Window& w) { w.MousePress(R, kBare, false); }},
        HintEndCase{"KeyPress", [](fake::Window& w) { w.KeyDown(Key(KeyboardKey::Digit1, 10)); }},
        HintEndCase{"Deactivation", [](fake::Window& w) { w.ActivationChanged(false); }},
        HintEndCase{"Hiding", [](fake::Window& w) { w.WindowHidden(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hints, NoneWhileTheApplicationIsInactiveOrWithoutText) {
  window.applicationActive = false;
  window.MouseMove(kA, platform::kNoButtonHeld);
  // The timer is fired whether or not the move set one, so the rule may check for an active
  // application at either moment; what counts is that no hint and no timer are left.
  window.FireTimer();
  EXPECT_EQ(window.hintShown, "");
  EXPECT_EQ(window.timerMs, 0);
  window.SetHint("");
  window.MouseMove(kB, platform::kNoButtonHeld);
  EXPECT_EQ(window.timerMs, 0);
  window.MouseMove(kA, platform::kLeftHeld);  // a button held: no hint
  EXPECT_EQ(window.timerMs, 0);
}

// ---- the program's windows: modal showing and the end request

class Program : public ::testing::Test {
 protected:
  // CloseRequested, RequestEnd and ModalOwner treat this window apart from the others.
  Program() { app.rules.SetMainWindow(&main); }

  fake::Log log;
  // Built before the windows and destroyed after them: each window holds its address, and the
  // rules have to hear of a window's end, as the test with the extra window shows.
  fake::Application app{log};
  fake::Window main{"main", log, &app};
  fake::Window message{"message", log, &app};
};

TEST_F(Program, AModalWindowDisablesTheOthersUntilItEndsAndTheActiveOneComesBack) {
  main.active = true;
  message.visible = false;
  // Notes which window is active and which ones it disables; EndModal undoes exactly that.
  app.rules.BeginModal(&message);
  EXPECT_EQ(log.Take(), "disable main, not topmost main");
  EXPECT_TRUE(app.rules.InModal());
  // Done by hand, as the window system would while the message is in front. EndModal must go by
  // the window noted at the start, not by the one active now.
  main.active = false;
  message.active = true;
  app.rules.EndModal();
  EXPECT_EQ(log.Take(), "enable main, topmost main, activate main");
  EXPECT_FALSE(app.rules.InModal());
}

TEST_F(Program, AnErrorBoxOverAModalWindowDisablesItAndGivesBackOnlyWhatItTook) {
  app.rules.BeginModal(&message);
  message.active = true;
  // A null window stands for a box that is none of the program's windows, so the modal window is
  // disabled too. main is already disabled and is not taken again, which is why the first EndModal
  // gives back just message.
  app.rules.BeginModal(nullptr);  // the error box
  EXPECT_EQ(log.Take(), "disable main, not topmost main, disable message, not topmost message");
  app.rules.EndModal();
  EXPECT_EQ(log.Take(), "enable message, topmost message, activate message");
  app.rules.EndModal();
  // No "activate main": no window was active when the outer showing began.
  EXPECT_EQ(log.Take(), "enable main, topmost main");
}

TEST_F(Program, AWindowGoneDuringAModalShowingIsForgotten) {
  auto extra = std::make_unique<fake::Window>("extra", log, &app);
  // As the active window it would be the one to bring back, so both the list of disabled windows
  // and the noted active one have to forget it.
  extra->active = true;
  app.rules.BeginModal(&message);
  extra.reset();
  log.Take();
  app.rules.EndModal();
  EXPECT_EQ(log.Take(), "enable main, topmost main");
}

TEST_F(Program, AModalWindowBelongsToTheMainWindowWhileItIsShown) {
  EXPECT_EQ(app.rules.ModalOwner(&message), &main);
  EXPECT_EQ(app.rules.ModalOwner(nullptr), &main);
  // The main window cannot own itself.
  EXPECT_EQ(app.rules.ModalOwner(&main), nullptr);
  main.visible = false;  // an error box at start, before the calculator shows
  EXPECT_EQ(app.rules.ModalOwner(nullptr), nullptr);
}

TEST_F(Program, EndRequestWithAMessageOpenClosesItFirstThenTheMainWindow) {
  // Without this the request would count as one made before the loop, and EndedBeforeLoop would
  // answer true.
  app.rules.LoopStarted();
  app.rules.BeginModal(&message);
  message.inModalLoop = true;
  log.Take();
  // On the main window a close request is a request to end the program, so the open message goes
  // first; on another window it closes just that one.
  app.rules.CloseRequested(main);  // the task bar's Close, a window manager's request
  EXPECT_EQ(log.Take(), "close message, close main, end loop");
  EXPECT_FALSE(app.rules.EndedBeforeLoop());
}

TEST_F(Program, EndRequestWithAnErrorBoxOpenClosesTheBoxFirst) {
  app.rules.LoopStarted();
  app.rules.BeginModal(nullptr);
  app.rules.ErrorBoxOpened();
  log.Take();
  app.rules.RequestEnd();
  // A box leaves its showing only after this returns: the main window's close asks again.
  EXPECT_EQ(log.Take(), "close error boxes, close main, close error boxes, end loop");
  // The modal showing has not been ended here, yet "close error boxes" is gone from the next log:
  // ErrorBoxOpened and ErrorBoxClosed decide it, not the modal stack.
  app.rules.ErrorBoxClosed();
  app.rules.RequestEnd();
  EXPECT_EQ(log.Take(), "close main, end loop");
}

TEST_F(Program, CloseRequestOnAnotherWindowClosesOnlyIt) {
  message.inModalLoop = true;
  app.rules.CloseRequested(message);
  EXPECT_EQ(log.Take(), "close message");
}

TEST_F(Program, EndRequestBeforeTheLoopEndsTheProgramAsTheLoopWouldStart) {
  // LoopStarted has not been called, so the request is remembered for the moment the loop would
  // start.
  app.rules.RequestEnd();
  EXPECT_TRUE(app.rules.EndedBeforeLoop());
  // With no main window there is nothing to close first, and the request goes straight to "end
  // loop".
  app.rules.SetMainWindow(nullptr);
  log.Take();
  app.rules.RequestEnd();
  EXPECT_EQ(log.Take(), "end loop");
}

// ---- where a label's text lies: the body of its ink inside the label's rows

struct PlaceCase {
  const char* name;
  platform::VerticalAlign align;
  // inkTop is the first row of ink and inkBottom the row after the last: ink in rows 0 to 16 is
  // written 0, 17.
  int inkTop, inkBottom;  // the ink's body, in rows of the text's box
  int boxTop;             // where the label of rows 43 to 60 puts the box
};

void PrintTo(const PlaceCase& row, std::ostream* out) { *out << row.name; }

class TextBoxTopTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(TextBoxTopTest, TheInksBodyLiesInsideTheLabel) {
  const PlaceCase& row = GetParam();
  // Top 43 and height 18 give rows 43 to 60, so the ink has to end by 61 in the exclusive count.
  const platform::Rect label{18, 43, 105, 18};
  // A box of 23 rows, as a 21-pixel font's.
  const platform::TextExtent extent{{50, 23}, 0, 40, row.inkTop, row.inkBottom};
  // The alignment places the 23-row box first: 43 for Top, 41 for Center and 43 + 18 - 23 = 38 for
  // Bottom. The ink then corrects it. At Bottom with ink from row 2, the ink would start at 40,
  // three rows above the label, so the box moves down to 41.
  EXPECT_EQ(platform::TextBoxTop(label, row.align, extent), row.boxTop);
}

using V = platform::VerticalAlign;
// BelowMovesUp: ink ending at 43 + 21 = 64 passes 61 by three, so the box goes to 40.
// TallerKeepsItsTop has the same end, but its 20 rows cannot fit in 18; lifting by three would
// start the ink at 41, so the top edge wins and the box stops at 43 - 1 = 42.
INSTANTIATE_TEST_SUITE_P(
    Labels, TextBoxTopTest,
    ::testing::Values(
        // The designed font's digits: rows 0 to 16 of its box, at the label's top.
        PlaceCase{"InsideStaysAtTheTop", V::Top, 0, 17, 43},
        // A font whose digits sit three rows lower: moved up until they end on the last row.
        PlaceCase{"BelowMovesUp", V::Top, 4, 21, 40},
        // Centred, 23 rows in 18 put the box two rows up, which takes a top row's ink out.
        PlaceCase{"CentredInsideStays", V::Center, 3, 18, 41},
        PlaceCase{"CentredAboveMovesDown", V::Center, 1, 14, 42},
        PlaceCase{"BottomAboveMovesDown", V::Bottom, 2, 12, 41},
        // Taller than the label: its top row stays at the label's top.
        PlaceCase{"TallerKeepsItsTop", V::Top, 1, 21, 42}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
