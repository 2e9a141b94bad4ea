// The settings file on Windows (settings/file_system_win32.cpp under Load and Save): the file
// beside the program, folders with Japanese names, CR LF in a new file and an existing file's
// own line ends and encoding (UTF-16LE saved by an editor as "Unicode"), the read-only file's
// error text, nothing left beside the file, saves of several writers at once that lose
// nothing, and a lock held too long.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/calculator.h"
#include "core/errors.h"
#include "settings/cp932.h"
#include "settings/file_system.h"
#include "settings/profile_file.h"
#include "settings/settings.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  EXPECT_EQ(settings::fs::ReadWholeFile(path, bytes), settings::fs::ReadStatus::kRead) << path;
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

// The names in a folder.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A fresh folder with a Japanese name under the temporary folder, removed with what it holds.
class JapaneseFolder {
 public:
  JapaneseFolder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    path_ = Utf8(std::wstring(base, length)) + "ミルカル改 設定 " +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count_);
    EXPECT_TRUE(CreateDirectoryW(Wide(path_).c_str(), nullptr)) << path_;
  }
  ~JapaneseFolder() {
    for (const std::string& name : Entries(path_)) {
      const std::wstring file = Wide(File(name));
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(file.c_str());
    }
    RemoveDirectoryW(Wide(path_).c_str());
  }
  JapaneseFolder(const JapaneseFolder&) = delete;
  JapaneseFolder& operator=(const JapaneseFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  static inline int count_ = 0;
  std::string path_;
};

// A file as a Windows editor saves it as "Unicode": the byte order mark, then UTF-16LE (the
// machine's own order).
std::string Utf16LeFile(std::u16string_view text) {
  return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// A calculator to save and load, with its display.
struct Machine {
  Machine() { calc.Reset(); }
  core::PlainDisplay display;
  core::Calculator calc{display, '.'};
  settings::PlainPlace place;
};

// Loads the file into `machine`; no error is reported.
void LoadWithoutErrors(const std::string& path, Machine& machine) {
  std::vector<std::string> errors;
  settings::Load(path, machine.calc, machine.place, 1280, 1024,
                 [&](const core::Exception& error) { errors.push_back(error.what()); });
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(ProgramFile, IsTheRunningExecutableWithItsIniBesideIt) {
  const std::string program = settings::fs::ProgramPath();
  ASSERT_GT(program.size(), 3u);
  EXPECT_EQ(program.substr(1, 2), ":\\") << program;
  EXPECT_TRUE(program.ends_with("\\settings_tests.exe")) << program;
  EXPECT_TRUE(settings::fs::Exists(program));
  EXPECT_EQ(settings::SettingsPathFor(program), program.substr(0, program.size() - 4) + ".ini");
  EXPECT_EQ(settings::ProgramSettingsFile().path, settings::SettingsPathFor(program));
}

// Run from a copy in a folder with a Japanese name (program_in_japanese_folder.sh), which
// names the copy's Windows path in MIRUKARU_EXPECTED_PROGRAM: the program's own settings file
// is made beside it.
TEST(ProgramFile, InAJapaneseFolderKeepsItsSettingsBesideIt) {
  wchar_t expectedWide[32768];
  const DWORD length = GetEnvironmentVariableW(L"MIRUKARU_EXPECTED_PROGRAM", expectedWide, 32768);
  if (length == 0 || length >= 32768) GTEST_SKIP() << "not run from a copy";
  const std::string expected = Utf8(std::wstring(expectedWide, length));
  EXPECT_EQ(settings::fs::ProgramPath(), expected);
  const settings::SettingsFile file = settings::ProgramSettingsFile();
  EXPECT_EQ(file.path, expected.substr(0, expected.size() - 4) + ".ini");
  Machine machine;
  machine.place = settings::PlainPlace(1, 2, false);
  settings::Save(file, machine.calc, machine.place);
  EXPECT_EQ(ReadBytes(file.path), "[pos]\r\ntop=1\r\nleft=2\r\n\r\n[buckup]\r\nbool=0\r\n");
}

TEST(SettingsFile, NewFileInAJapaneseFolderHasCrLfLinesAndReadsBack) {
  JapaneseFolder folder;
  const std::string path = folder.File("ミルカル.ini");
  Machine saved;
  saved.place = settings::PlainPlace(-5, 1200, true);
  saved.calc.Digit('7');
  saved.calc.MemorySet();  // the memory mark lights
  saved.display.SetDisplayText("ミルカル");
  settings::Save(path, saved.calc, saved.place);

  EXPECT_EQ(ReadBytes(path),
            "[pos]\r\ntop=-5\r\nleft=1200\r\n\r\n"
            "[buckup]\r\nbool=1\r\nmain=0\r\nmemorys=7\r\n"
            "ekisyou=\x83\x7E\x83\x8B\x83\x4A\x83\x8B\r\nekisyou_buck=0\r\n\r\n"
            "[display]\r\nmemory=1\r\nplus=0\r\nminas=0\r\n");
  // Nothing else beside it: no temporary file, no lock file.
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"ミルカル.ini"});

  Machine loaded;
  LoadWithoutErrors(path, loaded);
  EXPECT_EQ(loaded.place.Top(), -5);
  EXPECT_EQ(loaded.place.Left(), 1200);
  EXPECT_TRUE(loaded.place.Backup());
  EXPECT_EQ(loaded.display.DisplayText(), "ミルカル");
  EXPECT_EQ(loaded.calc.Regs().MemoryValue, 7.0);
  EXPECT_TRUE(loaded.display.IndicatorShown(core::Indicator::Memory));
}

