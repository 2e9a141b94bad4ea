// Runs every case of key_sequences.txt (its header says the format): its keys by their words
// (core/keys.h), its expectations against the probe's state lines.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/keys.h"
#include "tools/probe.h"

namespace {

// LoadCases reads the data file into cases, each a list of steps, before any test runs. The test
// then plays the steps of a case in order on one probe session, so display, registers and
// separator carry over from step to step. Only keys steps hold expectations, and these are
// compared with the text the probe writes after the keys. Faults in the data are kept in the case
// and reported when its test runs.
struct Step {
  enum Kind { Keys, SetDisplay, Separator } kind;
  std::string argument;  // the keys, the display text or the separator
  int line = 0;
  std::map<std::string, std::string> expected;  // state field -> text
  std::vector<std::string> errors;              // "N CLASS MESSAGE"
};

// A case with a non-empty problem fails before its first step is played.
struct Case {
  std::string name;
  std::vector<Step> steps;
  std::string problem;  // a fault in the data file itself
};

// Skips the word and the one character after it. After("set display 45", 11) gives "45", a line
// with nothing after the word gives an empty string, and further spaces stay part of the text.
std::string After(const std::string& line, size_t wordLength) {
  return line.size() > wordLength ? line.substr(wordLength + 1) : std::string();
}

// A decimal or hex float literal as the probe prints registers; empty when unreadable.
std::string NormalizedRegister(const std::string& literal) {
  std::string_view text = literal;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // std::from_chars takes no 0x prefix, so sign and prefix are removed by hand. For "-0x1.8p+1" it
  // reads "1.8p+1" as 3, and the sign is put back at the end, which also keeps a negative zero.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  double value;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value,
                      hex ? std::chars_format::hex : std::chars_format::general);
  // Trailing characters count as unreadable: "12x" parses as 12 but stops before the x, so end
  // falls short. A value out of range comes back as an error as well.
  if (error != std::errc() || end != text.data() + text.size()) return {};
  return probe::HexFloat(negative ? -value : value);
}

std::vector<Case> LoadCases() {
  std::ifstream file(MIRUKARU_KEY_SEQUENCES);
  // Returned as a case of its own, so that the missing file shows up as a failed test and not as
  // an empty suite.
  if (!file) return {Case{"missing_data_file", {}, "cannot open " MIRUKARU_KEY_SEQUENCES}};
  std::vector<Case> cases;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::string word = line.substr(0, line.find(' '));
    if (word == "case") {
      cases.push_back(Case{After(line, 4), {}, {}});
      continue;
    }
    // Guards cases.back() below. Reading stops here, as there is no case to attach the fault to.
    if (cases.empty()) return {Case{"data_before_first_case", {}, line}};
    Case& current = cases.back();
    // Keeps the first fault of a case only; reading goes on, so later cases still load.
    const auto fault = [&](const std::string& what) {
      if (current.problem.empty()) current.problem = "line " + std::to_string(number) + ": " + what;
    };
    if (word == "keys") {
      current.steps.push_back(Step{Step::Keys, After(line, 4), number, {}, {}});
    } else if (word == "set" && line.rfind("set display", 0) == 0) {
      current.steps.push_back(Step{Step::SetDisplay, After(line, 11), number, {}, {}});
    } else if (word == "separator") {
      current.steps.push_back(Step{Step::Separator, After(line, 9), number, {}, {}});
    } else if (current.steps.empty() || current.steps.back().kind != Step::Keys) {
      fault("an expectation must follow a keys line");
    } else if (word == "error") {
      current.steps.back().errors.push_back(After(line, 5));
    } else if (word == "display" || word == "back" || word == "op" || word == "marks") {
      // Repeating a field under the same keys line replaces the earlier text, while error lines
      // add up in file order.
      current.steps.back().expected[word] = After(line, word.size());
    } else if (word == "cache" || word == "main" || word == "memory") {
      const std::string hex = NormalizedRegister(After(line, word.size()));
      if (hex.empty()) fault("unreadable number");
      current.steps.back().expected[word] = hex;
    } else {
      fault("unknown line: " + line);
    }
  }
  return cases;
}

// gtest names a row by its name.
void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

class KeySequence : public testing::TestWithParam<Case> {};

TEST_P(KeySequence, LeavesExpectedState) {
  const Case& testCase = GetParam();
  ASSERT_TRUE(testCase.problem.empty()) << testCase.problem;
  probe::Session session('.');
  for (const Step& step : testCase.steps) {
    SCOPED_TRACE("key_sequences.txt line " + std::to_string(step.line));
    if (step.kind == Step::SetDisplay) {
      session.display.SetDisplayText(step.argument);
      continue;
    }
    if (step.kind == Step::Separator) {
      // Checked before argument[0] is used, because SetSeparator gets exactly one char; an empty
      // or longer argument ends the test.
      ASSERT_EQ(step.argument.size(), 1u);
      session.calc.SetSeparator(step.argument[0]);
      continue;
    }
    std::vector<probe::KeyAction> keys;
    std::istringstream words(step.argument);
    for (std::string word; words >> word;) {
      const std::optional<core::Key> key = core::FindKey(word);
      ASSERT_TRUE(key) << "unknown key " << word;
      // The key is copied into the closure, since the optional lives only for this pass of the
      // loop and the action runs later in RunKeys. All words of the step are looked up before the
      // first key is pressed.
      keys.push_back([key = *key](probe::Session& s) { core::Press(s.calc, key); });
    }
    std::ostringstream output;
    probe::RunKeys(session, keys, output);

    std::vector<std::string> errors;
    std::map<std::string, std::string> state;
    std::istringstream lines(output.str());
    // Splits the probe's output the way LoadCases splits the data: an error line loses its first
    // word and joins the list, another line becomes a field and its text. Both sides therefore
    // compare as plain strings.
    for (std::string line; std::getline(lines, line);) {
      const std::string field = line.substr(0, line.find(' '));
      if (field == "error") {
        errors.push_back(After(line, 5));
      } else {
        state[field] = After(line, field.size());
      }
    }
    // Compared even when the step lists no errors, so an unexpected error fails the case.
    EXPECT_EQ(errors, step.errors);
    // Only the fields named in the data are checked. A field the probe did not print is read as an
    // empty text.
    for (const auto& [field, text] : step.expected) EXPECT_EQ(state[field], text) << field;
  }
}

// The case name becomes part of the test name, so names in the data file must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Data, KeySequence, testing::ValuesIn(LoadCases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
