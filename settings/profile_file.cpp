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
#include "unicode/utf.h"

namespace settings {
namespace {

constexpr size_t kValueLimit = 1023;  // bytes of code page 932
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// The line end of lines added to a file that has none of its own yet.
#ifdef _WIN32
constexpr std::string_view kNewFileLineEnd = "\r\n";
#else
constexpr std::string_view kNewFileLineEnd = "\n";
#endif

// --- UTF-16 files ----------------------------------------------------------------------------
//
// A UTF-16 file's text is held as UTF-8 while it is read and changed, the form of every other
// text in the program. A surrogate without its partner (which a file may hold, though no
// UTF-16 writer should make one) is held in the three bytes UTF-8 would give its code, as
// WTF-8 does: that is no valid UTF-8, as a byte code page 932 lacks is none either, and it goes
// back to the file as the same unit. So the text goes back to the file unit for unit.

char16_t UnitAt(std::string_view bytes, size_t at, bool bigEndian) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

bool IsHighSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(char32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

void AppendUtf8(std::string& text, char32_t code) {
  const auto put = [&](char32_t byte) { text.push_back(static_cast<char>(byte)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

// UTF-16 code units (an even number of bytes) as UTF-8, lone surrogates in three bytes each.
std::string FromUtf16(std::string_view units, bool bigEndian) {
  std::string text;
  text.reserve(units.size());
  for (size_t i = 0; i + 1 < units.size(); i += 2) {
    char32_t code = UnitAt(units, i, bigEndian);
    if (IsHighSurrogate(code) && i + 3 < units.size()) {
      const char32_t low = UnitAt(units, i + 2, bigEndian);
      if (IsLowSurrogate(low)) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(text, code);
  }
  return text;
}

// The length of the character at the start of `text` as FromUtf16 writes it (a well-formed
// UTF-8 sequence, or the three bytes of a lone surrogate), and its code; 0 when there is none.
size_t CharacterAt(std::string_view text, char32_t& code) {
  size_t length = unicode::Utf8SequenceLength(text);
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (length == 0 && text.size() >= 3 && byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF &&
      byte(2) >= 0x80 && byte(2) <= 0xBF) {
    length = 3;
  }
  if (length == 0) return 0;
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  code = byte(0) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
  return length;
}

// The text as UTF-16 code units; a byte that begins no character becomes U+FFFD.
std::string ToUtf16(std::string_view text, bool bigEndian) {
  std::string units;
  units.reserve(text.size() * 2);
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    units.push_back(bigEndian ? high : low);
    units.push_back(bigEndian ? low : high);
  };
  for (size_t i = 0; i < text.size();) {
    char32_t code;
    size_t length = CharacterAt(text.substr(i), code);
    if (length == 0) {
      code = 0xFFFD;
      length = 1;
    }
    if (code >= 0x10000) {
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
    i += length;
  }
  return units;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// How the text in memory is spelled: code page 932 (a file without a byte order mark, or with
// the UTF-8 one), or UTF-8 (a UTF-16 file). In UTF-8 no byte of a character but the first is
// ASCII; in code page 932 the trail byte of a double-byte character may be.
enum class Charset { kCp932, kUtf8 };

// Whether the byte at `at` begins a double-byte character of code page 932 whose trail byte
// follows.
bool StartsPair(std::string_view text, size_t at, Charset charset) {
  return charset == Charset::kCp932 && IsCp932Lead(text[at]) && at + 1 < text.size();
}

// Names match without regard to ASCII case; a double-byte character is compared whole, its
// trail byte unfolded.
bool SameName(std::string_view a, std::string_view b, Charset charset) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (StartsPair(a, i, charset)) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

// A line of the file: its text and the length of its end, "\r\n", "\n" or a lone "\r" (0 for a
// last line without one). Neither byte is ever part of a character.
struct Line {
  std::string_view text;
  size_t endLength = 0;
};

Line LineAt(std::string_view bytes, size_t offset) {
  const size_t end = bytes.find_first_of("\r\n", offset);
  if (end == std::string_view::npos) return {bytes.substr(offset), 0};
  const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
  return {bytes.substr(offset, end - offset), crLf ? 2u : 1u};
}

struct ParsedLine {
  enum Kind { kBlank, kSection, kKey, kOther } kind = kOther;
  std::string_view name;  // the section or the key, trimmed
  size_t valueBegin = 0;  // the key line's value: after "=" up to the line's end
  size_t valueEnd = 0;
};

ParsedLine ParseLine(std::string_view text, Charset charset) {
  ParsedLine parsed;
  const size_t end = text.size();
  size_t i = 0;
  while (i < end && IsBlank(text[i])) ++i;
  if (i == end) {
    parsed.kind = ParsedLine::kBlank;
  } else if (text[i] == '[') {
    // The name ends at the first "]" that is not the trail byte of a double-byte character.
    size_t j = i + 1;
    while (j < end && text[j] != ']') j += StartsPair(text, j, charset) ? 2 : 1;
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
  std::string_view eol = kNewFileLineEnd;  // the file's own line end: that of its first line
};

// Looks for the key in the first section named `section`; stops as soon as that section ends.
Location Locate(std::string_view bytes, std::string_view section, std::string_view key,
                Charset charset) {
  Location location;
  bool inSection = false;
  uint64_t offset = 0;
  while (offset < bytes.size()) {
    const auto [text, endLength] = LineAt(bytes, offset);
    const bool newline = endLength > 0;
    if (offset == 0 && newline) location.eol = bytes.substr(text.size(), endLength);
    const uint64_t lineEnd = offset + text.size() + endLength;
    const ParsedLine parsed = ParseLine(text, charset);
    if (parsed.kind == ParsedLine::kSection) {
      if (inSection) break;
      if (SameName(parsed.name, section, charset)) {
        inSection = true;
        location.sectionFound = true;
        location.insertAt = lineEnd;
        location.insertNeedsEol = !newline;
      }
    } else if (inSection && parsed.kind != ParsedLine::kBlank) {
      location.insertAt = lineEnd;
      location.insertNeedsEol = !newline;
      if (parsed.kind == ParsedLine::kKey && SameName(parsed.name, key, charset)) {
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
bool ValidSectionName(std::string_view name, Charset charset) {
  if (!ValidName(name)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (StartsPair(name, i, charset)) {
      ++i;
    } else if (name[i] == ']') {
      return false;
    }
  }
  return true;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The stored text as the readers see it: up to a NUL, trimmed, unquoted, at most 1023 bytes
// of code page 932 without cutting a character in two. In UTF-8 each character counts as many
// bytes as it takes in code page 932: one for ASCII and half-width katakana, two for any other.
std::string_view CleanValue(std::string_view raw, Charset charset) {
  raw = Trim(raw.substr(0, raw.find('\0')));
  if (raw.size() >= 2 && IsQuote(raw.front()) && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  size_t length = 0;
  size_t cp932Bytes = 0;
  while (length < raw.size()) {
    size_t step = StartsPair(raw, length, charset) ? 2 : 1;
    size_t counted = step;
    if (charset == Charset::kUtf8) {
      char32_t code = 0;
      step = std::max<size_t>(1, CharacterAt(raw.substr(length), code));
      counted = (step == 1 || (code >= 0xFF61 && code <= 0xFF9F)) ? 1 : 2;
    }
    if (cp932Bytes + counted > kValueLimit) break;
    length += step;
    cp932Bytes += counted;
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

// A text of the program (UTF-8) as the text in memory spells it. Into UTF-8 a byte that begins
// no character goes as U+FFFD, as it will be in the file.
std::string InMemory(std::string_view text, Charset charset) {
  return charset == Charset::kCp932 ? Utf8ToCp932(text) : FromUtf16(ToUtf16(text, false), false);
}

// A text in memory as the program's text (UTF-8).
std::string InProgram(std::string_view text, Charset charset) {
  return charset == Charset::kCp932 ? Cp932ToUtf8(text) : std::string(text);
}

// The stored value as spelled in memory, or nothing when the key is missing.
std::optional<std::string> ReadRaw(std::string_view bytes, std::string_view section,
                                   std::string_view key, Charset charset) {
  const std::string sectionBytes = InMemory(section, charset);
  const std::string keyBytes = InMemory(key, charset);
  if (!ValidSectionName(sectionBytes, charset) || !ValidKeyName(keyBytes)) return std::nullopt;
  const Location location = Locate(bytes, sectionBytes, keyBytes, charset);
  if (!location.keyFound) return std::nullopt;
  return std::string(CleanValue(location.value, charset));
}

std::string IntegerText(int32_t value) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;
  return std::string(digits, static_cast<size_t>(end - digits));
}

}  // namespace

// --- ProfileText -----------------------------------------------------------------------------

ProfileText::ProfileText(std::string bytes) {
  for (const std::string_view mark : {kUtf16LeBom, kUtf16BeBom}) {
    if (!bytes.starts_with(mark)) continue;
    mark_ = mark;
    utf16_ = true;
    bigEndian_ = mark == kUtf16BeBom;
    std::string_view units = std::string_view(bytes).substr(mark.size());
    if (units.size() % 2 != 0) {
      oddByte_ = units.back();
      units.remove_suffix(1);
    }
    bytes_ = FromUtf16(units, bigEndian_);
    return;
  }
  if (bytes.starts_with(kUtf8Bom)) {
    mark_ = kUtf8Bom;
    bytes.erase(0, kUtf8Bom.size());
  }
  bytes_ = std::move(bytes);
}

std::string ProfileText::Bytes() const {
  return mark_ + (utf16_ ? ToUtf16(bytes_, bigEndian_) : bytes_) + oddByte_;
}

std::string ProfileText::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  const Charset charset = utf16_ ? Charset::kUtf8 : Charset::kCp932;
  const std::optional<std::string> raw = ReadRaw(bytes_, section, key, charset);
  return raw ? InProgram(*raw, charset) : std::string(defaultValue);
}

int32_t ProfileText::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  const Charset charset = utf16_ ? Charset::kUtf8 : Charset::kCp932;
  const std::optional<std::string> raw = ReadRaw(bytes_, section, key, charset);
  if (!raw) return defaultValue;
  return ParseInteger(*raw).value_or(defaultValue);
}

bool ProfileText::ReadBool(std::string_view section, std::string_view key,
                           bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void ProfileText::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  const Charset charset = utf16_ ? Charset::kUtf8 : Charset::kCp932;
  const std::string sectionBytes = InMemory(section, charset);
  const std::string keyBytes = InMemory(key, charset);
  if (!ValidSectionName(sectionBytes, charset) || !ValidKeyName(keyBytes)) {
    throw std::invalid_argument("not a section or key name of an initialization file");
  }
  std::string valueBytes = InMemory(value, charset);
  valueBytes.resize(
      std::min(valueBytes.size(), valueBytes.find_first_of(std::string_view("\r\n\0", 3))));
  if (!valueBytes.empty() && (IsBlank(valueBytes.front()) || IsBlank(valueBytes.back()) ||
                              (valueBytes.size() >= 2 && IsQuote(valueBytes.front()) &&
                               valueBytes.back() == valueBytes.front()))) {
    valueBytes = "\"" + valueBytes + "\"";
  }

  const Location location = Locate(bytes_, sectionBytes, keyBytes, charset);
  const std::string eol(location.eol);  // a view into bytes_, which changes below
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
  if (fs::ReadWholeFile(reachedAs_, bytes) != fs::ReadStatus::kRead) bytes.clear();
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

  const std::string target = fs::WriteTarget(reachedAs_);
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
