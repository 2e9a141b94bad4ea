#pragma once

// The initialization-file reader and writer under the settings file. Called by settings.cpp
// (Load and Save), the fuzz target and the benchmarks.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/file_system.h"

namespace settings {

// An initialization file ("[section]" lines and "key=value" lines) held in memory. Section and
// key names match without regard to ASCII case; the first of duplicate sections or keys wins,
// and a key is looked for only in the first section of its name. Blanks around names and
// values do not count; a value in matching quotes ("..." or '...') is read without them, so a
// value with blanks at either end, or in quotes itself, is written in double quotes. A line
// ends at CR LF, LF or a lone CR. Every text in here is UTF-8.
//
// The bytes are code page 932 (settings/cp932.h says what becomes of bytes that are not code
// page 932), after a UTF-8 byte order mark where there is one (kept, and the text after it
// still read as code page 932). A file that starts with a UTF-16 byte order mark (little- or
// big-endian: what a Windows editor saves as "Unicode") holds UTF-16 text: its values are
// Unicode, read and written as UTF-8 without loss, and it is written back in its own encoding
// with its mark. Its unrelated lines go back unit for unit, a lone surrogate included (it
// reaches the program as three bytes that are no UTF-8, and goes back as it was); a last byte
// that makes no whole unit stays at the end. Into such a file a byte of a value that is no
// UTF-8 goes as U+FFFD.
//
// A write changes one value and keeps every other line as it was: a key that is there gets
// its new value in place, a missing key goes after the last line of its section, a missing
// section goes at the end after a blank line; new lines take the line end of the first line,
// or, in a file without one, CR LF on Windows and LF elsewhere. A value is written up to its
// first line break or NUL byte.
class ProfileText {
 public:
  explicit ProfileText(std::string bytes = {});

  // At most 1023 bytes (code page 932; in a UTF-16 file as many characters as take at most
  // 1023 bytes there) of the value; the default when the key is missing.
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

  // The whole file as it would be on disk, byte order mark included.
  std::string Bytes() const;

 private:
  std::string bytes_;    // without the byte order mark; a UTF-16 file's text as UTF-8
  std::string mark_;     // the byte order mark, or none
  std::string oddByte_;  // a UTF-16 file's last byte that makes no whole unit, or none
  bool utf16_ = false;
  bool bigEndian_ = false;
};

// The settings file on disk. Each read opens the file, reads it whole and closes it; a file
// that is missing, unreadable or no regular file reads as holding no values.
//
// Update is the one way a write reaches the disk: under the save lock (settings/file_system.h)
// it reads the file, lets the caller change it in memory and replaces the file once, through a
// temporary file in the same folder that is flushed to disk before a rename (or, where no
// temporary file can be made beside a file that may be written, by writing the file in place).
// A symbolic link stays a link and its target is written, also a target that does not exist
// yet. The file's permissions are kept; a new file is made as `newFileMode` says. Temporary
// files left by a save that was killed are removed. A write that cannot be done throws
// core::Exception with "<path> に書き込めません" (the path as given) and leaves the old file
// whole: a file that may not be written, a folder without room for a new file, something that
// is no regular file, a link another user may have planted (see fs::WriteTarget). A save
// lock that another process holds for the whole wait throws "<path> は別のミルカル改が使用中です"
// instead.
class ProfileFile {
 public:
  // `reachedAs`, when given, is where the file calls find the file named `path`: the same file
  // through a folder held open as it was checked (fs::OwnerOnlyFolder). Messages name `path`.
  explicit ProfileFile(std::string path, fs::NewFileMode newFileMode = fs::NewFileMode::kUmask,
                       std::string reachedAs = {})
      : path_(std::move(path)),
        reachedAs_(reachedAs.empty() ? path_ : std::move(reachedAs)),
        newFileMode_(newFileMode) {}
  const std::string& Path() const { return path_; }

  // As ProfileText's, on the file as it is now.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Reads, edits and replaces the file once (see above).
  void Update(const std::function<void(ProfileText&)>& edit);

  // One value, by one Update each.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

 private:
  ProfileText Read() const;

  std::string path_;
  std::string reachedAs_;
  fs::NewFileMode newFileMode_;
};

}  // namespace settings
