#pragma once

// Every call the settings code makes to the operating system's files, behind one small set of
// functions: file_system_posix.cpp implements them on Linux, file_system_win32.cpp on Windows.
// Called by profile_file.cpp (reads, the one replace per save, the save lock) and settings.cpp
// (the program's own path, the per-user folder, the install marker). Paths are UTF-8.
//
// A function that can fail says so in its result and never throws; the caller turns a failure
// into the write error.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace settings::fs {

// The characters that end a folder name in a path: "/" (and "\\" on Windows).
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// --- reading -----------------------------------------------------------------------------------

enum class ReadStatus {
  kRead,     // `bytes` holds the whole file
  kMissing,  // nothing at the path (a dangling symbolic link included)
  kFailed,   // something is there but it is no regular file or it cannot be read
};

// Reads a regular file whole. A FIFO or a device is never waited on: it reads as kFailed.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes);

// --- writing -----------------------------------------------------------------------------------

// The file a write at `path` has to change: where a chain of symbolic links ends (also when the
// last link dangles, so the file is made where the link points), else `path` itself. Links
// stay links. Empty when the chain does not end (a loop), and (on POSIX) when a link on the way
// lies in a folder that is sticky and writable by all and belongs neither to this process's
// user nor to the folder's owner: the rule the kernel applies to links it follows itself
// (fs.protected_symlinks), applied here because the chain is resolved by hand, so that a link
// planted by another user never redirects a write.
std::string WriteTarget(const std::string& path);

// How a file that does not exist yet is made. Either way its owner may read and write it,
// whatever the umask.
enum class NewFileMode {
  kUmask,      // read and write for all, less the process's umask, plus the owner's
  kOwnerOnly,  // read and write for the owner only (0600)
};

enum class ReplaceStatus {
  kReplaced,  // `target` now holds exactly `bytes`
  kNoTemp,    // no temporary file could be made beside it; `target` is unchanged
  kFailed,    // `target` is unchanged
};

// Replaces `target` (no symbolic link: see WriteTarget) with `bytes` in one step: a temporary
// file in the same folder named ".<name>.<hex>.tmp" gets the bytes and the old file's
// permissions and owner, is flushed to disk and renamed over `target`; then the folder is
// flushed. A crash at any moment leaves the old file or the new one, whole; a failure removes
// the temporary file. A new file is made as `mode` says.
ReplaceStatus ReplaceWhole(const std::string& target, std::string_view bytes, NewFileMode mode);

// Writes `bytes` over an existing `target` in place (from its start, then cut to their length,
// then flushed to disk), for a file that may be written in a folder that may not. Not atomic:
// only for when ReplaceWhole gives kNoTemp. False when the file cannot be opened for writing
// or a write fails.
bool WriteInPlace(const std::string& target, std::string_view bytes);

// Whether the existing file at `path` may be opened for writing by this process (root's
// overrides counted as the system counts them).
bool CanWrite(const std::string& path);

// Removes the temporary files ReplaceWhole leaves beside `target` when the process dies in the
// middle of a save (".<name>.<hex>.tmp"). Call it holding the SaveLock, so that no live save's
// file is taken.
void RemoveLeftoverTemps(const std::string& target);

// Whether `entry` (a file name) is one of the temporary files ReplaceWhole makes for a file
// named `name`: ".<name>.<hex>.tmp" with 1 to 16 lowercase hex digits.
inline bool IsTempOf(std::string_view entry, std::string_view name) {
  const std::string_view suffix = ".tmp";
  if (entry.size() < name.size() + 2 + suffix.size() + 1 || entry[0] != '.' ||
      entry.substr(1, name.size()) != name || entry[1 + name.size()] != '.' ||
      !entry.ends_with(suffix)) {
    return false;
  }
  const std::string_view hex =
      entry.substr(name.size() + 2, entry.size() - name.size() - 2 - suffix.size());
  if (hex.empty() || hex.size() > 16) return false;
  for (char c : hex) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// --- the save lock -----------------------------------------------------------------------------

// How long a save waits for another holder of the save lock before it gives up.
inline constexpr int kSaveLockWaitMilliseconds = 5000;

// An advisory lock that serialises the saves of every process on one settings file: held from
// construction to destruction, waiting for another holder at most kSaveLockWaitMilliseconds.
// On Linux it is flock on ".<name>.lock" beside `target` (on Windows LockFileEx), removed again
// by its last holder; where that file cannot be made (a folder that may not be written) the
// settings file itself is locked, which is sound there since only in-place writes can happen
// then. Without either, saves go unlocked.
class SaveLock {
 public:
  explicit SaveLock(const std::string& target);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  bool Held() const;
  // Another process held the lock for the whole wait: the save must not go ahead.
  bool Busy() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// --- places ------------------------------------------------------------------------------------

// The running program's file, symbolic links resolved; empty when it cannot be told.
std::string ProgramPath();

// Whether a file (of any kind) exists at `path`.
bool Exists(const std::string& path);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config, else the home folder of the user's account plus /.config (on Windows:
// %APPDATA%). Empty when there is none.
std::string UserConfigFolder();

enum class FolderStatus {
  kReady,    // the folder exists and is this user's own
  kForeign,  // someone else owns it, may write in it or may have put its link there (POSIX)
  kFailed,   // it does not exist and could not be made, or it cannot be reached
};

// The user's own folder of an installed copy, made or found and checked once, then held while
// a save goes on. A missing folder and its missing parents are made readable, writable and
// enterable by their owner only (0700). The folder must belong to this process's user and be
// writable by nobody else (no group or world write bit), since whoever may write in it could
// plant a link or a file there.
//
// On POSIX a symbolic link in the folder's place, and each link of a chain, is followed only
// when it belongs to this user or to the owner of the folder it stands in, or when that folder
// is writable by nobody else: a link another user may have put there is refused (kForeign),
// also in a folder without the sticky bit, where anyone may replace anything; the folder it
// leads to must pass the check above. The check is made on the folder as it was opened, and
// Path() reaches that very folder (through its open descriptor, /proc/self/fd/N), whatever
// becomes of its name in the meantime. On Windows Path() is `folder`, with no owner check: the
// folder's permissions are inherited from %APPDATA%, the user's own.
class OwnerOnlyFolder {
 public:
  explicit OwnerOnlyFolder(const std::string& folder);
  ~OwnerOnlyFolder();
  OwnerOnlyFolder(const OwnerOnlyFolder&) = delete;
  OwnerOnlyFolder& operator=(const OwnerOnlyFolder&) = delete;

  FolderStatus Status() const;
  // Where the file calls reach the folder while this lives; empty unless kReady.
  const std::string& Path() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace settings::fs
