// The settings code's file calls on Linux (settings/file_system.h says what each one does): POSIX
// calls, with Linux's /proc/self and O_PATH for the program's path and the held folder. Built
// for every target but Windows.

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "settings/file_system.h"

namespace settings::fs {
namespace {

// Owns one descriptor and closes it on every way out of a scope; a negative number means none is
// held. Copying is barred because two owners would close the same number twice, and the second
// close could hit a file opened in between.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Hands back close's result so that a writer can count a late error as a failed save. With
  // nothing held it gives 0 and makes no system call.
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// "/etc/app.ini" gives "/etc", "/app.ini" gives "/" and "app.ini" gives ".", so the result can be
// opened as a folder in each case.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `folder` + "/" + `name`, keeping a path without a folder relative.
std::string Beside(const std::string& path, const std::string& name) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// A write may take fewer bytes than offered, so the part taken is dropped from the front and the
// rest offered again.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

using Clock = std::chrono::steady_clock;

enum class LockResult { kLocked, kBusy, kFailed };

// flock has no time limit of its own: it is tried without blocking until `deadline`.
LockResult LockExclusive(int fd, Clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::kLocked;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockResult::kFailed;
    // Checked after the attempt, so even a deadline already past gets one try.
    if (Clock::now() >= deadline) return LockResult::kBusy;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Whether the kernel would follow the symbolic link at `link` (its lstat `info`) for this
// process under fs.protected_symlinks: in a folder that is sticky and writable by all, only a
// link of this user or of the folder's owner.
bool MayFollow(const std::string& link, const struct stat& info) {
  struct stat folder {};
  // A folder that cannot be examined counts as a refusal, which makes WriteTarget return an empty
  // path.
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  // Both bits are needed: mode 1777 is shared, while 0777 without the sticky bit is not, and there
  // any link is followed.
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || info.st_uid == ::geteuid() || info.st_uid == folder.st_uid;
}

// Flushes the folder's entry list, so that a rename in it survives a crash.
void SyncFolder(const std::string& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // No result is passed on: the rename has already happened, so the save stands either way.
  if (fd) ::fsync(fd.Get());
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The type is then tested on the
  // open descriptor, so the file tested is the file read.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadStatus::kFailed;
  // Only a hint: the loop reads until read gives 0, so a file that changes size meanwhile is still
  // read to its end.
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes.clear();
      return ReadStatus::kFailed;
    }
    if (got == 0) return ReadStatus::kRead;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

std::string WriteTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    // A name with nothing behind it ends the chain too, which is how the place a dangling link
    // points to is returned.
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    if (!MayFollow(current, info)) return {};
    // Some links, such as those in /proc, report size 0, hence the PATH_MAX fallback. readlink
    // adds no terminator, so the string is cut to the returned length below.
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length <= 0) return current;
    link.resize(static_cast<size_t>(length));
    // A relative link counts from the folder it lies in: "/etc/app.ini" pointing to "conf/a.ini"
    // leads to "/etc/conf/a.ini".
    current = link.front() == '/' ? link : Beside(current, link);
  }
  return {};
}