struct LineEndRow {
  const char* name;
  std::string before;
  std::string after;
};

void PrintTo(const LineEndRow& row, std::ostream* out) { *out << row.name; }

class ExistingFile : public testing::TestWithParam<LineEndRow> {};

// An existing file is changed in place of its values and keeps its own line ends.
TEST_P(ExistingFile, KeepsItsOwnLineEnds) {
  JapaneseFolder folder;
  const std::string path = folder.File("m.ini");
  WriteBytes(path, GetParam().before);
  Machine machine;
  machine.place = settings::PlainPlace(3, 4, false);
  settings::Save(path, machine.calc, machine.place);
  EXPECT_EQ(ReadBytes(path), GetParam().after);
  EXPECT_EQ(Entries(folder.Path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ExistingFile,
    testing::Values(LineEndRow{"lf", "[pos]\ntop=1\nleft=2\n; mine\n",
                               "[pos]\ntop=3\nleft=4\n; mine\n\n[buckup]\nbool=0\n"},
                    LineEndRow{"crlf", "[pos]\r\ntop=1\r\n",
                               "[pos]\r\ntop=3\r\nleft=4\r\n\r\n[buckup]\r\nbool=0\r\n"},
                    LineEndRow{"cr_only", "[pos]\rtop=1\r; mine\r",
                               "[pos]\rtop=3\r; mine\rleft=4\r\r[buckup]\rbool=0\r"},
                    // A file without a line end of its own gets the one of a new file.
                    LineEndRow{"none_yet", "[pos]",
                               "[pos]\r\ntop=3\r\nleft=4\r\n\r\n[buckup]\r\nbool=0\r\n"},
                    LineEndRow{"utf16", Utf16LeFile(u"; ミルカル é\r\n[pos]\r\ntop=1\r\n"),
                               Utf16LeFile(u"; ミルカル é\r\n[pos]\r\ntop=3\r\nleft=4\r\n\r\n"
                                           u"[buckup]\r\nbool=0\r\n")}),
    [](const testing::TestParamInfo<LineEndRow>& info) { return std::string(info.param.name); });

// A UTF-16 file's values are Unicode text: what code page 932 lacks comes back whole.
TEST(SettingsFile, Utf16FileInAJapaneseFolderLoadsAndSavesItsValuesWhole) {
  JapaneseFolder folder;
  const std::string path = folder.File("ミルカル.ini");
  WriteBytes(path, Utf16LeFile(u"[pos]\r\ntop=-5\r\nleft=1200\r\n[buckup]\r\nbool=1\r\n"
                               u"memorys=7\r\nekisyou=ミルカル é😀\r\nekisyou_buck=①\r\n"));
  Machine loaded;
  LoadWithoutErrors(path, loaded);
  EXPECT_EQ(loaded.place.Top(), -5);
  EXPECT_EQ(loaded.place.Left(), 1200);
  EXPECT_EQ(loaded.display.DisplayText(), "ミルカル é😀");
  EXPECT_EQ(loaded.calc.Regs().BackScreen, "①");
  EXPECT_EQ(loaded.calc.Regs().MemoryValue, 7.0);
  settings::Save(path, loaded.calc, loaded.place);
  EXPECT_EQ(ReadBytes(path),
            Utf16LeFile(u"[pos]\r\ntop=-5\r\nleft=1200\r\n[buckup]\r\nbool=1\r\n"
                        u"memorys=7\r\nekisyou=ミルカル é😀\r\nekisyou_buck=①\r\nmain=0\r\n\r\n"
                        u"[display]\r\nmemory=0\r\nplus=0\r\nminas=0\r\n"));
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"ミルカル.ini"});
}

