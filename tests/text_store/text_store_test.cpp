// The kept texts' file format: what is written reads back the same, and a file that is not
// whole, was written by another renderer or has a size out of bounds is refused whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text_store.h"

namespace {

using platform::StoredText;

// Files are written and read under this same string, except in the renderer test, so a refusal
// elsewhere cannot come from a renderer mismatch.
constexpr std::string_view kRenderer = "Qt 6.4.2, ink 1";

// The order matters to the cases below: most of them damage texts[0], which has ink, and texts[2],
// which has none, serves as filler.
std::vector<StoredText> SomeTexts() {
  StoredText zero{{"ＭＳ 明朝", 21, true, true}, "0", {{11, 21}, 1, 13, 3, 5}, {}};
  // The 24 bytes are 2 rows of 12. Starting at column 1 and row 3, they end at 1 + 12 = 13 and 3 +
  // 2 = 5, the extent given above, whose ends are exclusive.
  zero.ink = {1, 3, 12, 2, {0, 17,  255, 255, 3, 0, 9, 128, 255, 64, 1, 0,
                            4, 255, 255, 0,   0, 0, 0, 0,   90,  91, 2, 1}};
  // A slant that reaches left of the box, and a text without ink.
  StoredText tail{
      {"ＭＳ 明朝", 9, true, true}, "…12345678901234567890", {{97, 9}, -1, 99, 0, 1}, {}};
  tail.ink = {-1, 0, 100, 1, std::vector<std::uint8_t>(100, 200)};
  const StoredText blank{{"IPAPGothic", 12, false, false}, "  ", {{6, 12}, 0, 0}, {}};
  return {zero, tail, blank};
}

TEST(StoredTexts, ReadBackAsWritten) {
  const std::vector<StoredText> texts = SomeTexts();
  EXPECT_EQ(platform::DecodeStoredTexts(platform::EncodeStoredTexts(texts, kRenderer), kRenderer),
            texts);
  // No texts at all still make a valid file, which must read back as an empty list and not as a
  // refusal.
  const std::vector<StoredText> none;
  EXPECT_EQ(platform::DecodeStoredTexts(platform::EncodeStoredTexts(none, kRenderer), kRenderer),
            none);
}

TEST(StoredTexts, AFileCutShortOrGrownIsRefused) {
  const std::string whole = platform::EncodeStoredTexts(SomeTexts(), kRenderer);
  // Tries each proper prefix, from the empty file to one byte short, so a cut at a field's edge is
  // covered as well as one inside a field.
  for (size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(platform::DecodeStoredTexts(whole.substr(0, length), kRenderer)) << length;
  }
  EXPECT_FALSE(platform::DecodeStoredTexts(whole + '\0', kRenderer));
}

TEST(StoredTexts, AnotherRenderersFileIsRefused) {
  const std::string whole = platform::EncodeStoredTexts(SomeTexts(), kRenderer);
  EXPECT_FALSE(platform::DecodeStoredTexts(whole, "Qt 6.5.0, ink 1"));
  EXPECT_FALSE(platform::DecodeStoredTexts(whole, "Qt 6.4.2, ink 2"));
}

// A field of the first text changed to a value out of its bounds.
struct OutOfBoundsCase {
  const char* name;
  // Edits the texts before they are encoded, so the damaged file is otherwise well formed and the
  // refusal must come from the decoder.
  std::function<void(std::vector<StoredText>&)> change;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const OutOfBoundsCase& row, std::ostream* out) { *out << row.name; }

class OutOfBoundsTest : public ::testing::TestWithParam<OutOfBoundsCase> {};

TEST_P(OutOfBoundsTest, IsRefused) {
  std::vector<StoredText> texts = SomeTexts();
  GetParam().change(texts);
  EXPECT_FALSE(
      platform::DecodeStoredTexts(platform::EncodeStoredTexts(texts, kRenderer), kRenderer));
}

StoredText Wide(int width, int height) {
  StoredText text{{"IPAMincho", 21, false, false}, "8", {{11, 21}, 0, 11}, {}};
  // The pixel count matches width times height, so the size itself is what is tested. Both factors
  // are widened before multiplying.
  text.ink = {0, 0, width, height,
              std::vector<std::uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
  return text;
}

// The rows changing one field leave the rest of texts[0] as it was: inkRight, for example, becomes
// 1 - 1 = 0 against inkLeft 1. Row names become test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, OutOfBoundsTest,
    ::testing::Values(
        OutOfBoundsCase{
            "MoreTextsThanKept",
            [](auto& texts) { texts.resize(platform::kStoredTextsMost + 1, texts[2]); }},
        OutOfBoundsCase{"NoPixelSize", [](auto& texts) { texts[0].font.pixelSize = 0; }},
        OutOfBoundsCase{"NegativeBox", [](auto& texts) { texts[0].extent.box.width = -1; }},
        OutOfBoundsCase{
            "InkEndingBeforeItStarts",
            [](auto& texts) { texts[0].extent.inkRight = texts[0].extent.inkLeft - 1; }},
        OutOfBoundsCase{
            "InkRowsEndingBeforeTheyStart",
            [](auto& texts) { texts[0].extent.inkBottom = texts[0].extent.inkTop - 1; }},
        OutOfBoundsCase{"LongerFamilyThanAnyFont",
                        [](auto& texts) { texts[0].font.family = std::string(257, 'F'); }},
        OutOfBoundsCase{"LongerTextThanAnyLabel",
                        [](auto& texts) { texts[0].text = std::string(4097, '8'); }},
        OutOfBoundsCase{"InkWiderThanAnyScreen", [](auto& texts) { texts[0] = Wide(4097, 1); }},
        OutOfBoundsCase{"MoreInkThanAStoreHolds",
                        [](auto& texts) {
                          // The ink adds up over both texts: 204,800 + 61,440 = 266,240 bytes.
                          texts = {Wide(1024, 200), Wide(1024, 60)};
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
