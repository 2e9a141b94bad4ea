// Where the settings file lives and Load and Save (settings/settings.h): the file's place for a
// copy in its own folder and an installed one, the user's own file and folder modes, the
// configuration folder rules, the window place range, and the state round trip. Part of
// settings_tests.

#include "settings/settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/calculator.h"
#include "core/errors.h"
#include "settings/file_system.h"
#include "tests/settings/test_support.h"

namespace {

using settings_test::ReadBytes;
using settings_test::WriteBytes;

// --- the file's place -------------------------------------------------------------------------

struct PathRow {
  const char* name;
  const char* program;
  const char* settings;
};

// GoogleTest finds this overload through the row type's namespace and uses it when a parameterised
// case is listed or fails; without it the row would be printed as raw bytes.
void PrintTo(const PathRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class SettingsPathTest : public testing::TestWithParam<PathRow> {};

// The paths are compared as text, so none of the programs named in the rows has to exist. The last
// dot in the file name starts the part that ".ini" replaces: "/opt/calc.v2.bin" gives
// "/opt/calc.v2.ini". A name without a dot has ".ini" appended.
TEST_P(SettingsPathTest, NamesTheFileAfterTheProgram) {
  EXPECT_EQ(settings::SettingsPathFor(GetParam().program), GetParam().settings);
}

// dotted_folder guards against looking for the last dot in the whole path, which would give
// "/home/a.b/c.ini". leading_dot fixes that a dot at the very start of the name counts too, unlike
// in std::filesystem::path::replace_extension, which would give "/x/.mirukaru.ini".
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsPathTest,
    testing::Values(PathRow{"no_dot", "/usr/bin/mirukaru", "/usr/bin/mirukaru.ini"},
                    PathRow{"extension", "/opt/calc.exe", "/opt/calc.ini"},
                    PathRow{"last_dot_counts", "/opt/calc.v2.bin", "/opt/calc.v2.ini"},
                    PathRow{"dotted_folder", "/home/a.b/c.d/mirukaru",
                            "/home/a.b/c.d/mirukaru.ini"},
                    PathRow{"trailing_dot", "/x/mirukaru.", "/x/mirukaru.ini"},
                    PathRow{"leading_dot", "/x/.mirukaru", "/x/.ini"},
                    PathRow{"japanese_name", "/x/ミルカル", "/x/ミルカル.ini"}),
    [](const testing::TestParamInfo<PathRow>& info) { return std::string(info.param.name); });

// The marker follows the same last-dot rule as the settings file: it is appended to "mirukaru" but
// replaces ".exe" in "calc.exe".
TEST(SettingsPath, InstallMarkerIsNamedAfterTheProgram) {
  EXPECT_EQ(settings::InstallMarkerFor("/usr/lib/mirukaru/mirukaru"),
            "/usr/lib/mirukaru/mirukaru.installed");
  EXPECT_EQ(settings::InstallMarkerFor("/opt/calc.exe"), "/opt/calc.installed");
}

struct PlaceRow {
  const char* name;
  const char* program;
  bool installed;
  const char* configFolder;
  const char* settings;
  // Expected true for each installed row, even the one with no configuration folder and an empty
  // path, and false beside the program.
  bool ownerOnly;
};

void PrintTo(const PlaceRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class SettingsFileTest : public testing::TestWithParam<PlaceRow> {};

// The installed flag and the configuration folder are arguments here, so the choice is tested
// without a marker on disk or a change to the environment.
TEST_P(SettingsFileTest, BesideTheProgramUnlessInstalled) {
  const PlaceRow& row = GetParam();
  const settings::SettingsFile file =
      settings::SettingsFileFor(row.program, row.installed, row.configFolder);
  EXPECT_EQ(file.path, row.settings);
  EXPECT_EQ(file.ownerOnly, row.ownerOnly);
}

// An installed copy's file is called mirukaru/mirukaru.ini whatever the program is called:
// "/opt/x/calc.bin" with folder "/c" gives "/c/mirukaru/mirukaru.ini". With an empty configuration
// folder the path comes out empty; it does not fall back to the program's own folder.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsFileTest,
    testing::Values(PlaceRow{"own_folder", "/home/u/calc/mirukaru", false, "/home/u/.config",
                             "/home/u/calc/mirukaru.ini", false},
                    PlaceRow{"installed", "/usr/lib/mirukaru/mirukaru", true, "/home/u/.config",
                             "/home/u/.config/mirukaru/mirukaru.ini", true},
                    PlaceRow{"installed_as_root", "/usr/lib/mirukaru/mirukaru", true,
                             "/root/.config", "/root/.config/mirukaru/mirukaru.ini", true},
                    PlaceRow{"installed_renamed", "/opt/x/calc.bin", true, "/c",
                             "/c/mirukaru/mirukaru.ini", true},
                    PlaceRow{"installed_without_config_folder", "/usr/lib/mirukaru/mirukaru", true,
                             "", "", true}),
    [](const testing::TestParamInfo<PlaceRow>& info) { return std::string(info.param.name); });

TEST(SettingsPath, ACopyWithoutMarkerKeepsItBesideTheRealProgram) {
  // /proc/self/exe is a link to the running binary; canonical resolves it, so the expected path
  // holds even when the tests are started through a symbolic link.
  const std::string program = std::filesystem::canonical("/proc/self/exe").string();
  // A marker beside the test binary would make this an installed copy and the expectations below
  // meaningless, so the test stops here in that case.
  ASSERT_FALSE(std::filesystem::exists(settings::InstallMarkerFor(program)));
  const settings::SettingsFile file = settings::ProgramSettingsFile();
  EXPECT_EQ(file.path, program + ".ini");  // the test program has no "."
  EXPECT_FALSE(file.ownerOnly);
}

// --- Load and Save ----------------------------------------------------------------------------

class Place : public settings::WindowPlace {
 public:
  int Top() const override { return top; }
  int Left() const override { return left; }
  void SetTop(int value) override { top = value; }
  void SetLeft(int value) override { left = value; }
  bool Backup() const override { return backup; }
  void SetBackup(bool on) override { backup = on; }

