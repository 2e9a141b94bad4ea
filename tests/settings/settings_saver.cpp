// settings_saver: a small program around settings::Load and Save for the tests that need real
// processes: where a copy of a program keeps its file (install_place_test.sh), and saves
// killed at random moments or racing each other (save_loops.sh).
//
//   settings_saver where              prints this program's settings file and "beside" or
//                                     "owner-only"
//   settings_saver save FILE N COUNT  saves the states N, N+1, ... COUNT times (0: until
//                                     killed); FILE "-" is this program's own file
//   settings_saver check FILE         exit status 0 when FILE holds exactly one whole state as
//                                     a save into a missing file writes it (printed as N)
//   settings_saver count FILE COUNT   adds 1 to [race] count, COUNT times, each by one
//                                     read-change-write of the file: two of them at once lose
//                                     no addition only if their saves take turns
//
// State N: the window at top N, left -N, the backup switch on, the main value N, the memory
// 2N, the display "dN", the back text "bN", the marks the low three bits of N.

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/calculator.h"
#include "settings/profile_file.h"
#include "settings/settings.h"

namespace {

void SetState(long n, core::Calculator& calc, settings::PlainPlace& place) {
  place = settings::PlainPlace(static_cast<int>(n), static_cast<int>(-n), true);
  calc.Regs().MainValue = static_cast<double>(n);
  calc.Regs().MemoryValue = static_cast<double>(2 * n);
  calc.Regs().BackScreen = core::Text("b" + std::to_string(n));
  calc.Screen().SetDisplayText(core::Text("d" + std::to_string(n)));
  calc.Screen().ShowIndicator(core::Indicator::Memory, (n & 1) != 0);
  calc.Screen().ShowIndicator(core::Indicator::Plus, (n & 2) != 0);
  calc.Screen().ShowIndicator(core::Indicator::Minus, (n & 4) != 0);
}

// The bytes a save of state N into a missing file writes, spelled out.
std::string WholeState(long n) {
  const std::string s = std::to_string(n);
  return "[pos]\ntop=" + s + "\nleft=" + std::to_string(-n) + "\n\n[buckup]\nbool=1\nmain=" + s +
         "\nmemorys=" + std::to_string(2 * n) + "\nekisyou=d" + s + "\nekisyou_buck=b" + s +
         "\n\n[display]\nmemory=" + std::to_string(n & 1) +
         "\nplus=" + std::to_string((n >> 1) & 1) + "\nminas=" + std::to_string((n >> 2) & 1) +
         "\n";
}

bool ParseLong(const char* text, long& value) {
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, value);
  return error == std::errc() && at == end;
}

int Usage() {
  std::cerr << "usage: settings_saver where | save FILE N COUNT | check FILE | count FILE COUNT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "where" && argc == 2) {
    const settings::SettingsFile file = settings::ProgramSettingsFile();
    std::cout << file.path << '\n' << (file.ownerOnly ? "owner-only" : "beside") << '\n';
    return 0;
  }
  if (command == "save" && argc == 5) {
    long first, count;
    if (!ParseLong(argv[3], first) || !ParseLong(argv[4], count)) return Usage();
    const std::string path = argv[2];
    const settings::SettingsFile file =
        path == "-" ? settings::ProgramSettingsFile() : settings::SettingsFile(path);
    core::PlainDisplay display;
    core::Calculator calc(display);
    settings::PlainPlace place;
    for (long i = 0; count == 0 || i < count; ++i) {
      SetState(first + i, calc, place);
      try {
        settings::Save(file, calc, place);
      } catch (const core::Exception& error) {
        std::cerr << error.Message() << '\n';
        return 1;
      }
    }
    return 0;
  }
  if (command == "check" && argc == 3) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::cerr << argv[2] << ": cannot be read\n";
      return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t top = bytes.find("top=");
    const size_t end = top == std::string::npos ? top : bytes.find('\n', top);
    long n;
    if (end == std::string::npos || !ParseLong(bytes.substr(top + 4, end - top - 4).c_str(), n) ||
        bytes != WholeState(n)) {
      std::cerr << argv[2] << " holds no whole state:\n" << bytes;
      return 1;
    }
    std::cout << n << '\n';
    return 0;
  }
  if (command == "count" && argc == 4) {
    long count;
    if (!ParseLong(argv[3], count)) return Usage();
    settings::ProfileFile file(argv[2]);
    try {
      for (long i = 0; i < count; ++i) {
        file.Update([](settings::ProfileText& text) {
          text.WriteInteger("race", "count", text.ReadInteger("race", "count", 0) + 1);
        });
      }
    } catch (const core::Exception& error) {
      std::cerr << error.Message() << '\n';
      return 1;
    }
    return 0;
  }
  return Usage();
}
