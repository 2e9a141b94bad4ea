// The key vocabulary: each word names one key, matched exactly; the pending operation reads
// back as the word of the key that set it; the probe takes every word and its window words.
// What each key does is the cases of key_sequences.txt, which press keys by these words.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "core/calculator.h"
#include "core/keys.h"
#include "tools/probe.h"

namespace {

using core::Key;

// Checks the core key table in both directions, then the probe's own lookup over the same words.
// The table tests loop over core::kKeys, so a new entry is covered without a new test, while the
// four operations are rows written by hand and pressed on a real Calculator. IsIdentifier is
// narrower than a C++ identifier, since it refuses the underscore; the names it lets through also
// suit gtest, which takes row names from core::KeyName below.
bool IsIdentifier(std::string_view text) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (text.empty() || !letter(text[0])) return false;
  for (char c : text)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

TEST(KeyWords, EachWordNamesItsKeyAndEachNameIsAnIdentifier) {
  std::set<std::string_view> names;
  for (const core::KeyWords& entry : core::kKeys) {
    // FindKey gives an optional, and an empty one equals no key, so a word that is not found fails
    // here without being dereferenced.
    EXPECT_EQ(core::FindKey(entry.word), entry.key) << entry.word;
    EXPECT_EQ(core::KeyWord(entry.key), entry.word);
    EXPECT_TRUE(IsIdentifier(entry.name)) << entry.name;
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
  }
}

TEST(KeyWords, OnlyTheExactWordIsAKey) {
  // Near misses: wrong case, an added space, a doubled digit, full-width signs. BACKUP and POS=1,2
  // belong to the probe and must stay unknown to the core.
  for (std::string_view word : {"", "c", "ac", "Back", "back", "m+", "M +", " 1", "1 ", "00",
                                "BACKUP", "POS=1,2", "÷", "＋"})
    EXPECT_EQ(core::FindKey(word), std::nullopt) << "'" << word << "'";
}

struct OperationCase {
  Key key;
  core::Operation pending;
};

// gtest names a row by its key.
void PrintTo(const OperationCase& row, std::ostream* out) { *out << core::KeyName(row.key); }

class PendingOperation : public testing::TestWithParam<OperationCase> {};

TEST_P(PendingOperation, ReadsBackAsTheWordOfItsKey) {
  core::PlainDisplay display;
  core::Calculator calc(display);
  calc.Reset();
  // After Reset no operation is pending, and that state reads as the empty word.
  EXPECT_EQ(core::OperationWord(calc.Regs().PendingOp), "");
  core::Press(calc, Key::Digit5);
  core::Press(calc, GetParam().key);
  EXPECT_EQ(calc.Regs().PendingOp, GetParam().pending);
  EXPECT_EQ(core::OperationWord(calc.Regs().PendingOp), core::KeyWord(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(Keys, PendingOperation,
                         testing::Values(OperationCase{Key::Divide, core::Operation::Divide},
                                         OperationCase{Key::Multiply, core::Operation::Multiply},
                                         OperationCase{Key::Minus, core::Operation::Minus},
                                         OperationCase{Key::Plus, core::Operation::Plus}),
                         [](const testing::TestParamInfo<OperationCase>& info) {
                           return std::string(core::KeyName(info.param.key));
                         });

TEST(ProbeKeys, TakeEveryKeyWordAndTheWindowWords) {
  for (const core::KeyWords& entry : core::kKeys)
    EXPECT_TRUE(probe::FindKey(entry.word)) << entry.word;

  probe::Session session('.');
  const std::optional<probe::KeyAction> backup = probe::FindKey("BACKUP");
  const std::optional<probe::KeyAction> place = probe::FindKey("POS=12,-3");
  // Stops the test here, because the calls below dereference both optionals.
  ASSERT_TRUE(backup && place);
  (*backup)(session);
  // BACKUP toggles: the first run turns the flag on, the second turns it off again.
  EXPECT_TRUE(session.place.Backup());
  (*backup)(session);
  EXPECT_FALSE(session.place.Backup());
  (*place)(session);
  EXPECT_EQ(session.place.Top(), 12);
  EXPECT_EQ(session.place.Left(), -3);

  // A place needs exactly two whole numbers with one comma between them.
  for (std::string_view word : {"backup", "POS=12", "POS=12,", "POS=,3", "POS=1,2,3", "POS=a,b"})
    EXPECT_FALSE(probe::FindKey(word)) << word;
}

}  // namespace