  // INT_MIN lies outside the range -32768 to 32767 that Load brings a stored place into, so a side
  // that Load failed to set shows up in the expectations.
  int top = INT_MIN;
  int left = INT_MIN;
  bool backup = false;
};

struct Report {
  std::string className;
  std::string message;
  // Lets a whole vector of reports be compared at once, which checks their number, order, class
  // names and messages together.
  bool operator==(const Report&) const = default;
};

void PrintTo(const Report& report, std::ostream* out) {
  *out << report.className << " " << report.message;
}

class LoadSaveTest : public testing::Test {
 protected:
  // A fresh start: reset, then load, as the window does when it is created.
  void Start(char separator = '.', int screenWidth = 1280, int screenHeight = 1024) {
    // The separator has to be set before Load, because stored numbers are read with it: "0,5" is
    // refused under '.'.
    calc_.SetSeparator(separator);
    calc_.Reset();
    // This throws away whatever a test put into place_, so a test that wants its own place or
    // switch sets them after Start, or does not call Start before saving.
    place_ = Place();
    reports_.clear();
    settings::Load(path_, calc_, place_, screenWidth, screenHeight,
                   [this](const core::Exception& e) {
                     // The texts are copied into a Report so that they outlive the exception,
                     // which is only lent to the callback.
                     reports_.push_back({e.ClassName(), e.Message()});
                   });
  }

  bool Mark(core::Indicator which) const { return display_.IndicatorShown(which); }

