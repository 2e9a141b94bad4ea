// The probe's console on Windows (tools/console_win32.h).

#include "tools/console_win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdio>
#include <string_view>

#include "unicode/utf.h"

namespace probe {

// Splits the process's wide command line into UTF-8 strings and switches the three C streams to
// binary mode; a failed split yields an empty list, without even argv[0].
std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(unicode::Utf8(std::wstring_view(wide[i])));
  // The array and its strings are one block, so a single free releases both.
  LocalFree(wide);
  return arguments;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace probe
