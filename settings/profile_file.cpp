// ProfileText and ProfileFile (settings/profile_file.h): finding, reading and changing values
// of an initialization file in memory; the file calls go through settings/file_system.h.

#include "settings/profile_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <stdexcept>

#include "core/errors.h"
#include "settings/cp932.h"

namespace settings {
namespace {

constexpr size_t kValueLimit = 1023;  // bytes of code page 932
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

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
  std::string_view value;   // the raw value text (keyFound)
  uint64_t valueBegin = 0;  // file offsets of that text (keyFound)
  uint64_t valueEnd = 0;
  uint64_t insertAt = 0;  // after the section's last non-blank line (sectionFound)
  bool insertNeedsEol = false;
  uint64_t scanned = 0;  // bytes looked at; the file size when the section is missing
  bool endsWithNewline = false;
  bool lastLineBlank = true;
  std::string_view eol = "\n";  // the file's own line ending, from its first line
};

// Looks for the key in the first section named `section`; stops as soon as that section ends.
Location Locate(std::string_view bytes, std::string_view section, std::string_view key) {
  Location location;
  bool inSection = false;
  uint64_t offset = 0;
  while (offset < bytes.size()) {
    const size_t newlineAt = bytes.find('\n', offset);
    const bool newline = newlineAt != std::string_view::npos;
    const std::string_view text =
        bytes.substr(offset, (newline ? newlineAt : bytes.size()) - offset);
    if (offset == 0 && newline && !text.empty() && text.back() == '\r') location.eol = "\r\n";
    const uint64_t lineEnd = offset + text.size() + (newline ? 1 : 0);
    const ParsedLine parsed = ParseLine(text);
    if (parsed.kind == ParsedLine::kSection) {
      if (inSection) break;
      if (SameName(parsed.name, section)) {
        inSection = true;
        location.sectionFound = true;
        location.insertAt = lineEnd;
        location.insertNeedsEol = !newline;
      }
    } else if (inSection && parsed.kind != ParsedLine::kBlank) {
      location.insertAt = lineEnd;
      location.insertNeedsEol = !newline;
      if (parsed.kind == ParsedLine::kKey && SameName(parsed.name, key)) {
        location.keyFound = true;
        location.value = text.substr(parsed.valueBegin, parsed.valueEnd - parsed.valueBegin);
        location.valueBegin = offset + parsed.valueBegin;
        location.valueEnd = offset + parsed.valueEnd;
        break;
      }
    }
    location.scanned = lineEnd;
    location.endsWithNewline = newline;
    location.lastLineBlank = parsed.kind == ParsedLine::kBlank;
    offset = lineEnd;
  }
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

// The stored value, in code page 932, or nothing when the key is missing.
std::optional<std::string> ReadRaw(std::string_view bytes, std::string_view section,
                                   std::string_view key) {
  const std::string sectionBytes = Utf8ToCp932(section);
  const std::string keyBytes = Utf8ToCp932(key);
  if (!ValidSectionName(sectionBytes) || !ValidKeyName(keyBytes)) return std::nullopt;
  const Location location = Locate(bytes, sectionBytes, keyBytes);
  if (!location.keyFound) return std::nullopt;
  return std::string(CleanValue(location.value));
}

std::string IntegerText(int32_t value) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;
  return std::string(digits, static_cast<size_t>(end - digits));
}

}  // namespace

// --- ProfileText -----------------------------------------------------------------------------

ProfileText::ProfileText(std::string bytes) : bytes_(std::move(bytes)) {
  if (bytes_.starts_with(kUtf8Bom)) {
    bom_ = true;
    bytes_.erase(0, kUtf8Bom.size());
  } else if (bytes_.starts_with("\xFF\xFE") || bytes_.starts_with("\xFE\xFF")) {
    utf16_ = true;
  }
}

std::string ProfileText::Bytes() const { return bom_ ? std::string(kUtf8Bom) + bytes_ : bytes_; }

std::string ProfileText::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  const std::optional<std::string> raw = utf16_ ? std::nullopt : ReadRaw(bytes_, section, key);
  return raw ? Cp932ToUtf8(*raw) : std::string(defaultValue);
}

int32_t ProfileText::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  const std::optional<std::string> raw = utf16_ ? std::nullopt : ReadRaw(bytes_, section, key);
  if (!raw) return defaultValue;
  return ParseInteger(*raw).value_or(defaultValue);
}

bool ProfileText::ReadBool(std::string_view section, std::string_view key,
                           bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void ProfileText::WriteString(std::string_view section, std::string_view key,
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

  const Location location = Locate(bytes_, sectionBytes, keyBytes);
  const std::string_view eol = location.eol;
  if (location.keyFound) {
    bytes_.replace(location.valueBegin, location.valueEnd - location.valueBegin, valueBytes);
    return;
  }
  std::string piece;
  size_t at;
  if (location.sectionFound) {
    at = location.insertAt;
    if (location.insertNeedsEol) piece += eol;
  } else {
    at = location.scanned;
    if (location.scanned > 0 && !location.endsWithNewline) piece += eol;
    if (location.scanned > 0 && !location.lastLineBlank) piece += eol;
    piece.append("[").append(sectionBytes).append("]").append(eol);
  }
  piece.append(keyBytes).append("=").append(valueBytes).append(eol);
  bytes_.insert(at, piece);
}

void ProfileText::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, IntegerText(value));
}

void ProfileText::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// --- ProfileFile -----------------------------------------------------------------------------

ProfileText ProfileFile::Read() const {
  std::string bytes;
  if (fs::ReadWholeFile(path_, bytes) != fs::ReadStatus::kRead) bytes.clear();
  return ProfileText(std::move(bytes));
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  return Read().ReadString(section, key, defaultValue);
}

int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  return Read().ReadInteger(section, key, defaultValue);
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key,
                           bool defaultValue) const {
  return Read().ReadBool(section, key, defaultValue);
}

void ProfileFile::Update(const std::function<void(ProfileText&)>& edit) {
  // The message is built by joining, never by formatting: the path is data.
  const auto fail = [this] { throw core::Exception(path_ + " に書き込めません"); };

  const std::string target = fs::WriteTarget(path_);
  if (target.empty()) fail();
  const fs::SaveLock lock(target);
  if (lock.Busy()) throw core::Exception(path_ + " は別のミルカル改が使用中です");
  std::string bytes;
  const fs::ReadStatus read = fs::ReadWholeFile(target, bytes);
  if (read == fs::ReadStatus::kFailed) fail();
  const bool exists = read == fs::ReadStatus::kRead;
  // Renaming over a read-only file would succeed, so ask the file itself.
  if (exists && !fs::CanWrite(target)) fail();
  ProfileText text(std::move(bytes));
  if (text.IsUtf16()) fail();
  edit(text);
  const std::string result = text.Bytes();

  if (lock.Held()) fs::RemoveLeftoverTemps(target);
  switch (fs::ReplaceWhole(target, result, newFileMode_)) {
    case fs::ReplaceStatus::kReplaced:
      return;
    case fs::ReplaceStatus::kNoTemp:
      // A file the user may write in a folder the user may not (one an administrator
      // prepared): written in place, as nothing else can change it.
      if (exists && fs::WriteInPlace(target, result)) return;
      fail();
      break;
    case fs::ReplaceStatus::kFailed:
      fail();
  }
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  Update([&](ProfileText& text) { text.WriteString(section, key, value); });
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  Update([&](ProfileText& text) { text.WriteInteger(section, key, value); });
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  Update([&](ProfileText& text) { text.WriteBool(section, key, value); });
}

}  // namespace settings
