// Code page 932 through the system's tables (settings/cp932_win32.cpp): the characters of the
// program's texts, the bytes that are no character, and the way back.

#include <gtest/gtest.h>

#include <string>

#include "settings/cp932.h"

namespace {

struct Row {
  const char* name;
  std::string cp932;
  std::string utf8;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class BothWays : public testing::TestWithParam<Row> {};

TEST_P(BothWays, ReadsAndWritesTheSameBytes) {
  const Row& row = GetParam();
  EXPECT_EQ(settings::Cp932ToUtf8(row.cp932), row.utf8);
  EXPECT_EQ(settings::Utf8ToCp932(row.utf8), row.cp932);
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, BothWays,
    testing::Values(Row{"ascii_with_backslash_and_tilde", "a\\b~c", "a\\b~c"},
                    Row{"title", "\x83\x7E\x83\x8B\x83\x4A\x83\x8B\x89\xFC", "ミルカル改"},
                    Row{"half_width_katakana", "\xB5\xB0\xCA\xDE\xB0\xCC\xDB\xB0", "ｵｰﾊﾞｰﾌﾛｰ"},
                    Row{"full_width_digits_and_plus", "\x82\x50\x81\x7B\x82\x51", "１＋２"},
                    Row{"wave_dash_of_code_page_932", "\x81\x60", "～"},
                    Row{"circled_one", "\x87\x40", "①"},
                    Row{"second_byte_in_ascii_range", "\x95\x5C", "表"},
                    Row{"no_character_bytes_kept", std::string("\x80\xA0\xFD\xFE\xFF", 5),
                        std::string("\x80\xA0\xFD\xFE\xFF", 5)},
                    Row{"lead_byte_cut_off_at_the_end", "5\x83", "5\x83"},
                    Row{"lead_byte_with_a_trail_of_no_pair", "\x83\x0A", "\x83\x0A"},
                    Row{"undefined_pair_keeps_its_lead", "\x85\x40", "\x85@"}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

struct OneWayRow {
  const char* name;
  std::string utf8;
  std::string cp932;
};

void PrintTo(const OneWayRow& row, std::ostream* out) { *out << row.name; }

class ToCp932 : public testing::TestWithParam<OneWayRow> {};

TEST_P(ToCp932, WritesWithoutStandIns) {
  EXPECT_EQ(settings::Utf8ToCp932(GetParam().utf8), GetParam().cp932);
}

INSTANTIATE_TEST_SUITE_P(Cp932, ToCp932,
                         testing::Values(
                             // No best-fit "\" for the yen sign, no "?" for what code page 932
                             // lacks: the UTF-8 bytes stay, so the text comes back as it was.
                             OneWayRow{"yen_sign_has_no_code", "¥5",
                                       "\xC2\xA5"
                                       "5"},
                             OneWayRow{"emoji_has_no_code", "a😀b",
                                       "a\xF0\x9F\x98\x80"
                                       "b"},
                             OneWayRow{"mixed", "改¥", "\x89\xFC\xC2\xA5"},
                             OneWayRow{"bytes_that_are_not_utf8_kept",
                                       "\xFF\xFE"
                                       "5",
                                       "\xFF\xFE"
                                       "5"},
                             OneWayRow{"question_mark_itself", "?", "?"}),
                         [](const testing::TestParamInfo<OneWayRow>& info) {
                           return std::string(info.param.name);
                         });

// Every double-byte code: what it reads as is written back as a code that reads the same
// (codes with two spellings come back in the system's spelling).
TEST(Cp932, EveryDoubleByteCodeGoesBackToTheSameText) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!settings::IsCp932Lead(static_cast<char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string text = settings::Cp932ToUtf8(bytes);
      ASSERT_EQ(settings::Cp932ToUtf8(settings::Utf8ToCp932(text)), text)
          << std::hex << lead << " " << trail;
    }
  }
}

}  // namespace
