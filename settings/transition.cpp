// Transitional: the old Load and Save on the running program's settings file, with the test
// override of its path, until the window passes its settings file itself. Remove this file and
// the matching declarations at the end of settings/settings.h once forms/, tests/forms/ and
// bench/forms_bench.cpp use the calls that take a SettingsFile.

#include "settings/settings.h"

namespace settings {
namespace {

std::string& PathOverride() {
  static std::string path;
  return path;
}

SettingsFile CurrentFile() {
  return PathOverride().empty() ? ProgramSettingsFile() : SettingsFile(PathOverride());
}

}  // namespace

void OverrideSettingsPathForTest(std::string path) { PathOverride() = std::move(path); }

void Load(core::Calculator& calc, WindowPlace& place, int screenWidth, int screenHeight,
          const LoadReport& report) {
  Load(CurrentFile(), calc, place, screenWidth, screenHeight, report);
}

void Save(const core::Calculator& calc, const WindowPlace& place) {
  Save(CurrentFile(), calc, place);
}

}  // namespace settings
