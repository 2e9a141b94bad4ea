#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

// An initialization file ("[section]" lines and "key=value" lines) reached one value at a
// time: each call opens the file, searches it and closes it. Section and key names match
// without regard to ASCII case; the first of duplicate sections or keys wins. On disk the
// file is code page 932, in here every text is UTF-8.
//
// Writes replace the file through a temporary file in the same folder and a rename, keeping
// every other line as it was; a write that cannot be done throws core::Exception with
// "<full path> に書き込めません".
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

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

 private:
  std::string path_;
};

}  // namespace settings
