#pragma once

// The settings file: where the window position, the backup switch and, with the switch on,
// the calculator's visible state persist between runs.
//
//   file_system.h   the operating system's file calls (one implementation per platform)
//   cp932.h         the code page of the file on disk
//   profile_file.h  ProfileText and ProfileFile, the initialization-file reader and writer
//   settings.h      where the file lives, Load and Save
//
// Who calls it: the calculator window loads while it is created and saves while it is
// destroyed; the probe does the same around a run of keys. Uses the core for the registers
// and the number texts; no window code.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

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

// Where a settings file is and how it is made when it is missing.
struct SettingsFile {
  SettingsFile(std::string filePath, bool userOwn = false)  // NOLINT: a plain path converts
      : path(std::move(filePath)), ownerOnly(userOwn) {}
  std::string path;
  // The user's own file in the user's configuration folder: a missing folder is made 0700
  // (with its missing parents), a missing file 0600. Otherwise a new file follows the umask.
  bool ownerOnly;
};

// The file beside a program that is run from a folder of its own: the program's path with
// the file name's last "." part replaced by ".ini", or ".ini" appended.
std::string SettingsPathFor(std::string_view programPath);

// The marker the install rules put beside an installed program (the same rule with
// ".installed"). Its presence says: this copy belongs to the system, so each user keeps the
// settings in their own configuration folder, and nothing is ever written beside it.
std::string InstallMarkerFor(std::string_view programPath);

// The settings file of a program: beside it, or with the install marker
// "<configFolder>/mirukaru/mirukaru.ini" (owner only). `configFolder` is the user's
// configuration folder (settings/file_system.h UserConfigFolder); an empty one gives an empty
// path, which reads as a missing file and refuses writes.
SettingsFile SettingsFileFor(std::string_view programPath, bool installed,
                             std::string_view configFolder);

// The settings file of the running program (its real path, symbolic links resolved).
SettingsFile ProgramSettingsFile();

// The window's size, the size of the face picture; a missing position centres it.
struct FaceSize {
  int width, height;
};
inline constexpr FaceSize kFaceSize{150, 235};

// The window system places a window at 16-bit coordinates (X11), so a stored top or left
// outside this range is brought to its nearest end when it is read: the window is shown where
// the file says as far as it can be, and the next save writes where it really was.
inline constexpr int kPlaceMin = -32768;
inline constexpr int kPlaceMax = 32767;

using LoadReport = std::function<void(const core::Exception&)>;

// Reads the file into the window and the calculator. A stored number that does not parse or
// overflows is handed to `report` and its register keeps its reset value; loading goes on.
void Load(const SettingsFile& file, core::Calculator& calc, WindowPlace& place, int screenWidth,
          int screenHeight, const LoadReport& report);

// Writes the window's place and switch and, with the switch on, the calculator's state into
// the file in one replace. A save that cannot be done throws core::Exception with
// "<path> に書き込めません" (or says that another copy holds the file, that the user's folder
// is not the user's alone, or that there is no folder at all) and leaves the old file whole;
// the caller reports it (the program shows it and ends with status 1).
void Save(const SettingsFile& file, const core::Calculator& calc, const WindowPlace& place);

}  // namespace settings
