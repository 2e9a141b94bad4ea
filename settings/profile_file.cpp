#include "settings/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>

#include "core/errors.h"
#include "settings/cp932.h"

namespace settings {
namespace {

constexpr size_t kValueLimit = 1023;  // bytes of code page 932
constexpr size_t kChunk = size_t{1} << 18;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Names in code page 932; a double-byte character is compared whole, its trail byte unfolded.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsCp932Lead(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Opens an existing regular file for reading, without blocking on a FIFO or a device; `missing`
// tells a file that is not there from one that cannot be read or is no regular file.
Fd OpenRegular(const std::string& path, struct stat* info, bool* missing) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  *missing = !fd && errno == ENOENT;
  if (fd && (::fstat(fd.Get(), info) != 0 || !S_ISREG(info->st_mode))) fd.Close();
  return fd;
}

// The file line by line ("\n" ends a line), in chunks; a line is copied only where it spans
// two chunks, so memory stays within one chunk plus the longest line.
class LineReader {
 public:
  // `sizeHint`, the file's size when opened, keeps the buffer small for a small file.
  LineReader(int fd, uint64_t sizeHint)
      : fd_(fd),
        size_(static_cast<size_t>(std::clamp<uint64_t>(sizeHint + 1, 4096, kChunk))),
        buffer_(std::make_unique_for_overwrite<char[]>(size_)) {}

  struct Line {
    std::string_view text;  // without the "\n"
    uint64_t offset;        // of its first byte
    bool newline;           // ended by "\n" (not the end of the file)
  };

  bool Next(Line& line) {
    carry_.clear();
    const uint64_t start = position_;
    for (;;) {
      if (begin_ < end_) {
        const char* at = buffer_.get() + begin_;
        const size_t left = end_ - begin_;
        if (const void* found = std::memchr(at, '\n', left)) {
          const size_t length = static_cast<size_t>(static_cast<const char*>(found) - at);
          if (carry_.empty()) {
            line.text = std::string_view(at, length);
          } else {
            carry_.append(at, length);
            line.text = carry_;
          }
          begin_ += length + 1;
          position_ += length + 1;
          line.offset = start;
          line.newline = true;
          return true;
        }
        carry_.append(at, left);
        position_ += left;
        begin_ = end_;
      }
      if (eof_) break;
      ssize_t got;
      do {
        got = ::read(fd_, buffer_.get(), size_);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) {
        eof_ = true;
        failed_ = got < 0;
      } else {
        begin_ = 0;
        end_ = static_cast<size_t>(got);
      }
    }
    if (position_ == start) return false;
    line.text = carry_;
    line.offset = start;
    line.newline = false;
    return true;
  }

  bool Failed() const { return failed_; }

