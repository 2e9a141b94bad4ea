#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace settings {

// An initialization file ("[section]" lines and "key=value" lines) reached one value at a
// time: each call opens the file, searches it and closes it. Section and key names match
// without regard to ASCII case; the first of duplicate sections or keys wins, and a key is
// looked for only in the first section of its name. Blanks around names and values do not
// count; a value in matching quotes ("..." or '...') is read without them, so a value with
// blanks at either end, or in quotes itself, is written in double quotes. On disk the file is code
// page 932, in here every text is UTF-8 (settings/cp932.h says what becomes of bytes that are not
// code page 932).
//
// Writes replace the file through a temporary file in the same folder, flushed to disk before
// a rename, keeping every other line as it was and the file's permissions; a write that cannot
// be done throws core::Exception with "<full path> に書き込めません" and leaves the old file
// whole. A value is written up to its first line break or NUL byte.
class ProfileFile {
 public:
  explicit ProfileFile(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // At most 1023 bytes (code page 932) of the value; the default when the file or key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // "0x"/"0X" (text longer than 2) -> "$"; leading spaces; [+-]decimal or $hex (<= 32 bits,
  // two's complement); anything else, trailing spaces included, gives the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // A name must be non-empty, without blanks at its ends, line breaks or NUL; a section name
  // without "]", a key name without "=" and not starting with "[" or ";". Anything else is
  // std::invalid_argument here and reads as missing.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

 private:
  std::string path_;
};

}  // namespace settings
