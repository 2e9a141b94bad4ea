// The settings code's file calls on Windows (settings/file_system.h says what each one does),
// built instead of file_system_posix.cpp. Paths are UTF-8 at the seam and UTF-16 towards the
// system: every call is the wide one, so folders with Japanese names work whatever the
// system's code page. Both "\" and "/" separate folders.
//
// Windows habits that differ from the POSIX side:
// - A file made new gets CR LF line ends, as Windows programs write them (the text handed in
//   has LF ends; a value never holds a line break). An existing file is written exactly as
//   handed in, so it keeps its own line ends.
// - The replace keeps the old file's security settings and attributes (ReplaceFileW); where
//   that call fails, MoveFileExW with write-through replaces it in one step all the same.
// - The save lock is a LockFileEx on ".<name>.lock" beside the file. Windows locks bar other
//   handles from the locked bytes, so the lock takes a byte far beyond any real file's end.
// - New files and folders get the folder's inherited permissions; in %APPDATA% they are the
//   user's own already.

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_system.h"
#include "unicode/utf.h"

namespace settings::fs {
namespace {

using unicode::Utf8;
using unicode::Wide;

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    const bool closed = handle_ == INVALID_HANDLE_VALUE || CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

size_t LastSeparator(const std::string& path) { return path.find_last_of(kPathSeparators); }

std::string NameOf(const std::string& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of `name` in the folder of `path`, keeping a path without a folder relative.
std::string Beside(const std::string& path, const std::string& name) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

// The text with every LF that has no CR before it written as CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

bool IsRegularFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The lock covers one byte at this offset: beyond any settings file, so that the writes of
// this process through other handles are never barred by it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

enum class LockResult { kLocked, kBusy, kFailed };

// LockFileEx has no time limit of its own: it is tried without waiting until `deadline` (a
// GetTickCount64 value).
LockResult LockExclusive(HANDLE file, ULONGLONG deadline) {
  for (;;) {
    OVERLAPPED where{};
    where.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
      return LockResult::kLocked;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) return LockResult::kFailed;
    if (GetTickCount64() >= deadline) return LockResult::kBusy;
    Sleep(10);
  }
}

bool DeletePending(HANDLE file) {
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
         info.DeletePending;
}

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share".
std::wstring WithoutLongPrefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadStatus::kMissing
                                                                          : ReadStatus::kFailed;
  }
  if (!IsRegularFile(file.Get())) return ReadStatus::kFailed;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) {
    bytes.reserve(static_cast<size_t>(size.QuadPart));
  }
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
      bytes.clear();
      return ReadStatus::kFailed;
    }
    if (got == 0) return ReadStatus::kRead;
    bytes.append(buffer, got);
  }
}

std::string WriteTarget(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  // A symbolic link: the file where it ends, as the system resolves it.
  Handle file(CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return GetLastError() == ERROR_CANT_RESOLVE_FILENAME ? std::string() : path;
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    if (length == 0) return path;
    if (length < final.size()) {
      final.resize(length);
      break;
    }
    final.resize(length + 1);
  }
  return Utf8(WithoutLongPrefix(final));
}