 private:
  int fd_;
  size_t size_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0, end_ = 0;
  uint64_t position_ = 0;
  std::string carry_;
  bool eof_ = false, failed_ = false;
};

struct ParsedLine {
  enum Kind { kBlank, kSection, kKey, kOther } kind = kOther;
  std::string_view name;  // the section or the key, trimmed
  size_t valueBegin = 0;  // the key line's value: after "=" up to a final "\r"
  size_t valueEnd = 0;
};

ParsedLine ParseLine(std::string_view text) {
  ParsedLine parsed;
  size_t end = text.size();
  if (end > 0 && text[end - 1] == '\r') --end;
  size_t i = 0;
  while (i < end && IsBlank(text[i])) ++i;
  if (i == end) {
    parsed.kind = ParsedLine::kBlank;
  } else if (text[i] == '[') {
    // The name ends at the first "]" that is not the trail byte of a double-byte character.
    size_t j = i + 1;
    while (j < end && text[j] != ']') j += (IsCp932Lead(text[j]) && j + 1 < end) ? 2 : 1;
    if (j < end) {
      parsed.kind = ParsedLine::kSection;
      parsed.name = Trim(text.substr(i + 1, j - i - 1));
    }
  } else if (text[i] != ';') {
    const size_t equals = text.find('=', i);  // "=" is never a trail byte
    if (equals < end) {
      parsed.kind = ParsedLine::kKey;
      parsed.name = Trim(text.substr(i, equals - i));
      parsed.valueBegin = equals + 1;
      parsed.valueEnd = end;
    }
  }
  return parsed;
}

// Where a key stands in the file, or where it would go.
struct Location {
  bool sectionFound = false;
  bool keyFound = false;
  std::string value;        // the raw value text (keyFound)
  uint64_t valueBegin = 0;  // file offsets of that text (keyFound)
  uint64_t valueEnd = 0;
  uint64_t insertAt = 0;  // after the section's last non-blank line (sectionFound)
  bool insertNeedsEol = false;
  uint64_t scanned = 0;  // bytes looked at; the file size when the section is missing
  bool endsWithNewline = false;
  bool lastLineBlank = true;
  std::string_view eol = "\n";  // the file's own line ending, from its first line
  bool readFailed = false;
};

// Looks for the key in the first section named `section`; stops as soon as that section ends.
Location Locate(int fd, uint64_t sizeHint, std::string_view section, std::string_view key) {
  Location location;
  LineReader reader(fd, sizeHint);
  LineReader::Line line;
  bool inSection = false;
  bool first = true;
  while (reader.Next(line)) {
    if (first && line.newline && !line.text.empty() && line.text.back() == '\r') {
      location.eol = "\r\n";
    }
    first = false;
    const uint64_t lineEnd = line.offset + line.text.size() + (line.newline ? 1 : 0);
    const ParsedLine parsed = ParseLine(line.text);
    if (parsed.kind == ParsedLine::kSection) {
      if (inSection) break;
      if (SameName(parsed.name, section)) {
        inSection = true;
        location.sectionFound = true;
        location.insertAt = lineEnd;
        location.insertNeedsEol = !line.newline;
      }
    } else if (inSection && parsed.kind != ParsedLine::kBlank) {
      location.insertAt = lineEnd;
      location.insertNeedsEol = !line.newline;
      if (parsed.kind == ParsedLine::kKey && SameName(parsed.name, key)) {
        location.keyFound = true;
        location.value = line.text.substr(parsed.valueBegin, parsed.valueEnd - parsed.valueBegin);
        location.valueBegin = line.offset + parsed.valueBegin;
        location.valueEnd = line.offset + parsed.valueEnd;
        break;
      }
    }
    location.scanned = lineEnd;
    location.endsWithNewline = line.newline;
    location.lastLineBlank = parsed.kind == ParsedLine::kBlank;
  }
  location.readFailed = reader.Failed();
  return location;
}

// A name the file can hold: not empty, no blanks at its ends, no line break or NUL, and
// nothing that would make its line read as something else.
bool ValidName(std::string_view name) {
  return !name.empty() && Trim(name).size() == name.size() &&
         name.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos;
}

bool ValidKeyName(std::string_view name) {
  return ValidName(name) && name.find('=') == std::string_view::npos && name[0] != '[' &&
         name[0] != ';';
}

// A "]" inside a section name is harmless only as the trail byte of a double-byte character.
bool ValidSectionName(std::string_view name) {
  if (!ValidName(name)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsCp932Lead(name[i]) && i + 1 < name.size()) {
      ++i;
    } else if (name[i] == ']') {
      return false;
    }
  }
  return true;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The stored text as the readers see it: up to a NUL, trimmed, unquoted, at most 1023 bytes
// without cutting a double-byte character in two.
std::string_view CleanValue(std::string_view raw) {
  raw = Trim(raw.substr(0, raw.find('\0')));
  if (raw.size() >= 2 && IsQuote(raw.front()) && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  size_t length = 0;
  while (length < raw.size()) {
    const size_t step = (IsCp932Lead(raw[length]) && length + 1 < raw.size()) ? 2 : 1;
    if (length + step > kValueLimit) break;
    length += step;
  }
  return raw.substr(0, length);
}

// The stored value, in code page 932, or nothing when the file or the key is missing.
std::optional<std::string> ReadRaw(const std::string& path, std::string_view section,
                                   std::string_view key) {
  const std::string sectionBytes = Utf8ToCp932(section);
  const std::string keyBytes = Utf8ToCp932(key);
  if (!ValidSectionName(sectionBytes) || !ValidKeyName(keyBytes)) return std::nullopt;
  struct stat info {};
  bool missing;
  const Fd fd = OpenRegular(path, &info, &missing);
  if (!fd) return std::nullopt;
  const Location location =
      Locate(fd.Get(), static_cast<uint64_t>(info.st_size), sectionBytes, keyBytes);
  if (!location.keyFound) return std::nullopt;
  return std::string(CleanValue(location.value));
}

std::optional<int32_t> ParseInteger(std::string_view text) {
  bool hex = false;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = true;  // "0x" stands for "$"
    text.remove_prefix(2);
  } else {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == '$') {
      hex = true;
      text.remove_prefix(1);
    }
  }
  if (hex) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return std::nullopt;
      }
      value = value * 16 + static_cast<uint64_t>(digit);
      if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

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

// Copies the bytes [from, to) of `in` to `out`; to == UINT64_MAX copies up to the end.
bool CopyRange(int in, int out, uint64_t from, uint64_t to, char* buffer, size_t size) {
  while (from < to) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size, to - from));
    const ssize_t got = ::pread(in, buffer, want, static_cast<off_t>(from));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return to == UINT64_MAX;
    if (!WriteAll(out, std::string_view(buffer, static_cast<size_t>(got)))) return false;
    from += static_cast<uint64_t>(got);
  }
  return true;
}

