#pragma once

// mirukaru-probe: the calculator core without a window, driven from the command line.
//
//   probe.h     the session (calculator + plain display), the key-name table, the three modes
//   probe.cpp   their implementation
//   main.cpp    the command line: options, then one mode
//
// Its output is a contract that the table tests and checks from outside rely on:
//   format   one %a hex float per input line -> Format(value) per line
//   parse    one text per input line -> "= HEX" or "! CLASS MESSAGE" per line
//   keys     runs key names from the reset state -> "error N CLASS MESSAGE" lines, then the
//            state (display, back, cache, main, memory, op, marks); with --settings FILE it
//            loads FILE first ("error 0 ..." per failure), adds "pos TOP LEFT" and
//            "backup 0|1" to the state, and saves FILE last ("error save ..." on failure)
// Texts are UTF-8 in and out; registers are printed as glibc's printf "%a" writes them (the
// probe keeps the C locale).

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/calculator.h"
#include "settings/settings.h"

namespace probe {

// What a run of keys acts on.
struct Session {
  explicit Session(char separator) : calc(display, separator) { calc.Reset(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  core::PlainDisplay display;
  core::Calculator calc;
  settings::PlainPlace place;
};

using KeyAction = std::function<void(Session&)>;

// The action of a key name: a calculator key by its word (core/keys.h: "0".."9", ".", "/",
// "*", "-", "+", "=", "C", "AC", "BACK", "MC", "MR", "MS", "M+"), and for the window "BACKUP",
// which toggles the backup switch, and "POS=TOP,LEFT", which places it; nothing for an
// unknown name.
std::optional<KeyAction> FindKey(std::string_view name);

// Runs the keys in order; each key that throws a core::Exception adds an error line (N counts
// keys from 1) and the run goes on. Then the state lines.
void RunKeys(Session& session, const std::vector<KeyAction>& keys, std::ostream& out);
void PrintState(const Session& session, std::ostream& out);

// RunKeys between the window's start and end: loads the settings file at `settingsPath` as
// the window does when it is created (an "error 0 CLASS MESSAGE" line per failure), runs the
// keys, prints the state and "pos TOP LEFT", "backup 0|1", then saves the file as the window
// does when it is destroyed ("error save CLASS MESSAGE" when that fails).
void RunKeysWithSettings(Session& session, const std::vector<KeyAction>& keys,
                         const std::string& settingsPath, int screenWidth, int screenHeight,
                         std::ostream& out);

// The two line modes, reading `in` to its end. False (with a message in `problem`) when a
// format input line is not a hexadecimal float.
bool RunFormat(std::istream& in, std::ostream& out, char separator, std::string& problem);
void RunParse(std::istream& in, std::ostream& out, char separator);

// A binary64 as printf's "%a" writes it in the C locale.
std::string HexFloat(double value);
// Reads "[+-]0x<hex>[.<hex>][p[+-]<dec>]", "inf" or "nan" (the forms "%a" writes).
std::optional<double> ReadHexFloat(std::string_view text);

}  // namespace probe