ReplaceStatus ReplaceWhole(const std::string& target, std::string_view bytes, NewFileMode mode) {
  (void)mode;  // see the file's opening comment
  const std::wstring wideTarget = Wide(target);
  const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ReplaceStatus::kFailed;

  const std::string prefix = "." + NameOf(target) + ".";
  static std::mt19937_64 random{std::random_device{}()};
  Handle temp;
  std::wstring tempPath;
  for (int attempt = 0; attempt < 100 && !temp; ++attempt) {
    char suffix[17];
    const auto [end, error] = std::to_chars(suffix, suffix + 16, random(), 16);
    (void)error;
    tempPath = Wide(Beside(target, prefix + std::string(suffix, end) + ".tmp"));
    temp.Reset(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!temp && GetLastError() != ERROR_FILE_EXISTS) return ReplaceStatus::kNoTemp;
  }
  if (!temp) return ReplaceStatus::kNoTemp;

  const std::string text = exists ? std::string(bytes) : WithCrLf(bytes);
  bool done = WriteAll(temp.Get(), text) && FlushFileBuffers(temp.Get());
  done = temp.Close() && done;
  if (done) {
    done = (exists && ReplaceFileW(wideTarget.c_str(), tempPath.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
           MoveFileExW(tempPath.c_str(), wideTarget.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!done) {
    DeleteFileW(tempPath.c_str());
    return ReplaceStatus::kFailed;
  }
  return ReplaceStatus::kReplaced;
}

bool WriteInPlace(const std::string& target, std::string_view bytes) {
  Handle file(CreateFileW(Wide(target).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || !IsRegularFile(file.Get())) return false;
  // Over the old bytes first and cut afterwards: a write that fails half way keeps the rest
  // of the old file rather than nothing.
  const bool done =
      WriteAll(file.Get(), bytes) && SetEndOfFile(file.Get()) && FlushFileBuffers(file.Get());
  return file.Close() && done;
}

bool CanWrite(const std::string& path) {
  // The read-only attribute bars every user; asked first, since Wine lets root open such a
  // file for writing all the same.
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;
  }
  return static_cast<bool>(Handle(CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

void RemoveLeftoverTemps(const std::string& target) {
  const std::string name = NameOf(target);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(Beside(target, "." + name + ".*.tmp")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> leftovers;
  do {
    if (IsTempOf(Utf8(found.cFileName), name)) {
      leftovers.push_back(Wide(Beside(target, Utf8(found.cFileName))));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::wstring& path : leftovers) DeleteFileW(path.c_str());
}

struct SaveLock::State {
  Handle file;
  std::wstring lockPath;  // empty when the settings file itself is locked
  bool busy = false;
};

SaveLock::SaveLock(const std::string& target) : state_(std::make_unique<State>()) {
  const ULONGLONG deadline = GetTickCount64() + kSaveLockWaitMilliseconds;
  const std::wstring lockPath = Wide(Beside(target, "." + NameOf(target) + ".lock"));
  // The last holder deletes the lock file. Until its last handle is closed the name refuses
  // new openers (access denied) and a process that already has it open finds, once it holds
  // the lock, that its file is going: both try again.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    Handle file(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file) {
      // Access denied is also what a folder that may not be written answers: give up on the
      // lock file after a short while.
      if (GetLastError() != ERROR_ACCESS_DENIED || attempt >= 50) break;
      Sleep(1);
      continue;
    }
    const LockResult locked = LockExclusive(file.Get(), deadline);
    state_->busy = locked == LockResult::kBusy;
    if (locked != LockResult::kLocked) return;
    if (!DeletePending(file.Get())) {
      state_->file.Reset(file.Release());
      state_->lockPath = lockPath;
      return;
    }
  }
  Handle file(CreateFileW(Wide(target).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || !IsRegularFile(file.Get())) return;
  const LockResult locked = LockExclusive(file.Get(), deadline);
  state_->busy = locked == LockResult::kBusy;
  if (locked == LockResult::kLocked) state_->file.Reset(file.Release());
}

SaveLock::~SaveLock() {
  if (!state_->lockPath.empty()) DeleteFileW(state_->lockPath.c_str());
  state_->file.Close();
}

bool SaveLock::Held() const { return static_cast<bool>(state_->file); }

bool SaveLock::Busy() const { return state_->busy; }

std::string ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Utf8(WithoutLongPrefix(path));
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string UserConfigFolder() {
  std::wstring value(32768, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(L"APPDATA", value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return {};
  value.resize(length);
  return Utf8(value);
}

struct OwnerOnlyFolder::State {
  std::string path;
  FolderStatus status = FolderStatus::kFailed;
};

OwnerOnlyFolder::OwnerOnlyFolder(const std::string& folder) : state_(std::make_unique<State>()) {
  // Each folder on the way, after the drive ("C:") or the share ("\\server\share").
  for (size_t end = folder.find_first_of(kPathSeparators, 1);;
       end = folder.find_first_of(kPathSeparators, end + 1)) {
    const std::string part = folder.substr(0, end);
    if (!part.empty() && part.back() != ':') CreateDirectoryW(Wide(part).c_str(), nullptr);
    if (end == std::string::npos) break;
  }
  const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
  // The folder's permissions are inherited from %APPDATA%, the user's own (see above).
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    state_->path = folder;
    state_->status = FolderStatus::kReady;
  }
}

OwnerOnlyFolder::~OwnerOnlyFolder() = default;

FolderStatus OwnerOnlyFolder::Status() const { return state_->status; }

const std::string& OwnerOnlyFolder::Path() const { return state_->path; }

}  // namespace settings::fs