ReplaceStatus ReplaceWhole(const std::string& target, std::string_view bytes, NewFileMode mode) {
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return ReplaceStatus::kFailed;

  const std::string prefix = "." + NameOf(target) + ".";
  static std::mt19937_64 random{std::random_device{}()};
  // A replacement starts at 0600, so nobody else can open it before it gets the old file's mode.
  const mode_t createMode = exists || mode == NewFileMode::kOwnerOnly ? 0600 : 0666;
  Fd temp;
  std::string tempPath;
  for (int attempt = 0; attempt < 100 && !temp; ++attempt) {
    char suffix[17];
    // 64 bits take at most 16 hex digits, so the conversion always fits, and IsTempOf accepts the
    // same range. No terminator is written; `end` marks the length.
    const auto [end, error] = std::to_chars(suffix, suffix + 16, random(), 16);
    (void)error;
    tempPath = Beside(target, prefix + std::string(suffix, end) + ".tmp");
    temp.Reset(
        ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, createMode));
    // Only a name already taken is worth another random one. `temp` is empty here, so Reset closes
    // nothing and errno is still the one open set.
    if (!temp && errno != EEXIST) return ReplaceStatus::kNoTemp;
  }
  if (!temp) return ReplaceStatus::kNoTemp;

  bool done = true;
  struct stat made {};
  if (exists) {
    done = ::fchmod(temp.Get(), old.st_mode & 07777) == 0;
    if (done && ::fstat(temp.Get(), &made) == 0 &&
        (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
      // An ordinary user may not give files away, so a refusal does not stop the save.
      [[maybe_unused]] const int ignored = ::fchown(temp.Get(), old.st_uid, old.st_gid);
    }
  } else {
    // A umask that takes the owner's own bits (277) would make a file no later save may write.
    done =
        ::fstat(temp.Get(), &made) == 0 &&
        ((made.st_mode & 0600) == 0600 || ::fchmod(temp.Get(), (made.st_mode & 07777) | 0600) == 0);
  }
  // The bytes must be on disk before the rename, or a crash could leave the target's name on a
  // file without its contents.
  done = done && WriteAll(temp.Get(), bytes) && ::fsync(temp.Get()) == 0;
  // Close stands first so that it runs even after an earlier failure.
  done = temp.Close() == 0 && done;
  done = done && ::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!done) {
    ::unlink(tempPath.c_str());
    return ReplaceStatus::kFailed;
  }
  SyncFolder(FolderOf(target));
  return ReplaceStatus::kReplaced;
}

bool WriteInPlace(const std::string& target, std::string_view bytes) {
  // Neither O_CREAT nor O_TRUNC: the file must exist already, and its old bytes stay until they
  // are written over.
  Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Over the old bytes first and cut afterwards: a write that fails half way keeps the rest
  // of the old file rather than nothing.
  bool done = WriteAll(fd.Get(), bytes) &&
              ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) == 0 &&
              ::fsync(fd.Get()) == 0;
  return fd.Close() == 0 && done;
}

bool CanWrite(const std::string& path) {
  // Opening without O_TRUNC leaves the contents alone; the temporary Fd closes the file at the end
  // of the statement.
  return static_cast<bool>(Fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)));
}

void RemoveLeftoverTemps(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string name = NameOf(target);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  // Names are gathered first and removed after the scan, since readdir need not give steady
  // results while entries disappear.
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsTempOf(entry->d_name, name)) leftovers.push_back(Beside(target, entry->d_name));
  }
  ::closedir(dir);
  for (const std::string& path : leftovers) ::unlink(path.c_str());
}

struct SaveLock::State {
  Fd fd;
  std::string lockPath;  // empty when the settings file itself is locked
  bool busy = false;
};

// Tries the lock file first and `target` itself only when the lock file cannot be opened or the
// attempts run out. One deadline covers both, so the fallback does not start the wait anew.
SaveLock::SaveLock(const std::string& target) : state_(std::make_unique<State>()) {
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(kSaveLockWaitMilliseconds);
  const std::string lockPath = Beside(target, "." + NameOf(target) + ".lock");
  // The last holder removes the lock file; a process that opened it before that finds, once it
  // holds the lock, that the name leads elsewhere, and tries again.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // Without O_EXCL all processes open the same file. O_NOFOLLOW makes a symbolic link under this
    // name fail the open, which leads to the fallback.
    Fd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600));
    if (!fd) break;
    const LockResult locked = LockExclusive(fd.Get(), deadline);
    state_->busy = locked == LockResult::kBusy;
    if (locked != LockResult::kLocked) return;
    struct stat held {
    }, named{};
    // Say A holds the lock and B waits on the same file. A unlinks it and closes, B gets the lock
    // on a file without a name, and C creates and locks a new one: both would save at once.
    // Comparing device and inode makes B drop its lock and try again.
    if (::fstat(fd.Get(), &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      state_->fd.Reset(fd.Release());
      state_->lockPath = lockPath;
      return;
    }
  }
  Fd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const LockResult locked = LockExclusive(fd.Get(), deadline);
  state_->busy = locked == LockResult::kBusy;
  // `lockPath` stays empty here, which keeps the destructor from deleting the settings file.
  if (locked == LockResult::kLocked) state_->fd.Reset(fd.Release());
}