// The file to replace: where a symbolic link at `path` leads, so the link stays a link.
std::string ReplaceTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string target(real);
      std::free(real);
      return target;
    }
  }
  return path;
}

// Removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  ~TempFile() {
    fd.Close();
    if (!path.empty()) ::unlink(path.c_str());
  }
  Fd fd;
  std::string path;
};

bool CreateTemp(const std::string& target, mode_t mode, TempFile& temp) {
  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    const auto [end, error] = std::to_chars(suffix, suffix + 16, random(), 16);
    (void)error;
    std::string candidate = folder + "." + name + "." + std::string(suffix, end) + ".tmp";
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) {
      temp.fd = Fd(fd);
      temp.path = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  const std::optional<std::string> raw = ReadRaw(path_, section, key);
  return raw ? Cp932ToUtf8(*raw) : std::string(defaultValue);
}

int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  const std::optional<std::string> raw = ReadRaw(path_, section, key);
  if (!raw) return defaultValue;
  return ParseInteger(*raw).value_or(defaultValue);
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key,
                           bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  const std::string sectionBytes = Utf8ToCp932(section);
  const std::string keyBytes = Utf8ToCp932(key);
  if (!ValidSectionName(sectionBytes) || !ValidKeyName(keyBytes)) {
    throw std::invalid_argument("not a section or key name of an initialization file");
  }
  std::string valueBytes = Utf8ToCp932(value);
  valueBytes.resize(
      std::min(valueBytes.size(), valueBytes.find_first_of(std::string_view("\r\n\0", 3))));
  if (!valueBytes.empty() && (IsBlank(valueBytes.front()) || IsBlank(valueBytes.back()) ||
                              (valueBytes.size() >= 2 && IsQuote(valueBytes.front()) &&
                               valueBytes.back() == valueBytes.front()))) {
    valueBytes = "\"" + valueBytes + "\"";
  }

  // The message is built by joining, never by formatting: the path is data.
  const auto fail = [this] { throw core::Exception(path_ + " に書き込めません"); };

  const std::string target = ReplaceTarget(path_);
  struct stat info {};
  bool missing;
  Fd old = OpenRegular(target, &info, &missing);
  const bool exists = static_cast<bool>(old);
  if (!exists && !missing) fail();
  if (exists) {
    // Renaming over a read-only file would succeed, so ask the file itself.
    Fd probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!probe) fail();
  }

  Location location;
  if (exists) {
    location = Locate(old.Get(), static_cast<uint64_t>(info.st_size), sectionBytes, keyBytes);
    if (location.readFailed) fail();
  }
  std::string piece;
  uint64_t cutBegin, cutEnd;
  const std::string_view eol = location.eol;
  if (location.keyFound) {
    piece = valueBytes;
    cutBegin = location.valueBegin;
    cutEnd = location.valueEnd;
  } else {
    if (location.sectionFound) {
      cutBegin = location.insertAt;
      if (location.insertNeedsEol) piece += eol;
    } else {
      cutBegin = location.scanned;
      if (location.scanned > 0 && !location.endsWithNewline) piece += eol;
      if (location.scanned > 0 && !location.lastLineBlank) piece += eol;
      piece.append("[").append(sectionBytes).append("]").append(eol);
    }
    piece.append(keyBytes).append("=").append(valueBytes).append(eol);
    cutEnd = cutBegin;
  }

  TempFile temp;
  if (!CreateTemp(target, exists ? S_IRUSR | S_IWUSR : 0666, temp)) fail();
  if (exists) {
    if (::fchmod(temp.fd.Get(), info.st_mode & 07777) != 0) fail();
    struct stat made {};
    if (::fstat(temp.fd.Get(), &made) == 0 &&
        (made.st_uid != info.st_uid || made.st_gid != info.st_gid)) {
      [[maybe_unused]] const int ignored = ::fchown(temp.fd.Get(), info.st_uid, info.st_gid);
    }
  }
  const size_t bufferSize = static_cast<size_t>(
      std::clamp<uint64_t>(static_cast<uint64_t>(info.st_size) + 1, 4096, kChunk));
  const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  if (exists && !CopyRange(old.Get(), temp.fd.Get(), 0, cutBegin, buffer.get(), bufferSize)) fail();
  if (!WriteAll(temp.fd.Get(), piece)) fail();
  if (exists &&
      !CopyRange(old.Get(), temp.fd.Get(), cutEnd, UINT64_MAX, buffer.get(), bufferSize)) {
    fail();
  }
  if (::fsync(temp.fd.Get()) != 0 || temp.fd.Close() != 0) fail();
  if (::rename(temp.path.c_str(), target.c_str()) != 0) fail();
  temp.path.clear();
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;
  WriteString(section, key, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace settings
