// mirukaru-probe [--sep C] format | parse | keys [--settings FILE] [--screen WxH] KEY...
// Exit status 0 whatever the calculator's errors, 2 for a usage error.

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/probe.h"

#ifdef _WIN32
#include "tools/console_win32.h"
#endif

namespace {

constexpr int kUsageError = 2;

// Returns the exit status so that main can end with "return Usage(...)". The text goes to standard
// error, which keeps standard output for results alone.
int Usage(std::string_view problem) {
  std::cerr << "mirukaru-probe: " << problem << "\n"
            << "usage: mirukaru-probe [--sep C] format | parse | keys [--settings FILE] "
               "[--screen WxH] KEY...\n";
  return kUsageError;
}

// One side of "--screen WxH": a positive decimal number.
bool ScreenSide(std::string_view text, int& side) {
  // from_chars skips no spaces and takes no plus sign, and read.ptr == end refuses trailing text:
  // "1280px" stops at the p. A number too large for int comes back as an error code.
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, side);
  return !text.empty() && text[0] != '-' && read.ec == std::errc() && read.ptr == end && side > 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // UTF-8 arguments and byte streams, as on Linux (tools/console_win32.h).
  const std::vector<std::string> utf8Arguments = probe::Utf8Arguments();
  // These pointers lead into the strings of utf8Arguments, and the views in `words` later do too,
  // so that vector must stay alive and unchanged until main returns.
  std::vector<char*> utf8Argv;
  for (const std::string& argument : utf8Arguments) {
    utf8Argv.push_back(const_cast<char*>(argument.c_str()));
  }
  // argv ends with a null pointer that argc does not count, hence argc is taken from utf8Arguments
  // and not from this vector.
  utf8Argv.push_back(nullptr);
  if (!utf8Arguments.empty()) {
    argc = static_cast<int>(utf8Arguments.size());
    argv = utf8Argv.data();
  }
  probe::UseBinaryStandardStreams();
#endif
  // Must come before the first input or output. From here std::cout may hold text in its own
  // buffer, so the exits that follow output flush it.
  std::ios::sync_with_stdio(false);
  char separator = '.';
  std::optional<std::string> settingsPath;
  int screenWidth = 1280, screenHeight = 1024;
  // Everything that is not an option, in order: the mode first, then the keys. Options may stand
  // before, between or after them.
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sep") {
      if (i + 1 >= argc) return Usage("--sep needs a character");
      const std::string_view value = argv[++i];
      if (value.size() != 1) return Usage("--sep takes one character");
      separator = value[0];
    } else if (arg == "--settings") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return Usage("--settings needs a file");
      // The error messages name the file by its full path, as the program's own file is. The
      // path goes through the file system library as UTF-8, not in the system's code page.
      const std::string_view name = argv[++i];
      std::error_code error;
      // The error_code overload reports a failure as a usage error instead of throwing
      // std::filesystem::filesystem_error.
      const std::filesystem::path file = std::filesystem::absolute(
          std::filesystem::path(std::u8string(name.begin(), name.end())), error);
      if (error) return Usage("--settings: " + error.message());
      // u8string() yields char8_t units, so the bytes are copied one by one into the plain
      // std::string that the settings calls take.
      const std::u8string fullName = file.u8string();
      settingsPath.emplace(fullName.begin(), fullName.end());
    } else if (arg == "--screen") {
      if (i + 1 >= argc) return Usage("--screen needs WxH");
      const std::string_view value = argv[++i];
      const size_t x = value.find('x');
      // "1280x1024" has x = 4 and splits into "1280" and "1024". Without an x, find gives npos and
      // min passes the whole text as the width; the npos test must then come before the height,
      // because npos + 1 wraps to 0 and "800" would pass as 800 by 800.
      if (!ScreenSide(value.substr(0, std::min(x, value.size())), screenWidth) ||
          x == std::string_view::npos || !ScreenSide(value.substr(x + 1), screenHeight)) {
        return Usage("--screen takes WxH, two positive whole numbers");
      }
    } else if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      return Usage("unknown option " + std::string(arg));
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return Usage("no mode given");
  const std::string_view mode = words[0];

  if (mode == "keys") {
    std::vector<probe::KeyAction> keys;
    for (size_t i = 1; i < words.size(); ++i) {
      // All names are looked up before the session exists, so an unknown key ends the run with
      // nothing printed to standard output and the settings file neither loaded nor saved.
      std::optional<probe::KeyAction> key = probe::FindKey(words[i]);
      if (!key) return Usage("unknown key " + std::string(words[i]));
      keys.push_back(std::move(*key));
    }
    probe::Session session(separator);
    if (settingsPath) {
      probe::RunKeysWithSettings(session, keys, *settingsPath, screenWidth, screenHeight,
                                 std::cout);
    } else {
      probe::RunKeys(session, keys, std::cout);
    }
  } else if (mode == "format" || mode == "parse") {
    if (words.size() > 1) return Usage(std::string(mode) + " takes no arguments");
    if (settingsPath) return Usage("--settings is for keys");
    if (mode == "parse") {
      probe::RunParse(std::cin, std::cout, separator);
    } else if (std::string problem; !probe::RunFormat(std::cin, std::cout, separator, problem)) {
      // Sends out the results of the lines before the bad one, so that they come ahead of the
      // message on standard error.
      std::cout.flush();
      return Usage(problem);
    }
  } else {
    return Usage("unknown mode " + std::string(mode));
  }
  std::cout.flush();
  return 0;
}