SaveLock::~SaveLock() {
  // Unlinked while the lock is still held: after the close, another process could hold the lock
  // and would lose its file's name.
  if (!state_->lockPath.empty()) ::unlink(state_->lockPath.c_str());
  state_->fd.Close();
}

bool SaveLock::Held() const { return static_cast<bool>(state_->fd); }

bool SaveLock::Busy() const { return state_->busy; }

std::string ProgramPath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    // readlink cuts a long path without saying so, so a result that fills the buffer may be
    // incomplete and is read again into one twice as large (256, 512, ...).
    if (static_cast<size_t>(length) < path.size()) {
      path.resize(static_cast<size_t>(length));
      break;
    }
    path.resize(path.size() * 2);
  }
  // A program file replaced while it runs (an upgrade) reads "<path> (deleted)".
  constexpr std::string_view kDeleted = " (deleted)";
  struct stat info {};
  // The ending is cut only when nothing exists under the full name, so a program really named that
  // way keeps its name.
  if (path.ends_with(kDeleted) && ::stat(path.c_str(), &info) != 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string UserConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an account entry gives 0 with `found` null, so both are tested. `pw_dir` points
  // into `buffer` and is copied before that goes.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::string(found->pw_dir) + "/.config";
  }
  return {};
}

struct OwnerOnlyFolder::State {
  Fd fd;             // the folder as it was checked (O_PATH)
  std::string path;  // /proc/self/fd/<fd>
  FolderStatus status = FolderStatus::kFailed;
};

OwnerOnlyFolder::OwnerOnlyFolder(const std::string& folder) : state_(std::make_unique<State>()) {
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    // The mode again past the umask, on what was made: never through a link put there since.
    if (!part.empty() && ::mkdir(part.c_str(), 0700) == 0) {
      ::fchmodat(AT_FDCWD, part.c_str(), 0700, AT_SYMLINK_NOFOLLOW);
    }
    if (end == std::string::npos) break;
  }
  // From the folder's name in its parent, link by link: each entry is opened without following
  // it and looked at as opened, so nothing can be swapped in between the look and the use.
  // O_PATH asks for no read permission, only for the search permission a path needs anyway.
  Fd holder(::open(FolderOf(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string name = NameOf(folder);
  for (int hops = 0; holder && hops < 40; ++hops) {
    Fd entry(::openat(holder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {
    }, holderInfo{};
    if (!entry || ::fstat(entry.Get(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
      if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        state_->status = FolderStatus::kForeign;
        return;
      }
      state_->path = "/proc/self/fd/" + std::to_string(entry.Get());
      state_->fd.Reset(entry.Release());
      state_->status = FolderStatus::kReady;
      return;
    }
    if (!S_ISLNK(info.st_mode) || ::fstat(holder.Get(), &holderInfo) != 0) return;
    const bool othersMayWrite = (holderInfo.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersMayWrite && info.st_uid != ::geteuid() && info.st_uid != holderInfo.st_uid) {
      state_->status = FolderStatus::kForeign;
      return;
    }
    // The text of the link that was looked at, not of whatever bears its name by now.
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(entry.Get(), "", link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size()) return;
    link.resize(static_cast<size_t>(length));
    while (link.size() > 1 && link.back() == '/') link.pop_back();
    const size_t slash = link.rfind('/');
    name = slash == std::string::npos ? link : link.substr(slash + 1);
    if (name.empty()) name = ".";  // a link to "/"
    const std::string via =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : link.substr(0, slash));
    // Links on the way to the link's last name are followed as the system follows them.
    holder.Reset(::openat(holder.Get(), via.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
}

OwnerOnlyFolder::~OwnerOnlyFolder() = default;

FolderStatus OwnerOnlyFolder::Status() const { return state_->status; }

const std::string& OwnerOnlyFolder::Path() const { return state_->path; }

}  // namespace settings::fs
