// Where the settings file lives, and Load and Save (settings/settings.h): one table names every
// key of the file, in the file's order, and both read it.

#include "settings/settings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "core/number_text.h"
#include "settings/file_system.h"
#include "settings/profile_file.h"

namespace settings {
namespace {

// The program's path without the file name's last "." part.
std::string_view WithoutExtension(std::string_view programPath) {
  const size_t slash = programPath.find_last_of(fs::kPathSeparators);
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = programPath.rfind('.');
  return programPath.substr(
      0, dot != std::string_view::npos && dot >= nameStart ? dot : programPath.size());
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(fs::kPathSeparators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Before a save: a file with no place at all (no configuration folder could be found) is
// refused in words, and the user's own folder is made or must be the user's alone; `held`
// keeps it as it was checked. Returns the path the save reaches the file by. The messages are
// built by joining, never by formatting: the path is data.
std::string PrepareFolder(const SettingsFile& file, std::optional<fs::OwnerOnlyFolder>& held) {
  if (file.path.empty()) {
    throw core::Exception("設定ファイルを置くフォルダーが見つからないため、設定を保存できません");
  }
  if (!file.ownerOnly) return file.path;
  const std::string folder = FolderOf(file.path);
  held.emplace(folder);
  switch (held->Status()) {
    case fs::FolderStatus::kReady:
      break;
    case fs::FolderStatus::kForeign:
      throw core::Exception(folder + " はほかのユーザーも変更できるフォルダーなので書き込めません");
    case fs::FolderStatus::kFailed:
      throw core::Exception(file.path + " に書き込めません");
  }
  return held->Path() + file.path.substr(folder.size());
}

int IntoPlaceRange(int32_t stored) { return std::clamp<int32_t>(stored, kPlaceMin, kPlaceMax); }

// The saved state in the file's terms: the numbers as their texts. Its start values are what
// a missing key reads as (the place is centred by Load).
struct SavedState {
  int32_t top = 0, left = 0;
  bool backup = false;
  std::string main = "0", memory = "0";
  std::string display = "0", backScreen = "0";
  bool memoryMark = false, plusMark = false, minusMark = false;
};

// A key's value in SavedState; its type is how the file holds it (ReadInteger, ReadBool,
// ReadString and their writes).
using Field = std::variant<int32_t SavedState::*, bool SavedState::*, std::string SavedState::*>;

struct Setting {
  std::string_view section, key;
  Field field;
  bool backedUp;  // read and written only with the backup switch on
};

// Every key of the file, in the file's order; the backed-up ones last, after the switch.
const Setting kSettings[] = {
    {"pos", "top", &SavedState::top, false},
    {"pos", "left", &SavedState::left, false},
    {"buckup", "bool", &SavedState::backup, false},
    {"buckup", "main", &SavedState::main, true},
    {"buckup", "memorys", &SavedState::memory, true},
    {"buckup", "ekisyou", &SavedState::display, true},
    {"buckup", "ekisyou_buck", &SavedState::backScreen, true},
    {"display", "memory", &SavedState::memoryMark, true},
    {"display", "plus", &SavedState::plusMark, true},
    {"display", "minas", &SavedState::minusMark, true},
};

// A stored number that does not parse is reported; its register keeps the value it had (the
// one Reset gave it), and the rest of the state is still set.
void SetNumber(const std::string& text, char separator, double& value, const LoadReport& report) {
  try {
    value = core::Parse(text, separator);
  } catch (const core::Exception& error) {
    if (report) report(error);
  }
}

}  // namespace

std::string SettingsPathFor(std::string_view programPath) {
  return std::string(WithoutExtension(programPath)) + ".ini";
}

std::string InstallMarkerFor(std::string_view programPath) {
  return std::string(WithoutExtension(programPath)) + ".installed";
}

SettingsFile SettingsFileFor(std::string_view programPath, bool installed,
                             std::string_view configFolder) {
  if (!installed) return SettingsFile(SettingsPathFor(programPath));
  if (configFolder.empty()) return SettingsFile(std::string(), true);
  return SettingsFile(std::string(configFolder) + "/mirukaru/mirukaru.ini", true);
}

SettingsFile ProgramSettingsFile() {
  const std::string program = fs::ProgramPath();
  if (program.empty()) return SettingsFile(std::string());
  const bool installed = fs::Exists(InstallMarkerFor(program));
  return SettingsFileFor(program, installed, installed ? fs::UserConfigFolder() : std::string());
}

void Load(const SettingsFile& settingsFile, core::Calculator& calc, WindowPlace& place,
          int screenWidth, int screenHeight, const LoadReport& report) {
  const ProfileFile file(settingsFile.path);
  SavedState saved;
  saved.top = (screenHeight - kFaceSize.height) / 2;
  saved.left = (screenWidth - kFaceSize.width) / 2;
  for (const Setting& setting : kSettings) {
    if (setting.backedUp && !saved.backup) break;
    std::visit(
        [&](auto member) {
          auto& value = saved.*member;
          using Value = std::remove_reference_t<decltype(value)>;
          if constexpr (std::is_same_v<Value, int32_t>) {
            value = file.ReadInteger(setting.section, setting.key, value);
          } else if constexpr (std::is_same_v<Value, bool>) {
            value = file.ReadBool(setting.section, setting.key, value);
          } else {
            value = file.ReadString(setting.section, setting.key, value);
          }
        },
        setting.field);
  }
  place.SetTop(IntoPlaceRange(saved.top));
  place.SetLeft(IntoPlaceRange(saved.left));
  place.SetBackup(saved.backup);
  if (!saved.backup) return;
  core::Registers& regs = calc.Regs();
  SetNumber(saved.main, calc.Separator(), regs.MainValue, report);
  SetNumber(saved.memory, calc.Separator(), regs.MemoryValue, report);
  core::Display& screen = calc.Screen();
  screen.SetDisplayText(core::Text(saved.display));
  regs.BackScreen = core::Text(saved.backScreen);
  screen.ShowIndicator(core::Indicator::Memory, saved.memoryMark);
  screen.ShowIndicator(core::Indicator::Plus, saved.plusMark);
  screen.ShowIndicator(core::Indicator::Minus, saved.minusMark);
}

void Save(const SettingsFile& settingsFile, const core::Calculator& calc,
          const WindowPlace& place) {
  std::optional<fs::OwnerOnlyFolder> ownFolder;
  const std::string reachedAs = PrepareFolder(settingsFile, ownFolder);
  ProfileFile file(settingsFile.path,
                   settingsFile.ownerOnly ? fs::NewFileMode::kOwnerOnly : fs::NewFileMode::kUmask,
                   reachedAs);
  SavedState saved;
  saved.top = place.Top();
  saved.left = place.Left();
  saved.backup = place.Backup();
  if (saved.backup) {
    const core::Registers& regs = calc.Regs();
    const core::Display& screen = calc.Screen();
    saved.main = core::Format(regs.MainValue, calc.Separator());
    saved.memory = core::Format(regs.MemoryValue, calc.Separator());
    saved.display = screen.DisplayText().View();
    saved.backScreen = regs.BackScreen.View();
    saved.memoryMark = screen.IndicatorShown(core::Indicator::Memory);
    saved.plusMark = screen.IndicatorShown(core::Indicator::Plus);
    saved.minusMark = screen.IndicatorShown(core::Indicator::Minus);
  }
  file.Update([&saved](ProfileText& text) {
    for (const Setting& setting : kSettings) {
      if (setting.backedUp && !saved.backup) break;
      std::visit(
          [&](auto member) {
            const auto& value = saved.*member;
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, int32_t>) {
              text.WriteInteger(setting.section, setting.key, value);
            } else if constexpr (std::is_same_v<Value, bool>) {
              text.WriteBool(setting.section, setting.key, value);
            } else {
              text.WriteString(setting.section, setting.key, value);
            }
          },
          setting.field);
    }
  });
}

}  // namespace settings
