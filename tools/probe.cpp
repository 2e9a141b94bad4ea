/*
 * Turns key names and lines of text into calls on the calculator core and writes the results as
 * plain text lines. FindKey makes an action from a name without running it; RunKeys then applies
 * the actions in order to one Session, whose calculator, display and place carry the state from
 * key to key, and ends with PrintState. RunKeysWithSettings puts loading before that run and
 * saving after it. RunFormat and RunParse need no session and handle each line by itself, with
 * ReadHexFloat and HexFloat as the exact form of a double on the way in and out.
 */
#include "tools/probe.h"

#include <charconv>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>

#include "core/errors.h"
#include "core/keys.h"
#include "core/number_text.h"
#include "settings/settings.h"

namespace probe {

namespace {

// The probe's keys besides the calculator's (core/keys.h): the window's backup switch, and
// its place ("POS=TOP,LEFT").
constexpr std::string_view kBackupWord = "BACKUP";
constexpr std::string_view kPosWord = "POS=";

// A decimal int, optionally negative, and nothing else.
std::optional<int> ReadInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  // Reads a leading minus but no plus sign or space. Overflow sets ec, and leftover text such as
  // the "x" in "12x" leaves ptr short of end; both give nullopt.
  const std::from_chars_result read = std::from_chars(text.data(), end, value);
  if (text.empty() || read.ec != std::errc() || read.ptr != end) return std::nullopt;
  return value;
}

// Writes only "CLASS MESSAGE" and the line end; the caller first writes the prefix that tells
// where the error arose.
void PrintError(std::ostream& out, const core::Exception& error) {
  out << error.ClassName() << ' ' << error.Message() << '\n';
}

// Changes ASCII letters only, whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

std::optional<KeyAction> FindKey(std::string_view name) {
  // The key is captured by value, since the action runs long after this local is gone.
  if (const std::optional<core::Key> key = core::FindKey(name))
    return KeyAction([key = *key](Session& s) { core::Press(s.calc, key); });
  // The switch is read when the action runs, not at lookup, so BACKUP twice restores the first
  // state.
  if (name == kBackupWord)
    return KeyAction([](Session& s) { s.place.SetBackup(!s.place.Backup()); });
  if (name.substr(0, kPosWord.size()) == kPosWord) {
    const std::string_view numbers = name.substr(kPosWord.size());
    // "POS=10,-20" gives top 10 and left -20. The split is at the first comma, so in "POS=1,2,3"
    // the left part is "2,3", which ReadInt refuses.
    const size_t comma = numbers.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<int> top = ReadInt(numbers.substr(0, comma));
    const std::optional<int> left = ReadInt(numbers.substr(comma + 1));
    if (!top || !left) return std::nullopt;
    return KeyAction([top = *top, left = *left](Session& s) {
      s.place.SetTop(top);
      s.place.SetLeft(left);
    });
  }
  return std::nullopt;
}

void RunKeys(Session& session, const std::vector<KeyAction>& keys, std::ostream& out) {
  size_t number = 0;
  for (const KeyAction& key : keys) {
    // Counts keys that succeed too: if only the third key throws, the line says "error 3".
    ++number;
    // The try stands inside the loop so that a failing key does not stop those after it; they go
    // on from whatever state it left.
    try {
      key(session);
    } catch (const core::Exception& error) {
      out << "error " << number << ' ';
      PrintError(out, error);
    }
  }
  PrintState(session, out);
}

void PrintState(const Session& session, std::ostream& out) {
  const core::Registers& regs = session.calc.Regs();
  const core::Display& display = session.display;
  out << "display " << display.DisplayText().View() << '\n';
  out << "back " << regs.BackScreen.View() << '\n';
  out << "cache " << HexFloat(regs.BackCache) << '\n';
  out << "main " << HexFloat(regs.MainValue) << '\n';
  out << "memory " << HexFloat(regs.MemoryValue) << '\n';
  out << "op " << core::OperationWord(regs.PendingOp) << '\n';
  // Three fixed places, with a dot for a mark that is off: memory and plus together print "M+.".
  out << "marks " << (display.IndicatorShown(core::Indicator::Memory) ? 'M' : '.')
      << (display.IndicatorShown(core::Indicator::Plus) ? '+' : '.')
      << (display.IndicatorShown(core::Indicator::Minus) ? '-' : '.') << '\n';
}

void RunKeysWithSettings(Session& session, const std::vector<KeyAction>& keys,
                         const std::string& settingsPath, int screenWidth, int screenHeight,
                         std::ostream& out) {
  settings::Load(settingsPath, session.calc, session.place, screenWidth, screenHeight,
                 [&out](const core::Exception& error) {
                   // Key numbers start at 1, so 0 marks an error from loading.
                   out << "error 0 ";
                   PrintError(out, error);
                 });
  RunKeys(session, keys, out);
  // Printed after the run, so that POS and BACKUP keys show in these lines and in the saved file.
  out << "pos " << session.place.Top() << ' ' << session.place.Left() << '\n';
  out << "backup " << (session.place.Backup() ? 1 : 0) << '\n';
  try {
    settings::Save(settingsPath, session.calc, session.place);
  } catch (const core::Exception& error) {
    out << "error save ";
    PrintError(out, error);
  }
}

bool RunFormat(std::istream& in, std::ostream& out, char separator, std::string& problem) {
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    // An empty line is refused as well, and so is one ending in CR, because getline removes only
    // the LF. Results of earlier lines are already in `out`.
    const std::optional<double> value = ReadHexFloat(line);
    if (!value) {
      problem = "line " + std::to_string(number) + " is not a hexadecimal float";
      return false;
    }
    out << core::Format(*value, separator) << '\n';
  }
  return true;
}

void RunParse(std::istream& in, std::ostream& out, char separator) {
  std::string line;
  while (std::getline(in, line)) {
    // Caught per line, so each input line gives one output line and a bad text does not end the
    // run.
    try {
      const double value = core::Parse(line, separator);
      out << "= " << HexFloat(value) << '\n';
    } catch (const core::Exception& error) {
      out << "! ";
      PrintError(out, error);
    }
  }
}

std::string HexFloat(double value) {
  // The longest finite form, such as -0x1.fffffffffffffp+1023, takes 24 characters.
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%a", value);
  return std::string(buffer, static_cast<size_t>(length));
}

std::optional<double> ReadHexFloat(std::string_view text) {
  bool negative = false;
  // The sign is taken off by hand because from_chars accepts no plus, and a minus here stands
  // before the "0x", which from_chars does not read either.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  double value;
  if (EqualsIgnoringCase(text, "inf") || EqualsIgnoringCase(text, "infinity")) {
    value = std::numeric_limits<double>::infinity();
  } else if (EqualsIgnoringCase(text, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else {
    // At least one character must follow "0x", so text[0] still exists after the prefix is
    // removed.
    if (text.size() < 3 || text[0] != '0' || Lower(text[1]) != 'x') return std::nullopt;
    text.remove_prefix(2);
    // from_chars would itself take a minus here and let "0x-1p+0" through.
    if (text[0] == '+' || text[0] == '-') return std::nullopt;
    const char* end = text.data() + text.size();
    // "0x1.8p+1" arrives as "1.8p+1" and gives 1.5 * 2 = 3.
    const std::from_chars_result read =
        std::from_chars(text.data(), end, value, std::chars_format::hex);
    if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
  }
  // Negating at the end keeps the sign of zero: "-0x0p+0" gives -0.0.
  return negative ? -value : value;
}

}  // namespace probe
