#pragma once

// The settings file: where the window position, the backup switch and, with the switch on,
// the calculator's visible state persist between runs.
//
//   profile_file.h  ProfileFile, the initialization-file reader and writer
//   settings.h      the file's place beside the program, Load and Save
//
// Who calls it: the calculator window loads while it is created and saves while it is
// destroyed; the probe does the same around a run of keys. Uses the core for the registers
// and the number texts; no window code.

#include <functional>
#include <string>

#include "core/calculator.h"

namespace settings {

// The window's side of the saved state: its position and the backup switch (the checked
// state of the backup menu item).
class WindowPlace {
 public:
  virtual ~WindowPlace() = default;
  virtual int Top() const = 0;
  virtual int Left() const = 0;
  virtual void SetTop(int top) = 0;
  virtual void SetLeft(int left) = 0;
  virtual bool Backup() const = 0;
  virtual void SetBackup(bool on) = 0;
};

// A WindowPlace held in plain members, for the probe, tests and benchmarks.
class PlainPlace : public WindowPlace {
 public:
  PlainPlace() = default;
  PlainPlace(int top, int left, bool backup) : top_(top), left_(left), backup_(backup) {}
  int Top() const override { return top_; }
  int Left() const override { return left_; }
  void SetTop(int top) override { top_ = top; }
  void SetLeft(int left) override { left_ = left; }
  bool Backup() const override { return backup_; }
  void SetBackup(bool on) override { backup_ = on; }

 private:
  int top_ = 0, left_ = 0;
  bool backup_ = false;
};

// The settings file of the running program: its real path (/proc/self/exe, symlinks resolved)
// with the file name's last "." part replaced by ".ini", or ".ini" appended.
std::string SettingsPath();
// The same rule for a given program path.
std::string SettingsPathFor(std::string_view programPath);
// Tests point the settings elsewhere; empty restores the program's own place.
void OverrideSettingsPathForTest(std::string path);

inline constexpr int kWindowWidth = 150;
inline constexpr int kWindowHeight = 235;

// Reads the file into the window and the calculator. A stored number that does not parse or
// overflows is handed to `report` and its register keeps its reset value; loading goes on.
void Load(core::Calculator& calc, WindowPlace& place, int screenWidth, int screenHeight,
          const std::function<void(const core::Exception&)>& report);

// Writes the file; the first write that fails throws and ends the save.
void Save(const core::Calculator& calc, const WindowPlace& place);

}  // namespace settings
