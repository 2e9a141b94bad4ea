#pragma once

// UTF-8 <-> UTF-16, in standard C++ for every layer: the Windows code hands texts (UTF-8
// throughout the program) to the system's wide calls and takes its answers back with these,
// and the code page 932 conversions find well-formed UTF-8 with Utf8SequenceLength.
//
// A byte sequence that is not UTF-8 becomes U+FFFD, one for each maximal part of a sequence
// that could have begun a character (the Unicode standard's practice), as the system's own
// conversion makes of it; a lone surrogate in UTF-16 becomes U+FFFD too. Nothing fails.
//
// Who calls it: platform/win32 (text.cpp), settings/ (file_system_win32.cpp,
// cp932.cpp, cp932_win32.cpp) and tools/console_win32.cpp.

#include <cstddef>
#include <cwchar>
#include <string>
#include <string_view>

namespace unicode {

// The length of the well-formed UTF-8 sequence at the start of `text` (1 for ASCII), 0 if
// there is none (a stray or cut-off byte, an overlong form, a surrogate, past U+10FFFF).
size_t Utf8SequenceLength(std::string_view text);

std::u16string Utf16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);

#if WCHAR_MAX == 0xFFFF
// Where a wide character is a UTF-16 code unit (Windows): the same for wide strings.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
#endif

}  // namespace unicode
