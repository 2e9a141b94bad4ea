#pragma once

#include <string>
#include <string_view>

namespace settings {

// Code page 932 (the settings file on disk) <-> UTF-8 (every text in the program), through
// glibc's iconv.
//
// Bytes with no meaning in code page 932 (0x80, 0xA0, 0xFD-0xFF, a lead byte whose pair is
// undefined or cut off) are kept as those bytes, so they reach the program as bytes that are
// not UTF-8. Going back, such bytes and any character code page 932 lacks are written as
// their own bytes. A text read from the file therefore goes back byte for byte (codes with
// two spellings in code page 932 come back in iconv's spelling).
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The first byte of a double-byte character: 0x81-0x9F, 0xE0-0xFC.
inline bool IsCp932Lead(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace settings
