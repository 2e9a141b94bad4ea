#include "settings/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/number_text.h"
#include "settings/profile_file.h"

namespace settings {
namespace {

std::string& PathOverride() {
  static std::string path;
  return path;
}

// What an entry holds in the file.
enum class Kind {
  Integer,  // decimal; defaults to the centred window position
  YesNo,    // "1" or "0"
  Number,   // a number text, parsed and formatted with the run's decimal separator
  Text,     // stored and restored unchanged
};

// Where an entry's value lives in the program.
enum class Slot {
  Top,
  Left,
  Backup,
  MainValue,
  MemoryValue,
  DisplayText,
  BackScreen,
  MemoryMark,
  PlusMark,
  MinusMark,
};

struct Entry {
  std::string_view section;
  std::string_view key;
  Kind kind;
  Slot slot;
  std::string_view defaultValue;  // for YesNo, Number and Text
  bool backupOnly;                // read and written only with the backup switch on
};

// The file's entries, in the order they are read and written.
constexpr Entry kEntries[] = {
    {"pos", "top", Kind::Integer, Slot::Top, "", false},
    {"pos", "left", Kind::Integer, Slot::Left, "", false},
    {"buckup", "bool", Kind::YesNo, Slot::Backup, "0", false},
    {"buckup", "main", Kind::Number, Slot::MainValue, "0", true},
    {"buckup", "memorys", Kind::Number, Slot::MemoryValue, "0", true},
    {"buckup", "ekisyou", Kind::Text, Slot::DisplayText, "0", true},
    {"buckup", "ekisyou_buck", Kind::Text, Slot::BackScreen, "0", true},
    {"display", "memory", Kind::YesNo, Slot::MemoryMark, "0", true},
    {"display", "plus", Kind::YesNo, Slot::PlusMark, "0", true},
    {"display", "minas", Kind::YesNo, Slot::MinusMark, "0", true},
};

core::Indicator MarkOf(Slot slot) {
  switch (slot) {
    case Slot::PlusMark:
      return core::Indicator::Plus;
    case Slot::MinusMark:
      return core::Indicator::Minus;
    default:
      return core::Indicator::Memory;
  }
}

double& NumberOf(core::Registers& regs, Slot slot) {
  return slot == Slot::MainValue ? regs.MainValue : regs.MemoryValue;
}
double NumberOf(const core::Registers& regs, Slot slot) {
  return slot == Slot::MainValue ? regs.MainValue : regs.MemoryValue;
}

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < path.size()) {
      path.resize(static_cast<size_t>(length));
      break;
    }
    path.resize(path.size() * 2);
  }
  // A program file replaced while it runs (an upgrade) reads "<path> (deleted)".
  constexpr std::string_view kDeleted = " (deleted)";
  struct stat info {};
  if (path.ends_with(kDeleted) && ::stat(path.c_str(), &info) != 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

}  // namespace

std::string SettingsPathFor(std::string_view programPath) {
  const size_t slash = programPath.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = programPath.rfind('.');
  std::string path(programPath.substr(
      0, dot != std::string_view::npos && dot >= nameStart ? dot : programPath.size()));
  return path + ".ini";
}

std::string SettingsPath() {
  if (!PathOverride().empty()) return PathOverride();
  const std::string program = ExecutablePath();
  return program.empty() ? std::string() : SettingsPathFor(program);
}

void OverrideSettingsPathForTest(std::string path) { PathOverride() = std::move(path); }

void Load(core::Calculator& calc, WindowPlace& place, int screenWidth, int screenHeight,
          const std::function<void(const core::Exception&)>& report) {
  const ProfileFile file(SettingsPath());
  core::Display& screen = calc.Screen();
  bool backup = false;
  for (const Entry& entry : kEntries) {
    if (entry.backupOnly && !backup) continue;
    switch (entry.kind) {
      case Kind::Integer:
        if (entry.slot == Slot::Top) {
          place.SetTop(
              file.ReadInteger(entry.section, entry.key, (screenHeight - kWindowHeight) / 2));
        } else {
          place.SetLeft(
              file.ReadInteger(entry.section, entry.key, (screenWidth - kWindowWidth) / 2));
        }
        break;
      case Kind::YesNo: {
        const bool on = file.ReadBool(entry.section, entry.key, entry.defaultValue == "1");
        if (entry.slot == Slot::Backup) {
          place.SetBackup(on);
          backup = on;
        } else {
          screen.ShowIndicator(MarkOf(entry.slot), on);
        }
        break;
      }
      case Kind::Number:
        // A value that does not parse is reported; its register keeps the value Reset gave
        // it, and the rest of the file is still read.
        try {
          NumberOf(calc.Regs(), entry.slot) = core::Parse(
              file.ReadString(entry.section, entry.key, entry.defaultValue), calc.Separator());
        } catch (const core::Exception& error) {
          if (report) report(error);
        }
        break;
      case Kind::Text: {
        core::Text text(file.ReadString(entry.section, entry.key, entry.defaultValue));
        if (entry.slot == Slot::DisplayText) {
          screen.SetDisplayText(std::move(text));
        } else {
          calc.Regs().BackScreen = std::move(text);
        }
        break;
      }
    }
  }
}

void Save(const core::Calculator& calc, const WindowPlace& place) {
  ProfileFile file(SettingsPath());
  const core::Display& screen = calc.Screen();
  const bool backup = place.Backup();
  for (const Entry& entry : kEntries) {
    if (entry.backupOnly && !backup) continue;
    switch (entry.kind) {
      case Kind::Integer:
        file.WriteInteger(entry.section, entry.key,
                          entry.slot == Slot::Top ? place.Top() : place.Left());
        break;
      case Kind::YesNo:
        file.WriteBool(
            entry.section, entry.key,
            entry.slot == Slot::Backup ? backup : screen.IndicatorShown(MarkOf(entry.slot)));
        break;
      case Kind::Number:
        file.WriteString(entry.section, entry.key,
                         core::Format(NumberOf(calc.Regs(), entry.slot), calc.Separator()));
        break;
      case Kind::Text:
        file.WriteString(entry.section, entry.key,
                         entry.slot == Slot::DisplayText ? screen.DisplayText().View()
                                                         : calc.Regs().BackScreen.View());
        break;
    }
  }
}

}  // namespace settings
