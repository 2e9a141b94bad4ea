// The probe's console on Windows (tools/console_win32.h).

#include "tools/console_win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdio>

namespace probe {

// Starts from the UTF-16 command line, because a narrow argv in the ANSI code page loses
// characters outside it.
std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    // The length counts the terminating zero ("ab" gives 3); a failed conversion still gets one
    // byte, so pop_back is valid and an empty string keeps the argument's position.
    std::string argument(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (length > 0) {
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr, nullptr);
    }
    argument.pop_back();  // the terminating zero
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
  return arguments;
}

// Text mode would write LF as CR LF, and on input turn CR LF into LF and stop at Ctrl+Z.
void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace probe
