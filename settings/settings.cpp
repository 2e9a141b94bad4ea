// Where the settings file lives, and Load and Save (settings/settings.h): the file's values in
// file order, read and written one by one.

#include "settings/settings.h"

#include <algorithm>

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
// refused in words, and the user's own folder is made or must be the user's alone. The
// messages are built by joining, never by formatting: the path is data.
void PrepareFolder(const SettingsFile& file) {
  if (file.path.empty()) {
    throw core::Exception("設定ファイルを置くフォルダーが見つからないため、設定を保存できません");
  }
  if (!file.ownerOnly) return;
  const std::string folder = FolderOf(file.path);
  if (fs::MakeOwnerOnlyFolder(folder) == fs::FolderStatus::kForeign) {
    throw core::Exception(folder + " はほかのユーザーも変更できるフォルダーなので書き込めません");
  }
}

int IntoPlaceRange(int32_t stored) { return std::clamp<int32_t>(stored, kPlaceMin, kPlaceMax); }

// A stored number that does not parse is reported; its register keeps the value Reset gave
// it, and the rest of the file is still read.
void ReadNumber(const ProfileFile& file, std::string_view key, char separator, double& value,
                const LoadReport& report) {
  try {
    value = core::Parse(file.ReadString("buckup", key, "0"), separator);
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
  place.SetTop(
      IntoPlaceRange(file.ReadInteger("pos", "top", (screenHeight - kFaceSize.height) / 2)));
  place.SetLeft(
      IntoPlaceRange(file.ReadInteger("pos", "left", (screenWidth - kFaceSize.width) / 2)));
  const bool backup = file.ReadBool("buckup", "bool", false);
  place.SetBackup(backup);
  if (!backup) return;
  core::Registers& regs = calc.Regs();
  ReadNumber(file, "main", calc.Separator(), regs.MainValue, report);
  ReadNumber(file, "memorys", calc.Separator(), regs.MemoryValue, report);
  core::Display& screen = calc.Screen();
  screen.SetDisplayText(core::Text(file.ReadString("buckup", "ekisyou", "0")));
  regs.BackScreen = core::Text(file.ReadString("buckup", "ekisyou_buck", "0"));
  screen.ShowIndicator(core::Indicator::Memory, file.ReadBool("display", "memory", false));
  screen.ShowIndicator(core::Indicator::Plus, file.ReadBool("display", "plus", false));
  screen.ShowIndicator(core::Indicator::Minus, file.ReadBool("display", "minas", false));
}

void Save(const SettingsFile& settingsFile, const core::Calculator& calc,
          const WindowPlace& place) {
  const std::string& path = settingsFile.path;
  PrepareFolder(settingsFile);
  ProfileFile file(path,
                   settingsFile.ownerOnly ? fs::NewFileMode::kOwnerOnly : fs::NewFileMode::kUmask);
  file.Update([&](ProfileText& text) {
    const bool backup = place.Backup();
    text.WriteInteger("pos", "top", place.Top());
    text.WriteInteger("pos", "left", place.Left());
    text.WriteBool("buckup", "bool", backup);
    if (!backup) return;
    const core::Registers& regs = calc.Regs();
    const core::Display& screen = calc.Screen();
    text.WriteString("buckup", "main", core::Format(regs.MainValue, calc.Separator()));
    text.WriteString("buckup", "memorys", core::Format(regs.MemoryValue, calc.Separator()));
    text.WriteString("buckup", "ekisyou", screen.DisplayText().View());
    text.WriteString("buckup", "ekisyou_buck", regs.BackScreen.View());
    text.WriteBool("display", "memory", screen.IndicatorShown(core::Indicator::Memory));
    text.WriteBool("display", "plus", screen.IndicatorShown(core::Indicator::Plus));
    text.WriteBool("display", "minas", screen.IndicatorShown(core::Indicator::Minus));
  });
}

}  // namespace settings
