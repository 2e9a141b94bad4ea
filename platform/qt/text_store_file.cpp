// The kept texts' file in the user's cache folder, read and replaced with plain system calls:
// the folder must be the user's own and writable by nobody else, the file a plain file of the
// user's own no larger than a store can be; anything else is not used.

#include "platform/qt/text_store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/text_store.h"

namespace platform::qt {
namespace {

constexpr const char* kFileName = "/drawn-texts";
// The most a store's texts, names and inks take, with room for its numbers.
constexpr off_t kLargestFile = static_cast<off_t>(kStoredInkBytesMost) + 512 * 1024;

std::string StoreFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/mirukaru";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/mirukaru";
  return {};
}

bool OwnFolder(const std::string& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> ReadTextStoreFile() {
  const std::string folder = StoreFolder();
  if (folder.empty() || !OwnFolder(folder)) return std::nullopt;
  const std::string path = folder + kFileName;
  // Not blocking: a pipe put in its place must not stall the start.
  const Fd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != ::geteuid() || info.st_size > kLargestFile) {
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got <= 0) return std::nullopt;
    done += static_cast<size_t>(got);
  }
  return bytes;
}

void WriteTextStoreFile(const std::string& bytes) {
  const std::string folder = StoreFolder();
  if (folder.empty()) return;
  // The folders missing on the way are made for the user alone.
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    if (::mkdir(folder.substr(0, end).c_str(), 0700) == 0)
      ::chmod(folder.substr(0, end).c_str(), 0700);
    if (end == std::string::npos) break;
  }
  if (!OwnFolder(folder)) return;
  std::string pattern = folder + kFileName + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return;
  bool written = true;
  for (size_t done = 0; written && done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    written = put > 0;
    if (written) done += static_cast<size_t>(put);
  }
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(name.data(), (folder + kFileName).c_str()) != 0) ::unlink(name.data());
}

}  // namespace platform::qt