  // The order of these members matters, as they are built from top to bottom: path_ needs folder_,
  // and calc_ needs display_. They go in reverse, so calc_ is gone before the display it refers
  // to.
  settings_test::TempFolder folder_;
  std::string path_ = folder_.File("mirukaru.ini");
  core::PlainDisplay display_;
  core::Calculator calc_{display_};
  Place place_;
  std::vector<Report> reports_;
};

// No file exists yet, so the place comes from the screen size and a window 235 high and 150 wide:
// 789 / 2 gives 394 and 1130 / 2 gives 565. With the switch off, Save writes no number, text or
// mark.
TEST_F(LoadSaveTest, FirstStartCentresTheWindowAndSavesOnlyThePlace) {
  Start();
  EXPECT_EQ(place_.top, (1024 - 235) / 2);
  EXPECT_EQ(place_.left, (1280 - 150) / 2);
  EXPECT_FALSE(place_.backup);
  EXPECT_EQ(display_.DisplayText().View(), "0");
  EXPECT_TRUE(reports_.empty());
  settings::Save(path_, calc_, place_);
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=394\nleft=565\n\n[buckup]\nbool=0\n");
}

// The width comes before the height in Start. (100 - 235) / 2 is -67.5 and becomes -67, and (101 -
// 150) / 2 is -24.5 and becomes -24; rounding down would give -68 and -25.
TEST_F(LoadSaveTest, CentringTruncatesTowardZero) {
  Start('.', 101, 100);  // smaller than the window
  EXPECT_EQ(place_.top, -67);
  EXPECT_EQ(place_.left, -24);
}

// Compares the exact bytes, so key order, blank lines between sections and number format are all
// fixed: -1e-5 is stored as -1E-5. A mark that is off is still written, as plus=0.
TEST_F(LoadSaveTest, FreshFileWithBackupOnHoldsEveryKeyInOrder) {
  place_.top = 10;
  place_.left = 20;
  place_.backup = true;
  calc_.Regs().MainValue = 2.5;
  calc_.Regs().MemoryValue = -1e-5;
  calc_.Regs().BackScreen = "12";
  display_.SetDisplayText("123");
  display_.ShowIndicator(core::Indicator::Memory, true);
  display_.ShowIndicator(core::Indicator::Minus, true);
  settings::Save(path_, calc_, place_);
  EXPECT_EQ(ReadBytes(path_),
            "[pos]\ntop=10\nleft=20\n\n"
            "[buckup]\nbool=1\nmain=2.5\nmemorys=-1E-5\nekisyou=123\nekisyou_buck=12\n\n"
            "[display]\nmemory=1\nplus=0\nminas=1\n");
}

// Only top and bool change. The other lines keep their values, and the layout stays as it was: no
// blank lines are put between the sections, unlike in a newly made file.
TEST_F(LoadSaveTest, BackupOffWritesOnlyThePlaceAndKeepsEarlierValues) {
  const std::string stored =
      "[pos]\ntop=1\nleft=2\n[buckup]\nbool=1\nmain=5\nmemorys=6\nekisyou=7\n"
      "ekisyou_buck=8\n[display]\nmemory=1\nplus=1\nminas=1\n";
  WriteBytes(path_, stored);
  Start();
  // Set after Start, since loading bool=1 has just turned the switch on.
  place_.backup = false;
  place_.top = -30;
  display_.SetDisplayText("99");
  settings::Save(path_, calc_, place_);
  EXPECT_EQ(ReadBytes(path_),
            "[pos]\ntop=-30\nleft=2\n[buckup]\nbool=0\nmain=5\nmemorys=6\nekisyou=7\n"
            "ekisyou_buck=8\n[display]\nmemory=1\nplus=1\nminas=1\n");
}

// With bool=0 the stored main=5, ekisyou=7 and plus=1 are passed over and the reset state stays,
// while [pos] is still applied.
TEST_F(LoadSaveTest, PlaceIsReadWhateverTheSwitchSays) {
  WriteBytes(path_,
             "[pos]\ntop=-5\nleft=-7\n[buckup]\nbool=0\nmain=5\nekisyou=7\n"
             "[display]\nplus=1\n");
  Start();
  EXPECT_EQ(place_.top, -5);
  EXPECT_EQ(place_.left, -7);
  EXPECT_FALSE(place_.backup);
  EXPECT_EQ(calc_.Regs().MainValue, 0);
  EXPECT_EQ(display_.DisplayText().View(), "0");
  EXPECT_FALSE(Mark(core::Indicator::Plus));
}

struct RangeRow {
  const char* name;
  const char* stored;
  int place;  // where the window goes, and what the next save writes
};

void PrintTo(const RangeRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

// LoadSaveTest already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PlaceRangeTest : public LoadSaveTest, public testing::WithParamInterface<RangeRow> {};

// The second half shows that Save writes the corrected place, not the stored one: 32768 loads as
// 32767, and 32767 goes back into the file.
TEST_P(PlaceRangeTest, StoredPlaceIsBroughtIntoTheWindowSystemsRange) {
  WriteBytes(path_,
             std::string("[pos]\ntop=") + GetParam().stored + "\nleft=" + GetParam().stored + "\n");
  Start();
  EXPECT_EQ(place_.top, GetParam().place);
  EXPECT_EQ(place_.left, GetParam().place);
  settings::Save(path_, calc_, place_);
  const std::string written = std::to_string(GetParam().place);
  EXPECT_EQ(ReadBytes(path_),
            "[pos]\ntop=" + written + "\nleft=" + written + "\n\n[buckup]\nbool=0\n");
}

// hex_far_below shows that hexadecimal is read as a signed 32-bit value: $FFFF0000 is -65536,
// which goes to the lower bound -32768. Taken as unsigned it would be 4294901760 and go to 32767.
INSTANTIATE_TEST_SUITE_P(Rows, PlaceRangeTest,
                         testing::Values(RangeRow{"lowest", "-32768", -32768},
                                         RangeRow{"highest", "32767", 32767},
                                         RangeRow{"just_below", "-32769", -32768},
                                         RangeRow{"just_above", "32768", 32767},
                                         RangeRow{"smallest_integer", "-2147483648", -32768},
                                         RangeRow{"largest_integer", "2147483647", 32767},
                                         RangeRow{"hex_far_below", "$FFFF0000", -32768},
                                         RangeRow{"ordinary", "-150", -150}),
                         [](const testing::TestParamInfo<RangeRow>& info) {
                           return std::string(info.param.name);
                         });

struct StateRow {
  const char* name;
  std::string display;
  std::string back;
  double main;
  double memory;
  bool marks[3];  // memory, plus, minus
  int top, left;
};

void PrintTo(const StateRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class RoundTripTest : public LoadSaveTest, public testing::WithParamInterface<StateRow> {};

// The state is loaded into a second calculator, display and place, so nothing left over in the
// fixture's own objects can pass for a loaded value.
TEST_P(RoundTripTest, SavedStateComesBack) {
  const StateRow& row = GetParam();
  place_.top = row.top;
  place_.left = row.left;
  place_.backup = true;
  display_.SetDisplayText(row.display);
  calc_.Regs().BackScreen = row.back;
  calc_.Regs().MainValue = row.main;
  calc_.Regs().MemoryValue = row.memory;
  // The order must match StateRow::marks, since both are indexed by the same i, for setting and
  // for checking.
  const core::Indicator marks[] = {core::Indicator::Memory, core::Indicator::Plus,
                                   core::Indicator::Minus};
  for (int i = 0; i < 3; ++i) display_.ShowIndicator(marks[i], row.marks[i]);
  settings::Save(path_, calc_, place_);

  core::PlainDisplay otherDisplay;
  core::Calculator other(otherDisplay);
  Place otherPlace;
  settings::Load(path_, other, otherPlace, 1280, 1024,
                 [](const core::Exception& e) { ADD_FAILURE() << e.Message(); });
  EXPECT_EQ(otherPlace.top, row.top);
  EXPECT_EQ(otherPlace.left, row.left);
  EXPECT_TRUE(otherPlace.backup);
  EXPECT_EQ(otherDisplay.DisplayText().View(), row.display);
  EXPECT_EQ(other.Regs().BackScreen.View(), row.back);
  EXPECT_EQ(other.Regs().MainValue, row.main);
  // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is compared on its own.
  EXPECT_EQ(std::signbit(other.Regs().MainValue), std::signbit(row.main));
  EXPECT_EQ(other.Regs().MemoryValue, row.memory);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(otherDisplay.IndicatorShown(marks[i]), row.marks[i]);
}

// Stored numbers carry 15 digits, so the rows use values that 15 digits give exactly.
INSTANTIATE_TEST_SUITE_P(
    Rows, RoundTripTest,
    testing::Values(StateRow{"lone_minus", "-", "0", 0, 0, {false, false, true}, 0, 0},
                    StateRow{"two_points", "1.2.3", "1.2.", 0.5, 3, {true, false, false}, 100, 200},
                    StateRow{"thousand_digits",
                             std::string(1000, '9'),
                             std::string(999, '9'),
                             1e300,
                             -1e300,
                             {true, true, true},
                             5,
                             5},
                    StateRow{
                        "negative_place", "0", "0", -2.5, 1e-300, {false, true, false}, -20, -150},
                    StateRow{"extreme_numbers",
                             "1E15",
                             "0",
                             1.7976931348623e308,
                             4.94065645841247e-324,
                             {false, false, false},
                             settings::kPlaceMax,
                             settings::kPlaceMin},
                    StateRow{"empty_display", "", "", 0, 0, {false, false, false}, 1, 2}),
    [](const testing::TestParamInfo<StateRow>& info) { return std::string(info.param.name); });

// The text "x" is taken as it stands, whereas a bad number such as main=abc is reported. The file
// also has no [pos] section and no main or memorys key, and a missing key gives no report.
TEST_F(LoadSaveTest, TextsLoadedBackAreNotChecked) {
  WriteBytes(path_, "[buckup]\nbool=1\nekisyou=-\nekisyou_buck=x\n[display]\nminas=1\n");
  Start();
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(display_.DisplayText().View(), "-");
  EXPECT_EQ(calc_.Regs().BackScreen.View(), "x");
  EXPECT_TRUE(Mark(core::Indicator::Minus));
}

// A bad stored number is reported, its register keeps its reset value, and the rest loads, so
// the next save does not overwrite the rest of the saved state with reset values.
TEST_F(LoadSaveTest, BadNumbersAreReportedInOrderAndLoadingGoesOn) {
  // The two numbers fail in different ways: abc is no number at all, while 1e400 is well formed
  // but beyond the largest double, about 1.8e308.
  WriteBytes(path_,
             "[pos]\ntop=3\nleft=4\n[buckup]\nbool=1\nmain=abc\nmemorys=1e400\n"
             "ekisyou=42\nekisyou_buck=4\n[display]\nmemory=1\nplus=1\n");
  Start();
  EXPECT_EQ(reports_, (std::vector<Report>{
                          {"EConvertError", "'abc' は浮動小数点数ではありません"},
                          {"EOverflow", std::string(core::kOverflowMessage)},
                      }));
  // Zero is what Reset in Start left there; neither failed number changed its register.
  EXPECT_EQ(calc_.Regs().MainValue, 0);
  EXPECT_EQ(calc_.Regs().MemoryValue, 0);
  EXPECT_EQ(place_.top, 3);
  EXPECT_TRUE(place_.backup);
  EXPECT_EQ(display_.DisplayText().View(), "42");
  EXPECT_EQ(calc_.Regs().BackScreen.View(), "4");
  EXPECT_TRUE(Mark(core::Indicator::Memory));
  EXPECT_TRUE(Mark(core::Indicator::Plus));
  EXPECT_FALSE(Mark(core::Indicator::Minus));
}

// Numbers are written with the calculator's separator, so 0.5 becomes "0,5", which cannot be read
// back under '.'. The 3 has no fraction and reads the same under both, so there is exactly one
// report.
TEST_F(LoadSaveTest, CommaFileReadUnderPointReportsTheFraction) {
  place_.backup = true;
  calc_.SetSeparator(',');
  calc_.Regs().MainValue = 0.5;
  calc_.Regs().MemoryValue = 3;
  display_.SetDisplayText("7");
  settings::Save(path_, calc_, place_);
  EXPECT_NE(ReadBytes(path_).find("main=0,5\nmemorys=3\n"), std::string::npos);
  Start('.');
  EXPECT_EQ(reports_,
            (std::vector<Report>{{"EConvertError", "'0,5' は浮動小数点数ではありません"}}));
  EXPECT_EQ(calc_.Regs().MainValue, 0);
  EXPECT_EQ(calc_.Regs().MemoryValue, 3);
  EXPECT_EQ(display_.DisplayText().View(), "7");
}

TEST_F(LoadSaveTest, RefusedWriteEndsTheSave) {
  WriteBytes(path_, "[pos]\ntop=1\n");
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  settings_test::PermissionBitsHonoured asUser;
  // The superuser can write to a file whatever its mode. Where the file still opens for writing,
  // no refusal can be provoked and the test is skipped.
  if (settings_test::CanOpenForWriting(path_)) GTEST_SKIP() << "permission bits are ignored";
  place_.top = 50;
  try {
    settings::Save(path_, calc_, place_);
    // Reached only when Save returns without throwing; without this line the test would pass
    // although no error was raised.
    ADD_FAILURE() << "the save went through";
  } catch (const core::Exception& error) {
    EXPECT_EQ(error.Message(), path_ + " に書き込めません");
  }
  // A refused save leaves the old contents whole, neither emptied nor partly written.
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=1\n");
}

// --- the user's own file -----------------------------------------------------------------------

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits. A path
  // that cannot be examined gives 0, which matches none of the modes expected below.
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Neither widened by an open umask nor narrowed by a strict one.
TEST_F(LoadSaveTest, TheUsersOwnFileIsMadeForTheOwnerOnly) {
  // Umask 0 would let too wide a requested mode through unchanged, while 0277 would cut 0700 to
  // 0500 and 0600 to 0400. Getting 0700 and 0600 under both means the result does not depend on
  // the umask.
  for (const mode_t umask : {0000, 0277}) {
    SCOPED_TRACE(umask);
    // The loop variable hides the function of the same name, hence the leading "::". The umask
    // belongs to the whole process, so the old one is kept and put back right after the save.
    const mode_t old = ::umask(umask);
    // Each pass gets a folder of its own, config0 and then config191 (0277 in decimal), so both
    // the folders and the file are missing when Save starts.
    const std::string config = folder_.File("config" + std::to_string(umask));
    const settings::SettingsFile own(config + "/mirukaru/mirukaru.ini", true);
    place_.top = 3;
    settings::Save(own, calc_, place_);
    ::umask(old);
    EXPECT_EQ(ModeOf(config), 0700u);
    EXPECT_EQ(ModeOf(config + "/mirukaru"), 0700u);
    EXPECT_EQ(ModeOf(own.path), 0600u);
    // The settings file is the only entry, so the save leaves no helper file behind in the folder.
    EXPECT_EQ(settings_test::EntryCount(config + "/mirukaru"), 1u);
    // Start loads path_, which this test never writes, so top becomes the centred 394. The 3
    // expected below can then only come from the user's own file.
    Start();
    settings::Load(own, calc_, place_, 1280, 1024, nullptr);
    EXPECT_EQ(place_.top, 3);
  }
}

TEST_F(LoadSaveTest, AnExistingFolderAndFileKeepTheirModes) {
  const std::string config = folder_.File("mirukaru");
  ASSERT_EQ(::mkdir(config.c_str(), 0750), 0);
  // The mode given to mkdir is reduced by the umask, for example to 0700 under 0077, so chmod sets
  // the exact starting mode.
  ASSERT_EQ(::chmod(config.c_str(), 0750), 0);
  const settings::SettingsFile own(config + "/mirukaru.ini", true);
  WriteBytes(own.path, "[pos]\ntop=1\n");
  ASSERT_EQ(::chmod(own.path.c_str(), 0640), 0);
  settings::Save(own, calc_, place_);
  EXPECT_EQ(ModeOf(config), 0750u);
  EXPECT_EQ(ModeOf(own.path), 0640u);
}

TEST_F(LoadSaveTest, AFolderThatCannotBeMadeGivesTheWriteError) {
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0555), 0);
  settings_test::PermissionBitsHonoured asUser;
  if (settings_test::CanCreateIn(folder_.Path())) GTEST_SKIP() << "permission bits are ignored";
  // Both config and mirukaru are missing and the folder above them is read-only, so it is the
  // making of a folder that fails. The message still names the settings file, as for a refused
  // write.
  const settings::SettingsFile own(folder_.File("config/mirukaru/mirukaru.ini"), true);
  try {
    settings::Save(own, calc_, place_);
    ADD_FAILURE() << "the save went through";
  } catch (const core::Exception& error) {
    EXPECT_EQ(error.Message(), own.path + " に書き込めません");
  }
}

// The environment as it was, back when this goes.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied at once, because the pointer from getenv may stop being valid when
    // the variable is changed. An empty optional means the variable was unset, which is not the
    // same as set to an empty text.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Environment() {
    // Undone in reverse order, so a variable set twice ends with the value it had before the first
    // Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct ConfigRow {
  const char* name;
  const char* xdgConfigHome;  // nullptr: unset
  const char* home;
  const char* folder;  // nullptr: the account's home folder + "/.config"
};
void PrintTo(const ConfigRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class ConfigFolderTest : public testing::TestWithParam<ConfigRow> {};

TEST_P(ConfigFolderTest, FollowsTheBaseDirectoryRules) {
  Environment env;
  // Both variables are set or removed for every row, since a value inherited from the environment
  // of the test run could otherwise decide the result.
  env.Set("XDG_CONFIG_HOME", GetParam().xdgConfigHome);
  env.Set("HOME", GetParam().home);
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  // The account's folder is copied into a string before UserConfigFolder runs, because a later
  // getpwuid call may overwrite the record that account points to.
  const std::string expected =
      GetParam().folder ? GetParam().folder : std::string(account->pw_dir) + "/.config";
  EXPECT_EQ(settings::fs::UserConfigFolder(), expected);
}

// An empty or relative XDG_CONFIG_HOME counts as unset and HOME is used next. A relative HOME is
// passed over as well, which leaves the home folder in the account record, the same result as with
// no HOME at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConfigFolderTest,
    testing::Values(ConfigRow{"xdg_config_home", "/x/cfg", "/home/u", "/x/cfg"},
                    ConfigRow{"relative_xdg_config_home_ignored", "cfg", "/home/u",
                              "/home/u/.config"},
                    ConfigRow{"empty_xdg_config_home", "", "/home/u", "/home/u/.config"},
                    ConfigRow{"home_only", nullptr, "/home/u", "/home/u/.config"},
                    ConfigRow{"no_home", nullptr, nullptr, nullptr},
                    ConfigRow{"relative_home", nullptr, "home", nullptr}),
    [](const testing::TestParamInfo<ConfigRow>& info) { return std::string(info.param.name); });

}  // namespace
