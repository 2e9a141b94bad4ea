// UTF-8 <-> UTF-16 (unicode/utf.h): round trips over the planes, what becomes of byte
// sequences that are not UTF-8 and of lone surrogates, and the wide forms where a wide
// character is UTF-16 (Windows; these tests run there too, under Wine).

#include "unicode/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf, RoundTripsEveryPlane) {
  const std::string text =
      "ミルカル改 0.5 \xC2\xA5 \xE2\x80\xA6 \xEF\xBF\xBD \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF";
  const std::u16string utf16 = unicode::Utf16(text);
  EXPECT_EQ(utf16, u"ミルカル改 0.5 ¥ … \uFFFD 😀 \U0010FFFF");
  EXPECT_EQ(unicode::Utf8(utf16), text);
  EXPECT_EQ(unicode::Utf16(""), u"");
  EXPECT_EQ(unicode::Utf8(std::u16string_view()), "");
  EXPECT_EQ(unicode::Utf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

// Each maximal part of a sequence that could have begun a character is one U+FFFD.
TEST(Utf, MakesEachBrokenSequenceOneReplacement) {
  const struct {
    const char* bytes;
    std::u16string_view utf16;
  } cases[] = {
      {"\x80(", u"\uFFFD("},                              // a stray continuation byte
      {"\xC3", u"\uFFFD"},                                // cut off at the end
      {"\xC3(", u"\uFFFD("},                              // cut off by another character
      {"\xE2\x82", u"\uFFFD"},                            // three bytes, two of them there
      {"\xE2\x82(", u"\uFFFD("},                          //
      {"\xF0\x90\x80", u"\uFFFD"},                        // four bytes, three of them there
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // an overlong "/"
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // another
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate in UTF-8
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode::Utf16(c.bytes), c.utf16) << c.bytes;
    EXPECT_EQ(unicode::Utf8SequenceLength(c.bytes), 0u) << c.bytes;
  }
}

TEST(Utf, SequenceLengthOfWellFormedCharacters) {
  EXPECT_EQ(unicode::Utf8SequenceLength("a"), 1u);
  EXPECT_EQ(unicode::Utf8SequenceLength("\xC2\xA5x"), 2u);
  EXPECT_EQ(unicode::Utf8SequenceLength("ミ"), 3u);
  EXPECT_EQ(unicode::Utf8SequenceLength("\xEF\xBF\xBD"), 3u);
  EXPECT_EQ(unicode::Utf8SequenceLength("\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(unicode::Utf8SequenceLength(""), 0u);
}

TEST(Utf, MakesALoneSurrogateOneReplacement) {
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0xD800};
  EXPECT_EQ(unicode::Utf8(std::u16string_view(lone, 7)),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

#if WCHAR_MAX == 0xFFFF
TEST(Utf, WideStringsAreTheSame) {
  EXPECT_EQ(unicode::Wide("ミルカル\xF0\x9F\x98\x80\x80"), L"ミルカル\U0001F600\uFFFD");
  EXPECT_EQ(unicode::Utf8(std::wstring_view(L"ミルカル\U0001F600")), "ミルカル\xF0\x9F\x98\x80");
}
#endif

}  // namespace