TEST(SettingsFile, ReadOnlyFileIsRefusedWithItsFullPathAndKept) {
  JapaneseFolder folder;
  const std::string path = folder.File("m.ini");
  const std::string before = "[pos]\r\ntop=1\r\nleft=2\r\n";
  WriteBytes(path, before);
  ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  Machine machine;
  try {
    settings::Save(path, machine.calc, machine.place);
    ADD_FAILURE() << "the save went through";
  } catch (const core::Exception& error) {
    EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(Entries(folder.Path()).size(), 1u);
}

TEST(SettingsFile, MissingFolderIsRefusedWithTheFullPath) {
  JapaneseFolder folder;
  const std::string path = folder.File("無い\\m.ini");
  Machine machine;
  try {
    settings::Save(path, machine.calc, machine.place);
    ADD_FAILURE() << "the save went through";
  } catch (const core::Exception& error) {
    EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
  }
}

// A name so long that the temporary file beside it (".<name>.<16 hex>.tmp") exceeds what a
// file name may hold: no temporary file can be made, so an existing file is written in place
// and a new one is refused.
TEST(SettingsFile, WithoutRoomForATemporaryFileIsWrittenInPlace) {
  JapaneseFolder folder;
  const std::string path = folder.File(std::string(240, 'm') + ".ini");
  Machine machine;
  machine.place = settings::PlainPlace(7, 8, false);
  try {
    settings::Save(path, machine.calc, machine.place);
    ADD_FAILURE() << "a new file was made without a temporary file";
  } catch (const core::Exception& error) {
    EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
  }
  WriteBytes(path, "[pos]\r\ntop=1\r\nleft=2\r\n; kept\r\n");
  settings::Save(path, machine.calc, machine.place);
  EXPECT_EQ(ReadBytes(path),
            "[pos]\r\ntop=7\r\nleft=8\r\n; kept\r\n"
            "\r\n[buckup]\r\nbool=0\r\n");
  EXPECT_EQ(Entries(folder.Path()).size(), 1u);
}

TEST(FileSystem, ReadsMissingAsMissingAndAFolderAsFailed) {
  JapaneseFolder folder;
  std::string bytes;
  EXPECT_EQ(settings::fs::ReadWholeFile(folder.File("none.ini"), bytes),
            settings::fs::ReadStatus::kMissing);
  EXPECT_EQ(settings::fs::ReadWholeFile(folder.File("無い\\none.ini"), bytes),
            settings::fs::ReadStatus::kMissing);
  EXPECT_EQ(settings::fs::ReadWholeFile(folder.Path(), bytes), settings::fs::ReadStatus::kFailed);
}

TEST(FileSystem, LeftoverTemporaryFilesOfAKilledSaveGo) {
  JapaneseFolder folder;
  const std::string path = folder.File("m.ini");
  WriteBytes(folder.File(".m.ini.0123abcd.tmp"), "half");
  WriteBytes(folder.File(".m.ini.keep.tmp"), "not ours");  // not a hex name
  Machine machine;
  settings::Save(path, machine.calc, machine.place);
  std::vector<std::string> names = Entries(folder.Path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".m.ini.keep.tmp", "m.ini"}));
}

// Writers in several threads, each adding one to a stored count under the save lock: none of
// them may lose another's update.
TEST(SaveLock, SerialisesTheSavesOfSeveralWriters) {
  JapaneseFolder folder;
  const std::string path = folder.File("count.ini");
  constexpr int kThreads = 4, kUpdates = 25;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&] {
      settings::ProfileFile file(path);
      for (int i = 0; i < kUpdates; ++i) {
        file.Update([](settings::ProfileText& text) {
          text.WriteInteger("n", "count", text.ReadInteger("n", "count", 0) + 1);
        });
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(settings::ProfileFile(path).ReadInteger("n", "count", -1), kThreads * kUpdates);
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"count.ini"});
}

// A lock that another holder keeps for the whole wait (a few seconds) ends the save with its
// own message, and the file keeps its bytes.
TEST(SaveLock, ALockHeldPastTheBoundEndsTheSave) {
  JapaneseFolder folder;
  const std::string path = folder.File("m.ini");
  WriteBytes(path, "[pos]\r\ntop=5\r\n");
  {
    const settings::fs::SaveLock holder(path);
    ASSERT_TRUE(holder.Held());
    try {
      settings::ProfileFile(path).WriteInteger("pos", "top", 6);
      ADD_FAILURE() << "the write went through";
    } catch (const core::Exception& error) {
      EXPECT_EQ(std::string(error.what()), path + " は別のミルカル改が使用中です");
    }
    EXPECT_EQ(ReadBytes(path), "[pos]\r\ntop=5\r\n");
  }
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"m.ini"});
}

TEST(FileSystem, MakesAFolderWithItsMissingParents) {
  JapaneseFolder folder;
  const std::string inner = folder.File("設定") + "\\mirukaru";
  {
    const settings::fs::OwnerOnlyFolder held(inner);
    EXPECT_EQ(held.Status(), settings::fs::FolderStatus::kReady);
    EXPECT_EQ(held.Path(), inner);
  }
  EXPECT_TRUE(settings::fs::Exists(inner));
  RemoveDirectoryW(Wide(inner).c_str());
  RemoveDirectoryW(Wide(folder.File("設定")).c_str());
}

}  // namespace
