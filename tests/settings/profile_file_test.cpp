// ProfileText and ProfileFile (settings/profile_file.h): integer and value reads, names,
// layout of writes, bad files, safe writes, links, byte order marks, the save lock and the
// leftovers of a killed save. Part of settings_tests.

#include "settings/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "tests/settings/test_support.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using settings::ProfileFile;
using settings_test::ReadBytes;
using settings_test::WriteBytes;

// Gives a test a folder, a path in it and a ProfileFile on that path. No file stands there until
// the test writes one, so reads must look at the disk when called: tests put bytes there long
// after file_ was built and expect to see them.
class ProfileFileTest : public testing::Test {
 protected:
  // The order of these members matters: path_ is made from folder_, and file_ from path_. C++
  // initialises members in the order they are declared, so moving one up would use a member not
  // yet built.
  settings_test::TempFolder folder_;
  std::string path_ = folder_.File("mirukaru.ini");
  ProfileFile file_{path_};
};

// --- read integer ---------------------------------------------------------------------------

struct IntegerRow {
  const char* name;
  // Goes into the file raw, so a row that needs quotes in the file carries them itself.
  std::string stored;  // the value as it stands after "top=" in the file
  // A result of 7 means the text was refused, so a row for an accepted value must expect some
  // other number.
  int32_t expected;    // the default is 7
};

// googletest finds this by the row's type, so it must stay in the row's namespace. Without it a
// failing row would be printed as raw bytes.
void PrintTo(const IntegerRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

// WithParamInterface adds just the parameter. TestWithParam would bring in testing::Test a second
// time, next to the one ProfileFileTest already derives from.
class ReadIntegerTest : public ProfileFileTest, public testing::WithParamInterface<IntegerRow> {};

TEST_P(ReadIntegerTest, ReadsTheValueAsWritten) {
  // Written as bytes and not through WriteString, so that the row alone decides how the line
  // looks: leading_spaces makes the line top="  12", with its quotes.
  WriteBytes(path_, "[pos]\ntop=" + GetParam().stored + "\n");
  // Hexadecimal text is taken as 32 bits and decimal text as a signed number. $FFFFFFFF therefore
  // gives -1, while 2147483648, one above the largest int32_t, falls back to 7, as does the 33-bit
  // $100000000.
  EXPECT_EQ(file_.ReadInteger("pos", "top", 7), GetParam().expected);
}

// Quotes keep blanks in a stored value, so the text itself reaches the integer rules.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadIntegerTest,
    testing::Values(
        IntegerRow{"decimal", "32", 32}, IntegerRow{"plus_sign", "+12", 12},
        IntegerRow{"minus_sign", "-12", -12},
        IntegerRow{"leading_zeros", "0000000000000000000042", 42},
        IntegerRow{"largest", "2147483647", INT32_MAX},
        IntegerRow{"smallest", "-2147483648", INT32_MIN},
        IntegerRow{"above_range", "2147483648", 7}, IntegerRow{"below_range", "-2147483649", 7},
        IntegerRow{"zero_x", "0x20", 32}, IntegerRow{"zero_capital_x", "0X1f", 31},
        IntegerRow{"zero_x_alone", "0x", 7}, IntegerRow{"zero_x_sign", "0x-1", 7},
        IntegerRow{"dollar", "$1F", 31}, IntegerRow{"eight_f", "$FFFFFFFF", -1},
        IntegerRow{"eight_f_by_zero_x", "0xffffffff", -1},
        IntegerRow{"hex_leading_zeros", "$000000001", 1},
        IntegerRow{"thirty_three_bits", "$100000000", 7}, IntegerRow{"dollar_alone", "$", 7},
        IntegerRow{"sign_before_dollar", "-$1", 7}, IntegerRow{"letters", "abc", 7},
        IntegerRow{"empty", "", 7}, IntegerRow{"plus_alone", "+", 7},
        IntegerRow{"minus_alone", "-", 7}, IntegerRow{"leading_spaces", "\"  12\"", 12},
        IntegerRow{"trailing_space", "\"12 \"", 7}, IntegerRow{"space_then_zero_x", "\" 0x20\"", 7},
        IntegerRow{"space_then_dollar", "\" $20\"", 32}, IntegerRow{"inner_space", "1 2", 7},
        IntegerRow{"point", "1.0", 7}, IntegerRow{"full_width_digit", "\xef\xbc\x91", 7}),
    [](const testing::TestParamInfo<IntegerRow>& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, MissingFileOrKeyGivesTheDefault) {
  // No file exists yet, which must give the default and not an exception.
  EXPECT_EQ(file_.ReadInteger("pos", "top", 7), 7);
  EXPECT_EQ(file_.ReadString("buckup", "ekisyou", "0"), "0");
  // Now the section is there but lacks the key: top still gives 7, while left gives its stored "1"
  // and not the default "x".
  WriteBytes(path_, "[pos]\nleft=1\n");
  EXPECT_EQ(file_.ReadInteger("pos", "top", 7), 7);
  EXPECT_EQ(file_.ReadString("pos", "left", "x"), "1");
}

TEST_F(ProfileFileTest, YesNoIsAnyNonZeroInteger) {
  // The values go through the integer rules: 2 and -1 are not zero and count as true, and "yes" is
  // no integer at all.
  WriteBytes(path_, "[d]\nzero=0\none=1\ntwo=2\nminus=-1\nword=yes\n");
  EXPECT_FALSE(file_.ReadBool("d", "zero", true));
  EXPECT_TRUE(file_.ReadBool("d", "one", false));
  EXPECT_TRUE(file_.ReadBool("d", "two", false));
  EXPECT_TRUE(file_.ReadBool("d", "minus", false));
  // The same word is asked for with both defaults, which shows that the answer is the caller's
  // default and not a fixed value.
  EXPECT_TRUE(file_.ReadBool("d", "word", true));
  EXPECT_FALSE(file_.ReadBool("d", "word", false));
}

// --- names, duplicates, layout ---------------------------------------------------------------

TEST_F(ProfileFileTest, NamesMatchWithoutRegardToCase) {
  WriteBytes(path_, "[PoS]\nToP=5\n");
  EXPECT_EQ(file_.ReadInteger("pos", "top", 0), 5);
  // The write must find the entry under the same loose rule as the read. If it compared case, it
  // would add a second [POS] section, and reads would go on finding the old 5.
  file_.WriteInteger("POS", "TOP", 6);
  // The file keeps its own spelling of both names; only the value changes.
  EXPECT_EQ(ReadBytes(path_), "[PoS]\nToP=6\n");
}

TEST_F(ProfileFileTest, FirstSectionAndFirstKeyWin) {
  WriteBytes(path_, "[pos]\ntop=1\ntop=2\n\n[pos]\ntop=3\nleft=4\n");
  EXPECT_EQ(file_.ReadInteger("pos", "top", 0), 1);
  EXPECT_EQ(file_.ReadInteger("pos", "left", 0), 0);  // only the first [pos] is looked in
  // Changes the first top, the one that reads find. The second, top=2, stays as it is, since a
  // write touches one line.
  file_.WriteInteger("pos", "top", 8);
  // The later [pos] has a left, but reads do not look there. The write therefore adds a line to
  // the first section, ahead of the blank line that ends it; changing left=4 would leave the new
  // value unreadable.
  file_.WriteInteger("pos", "left", 9);
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=8\ntop=2\nleft=9\n\n[pos]\ntop=3\nleft=4\n");
}

TEST_F(ProfileFileTest, WritesKeepEveryOtherLine) {
  // The last line has no line end on purpose: before a section can be added after z=26, that line
  // must be ended first, or the text would run on into it.
  const std::string before =
      "; written by hand\n"
      "orphan=before any section\n"
      "[other]\n"
      "a = 1 \n"
      "no equals sign here\n"
      "\n"
      "[pos]\n"
      "  top =  12  \n"
      "; a comment in the section\n"
      "\n"
      "\n"
      "[tail]\n"
      "z=26";
  WriteBytes(path_, before);
  file_.WriteInteger("pos", "top", 30);     // replaced in place
  file_.WriteInteger("pos", "left", 40);    // after the section's last line, before the blanks
  file_.WriteBool("buckup", "bool", true);  // a new section at the end
  // The replaced line keeps what stands up to its equals sign, so "  top =  12  " becomes "  top
  // =30": the indent and the blank before the sign stay, the blanks around the old value go.
  EXPECT_EQ(ReadBytes(path_),
            "; written by hand\n"
            "orphan=before any section\n"
            "[other]\n"
            "a = 1 \n"
            "no equals sign here\n"
            "\n"
            "[pos]\n"
            "  top =30\n"
            "; a comment in the section\n"
            "left=40\n"
            "\n"
            "\n"
            "[tail]\n"
            "z=26\n"
            "\n"
            "[buckup]\n"
            "bool=1\n");
  // Blanks around the name and the value are dropped on reading, though the line "a = 1 " itself
  // is still in the file with them.
  EXPECT_EQ(file_.ReadString("other", "a", ""), "1");
}

// The file before and after the same three writes, compared byte for byte, so that a changed line
// end anywhere shows up.
struct LineEndRow {
  const char* name;
  std::string before;
  std::string after;  // after writing left=2, top=3 and a new section's bool=0
};
void PrintTo(const LineEndRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class LineEndTest : public ProfileFileTest, public testing::WithParamInterface<LineEndRow> {};

// A line ends at CR LF, LF or a lone CR; added lines take the end of the file's first line.
TEST_P(LineEndTest, LinesEndAsTheFilesOwnAndAddedOnesTakeTheFirstLinesEnd) {
  WriteBytes(path_, GetParam().before);
  // A reader that split at LF alone would see the cr_only row as one long line and find neither
  // value.
  EXPECT_EQ(file_.ReadString("pos", "top", ""), "1");
  EXPECT_EQ(file_.ReadString("x", "y", ""), "z");
  // Added while top is the section's last line. In cr_only_without_a_last_end that line has no end
  // yet, so the write must first close top=1 with a CR and then add left=2 with a CR of its own.
  file_.WriteInteger("pos", "left", 2);
  // Replacing a value must leave that line's own end alone: lf_then_cr keeps the LF after top=3
  // and the lone CR that follows it.
  file_.WriteInteger("pos", "top", 3);
  file_.WriteBool("buckup", "bool", false);
  EXPECT_EQ(ReadBytes(path_), GetParam().after);
  // Section x lies ahead of all the changes and must still read the same after them.
  EXPECT_EQ(file_.ReadString("x", "y", ""), "z");
}

// A new section is set off by one blank line. In lf_then_cr the file already ends with one, the
// lone CR after top, so none is added there; in the other rows the writer puts one in.
INSTANTIATE_TEST_SUITE_P(
    Rows, LineEndTest,
    testing::Values(LineEndRow{"lf", "[x]\ny=z\n[pos]\ntop=1\n",
                               "[x]\ny=z\n[pos]\ntop=3\nleft=2\n\n[buckup]\nbool=0\n"},
                    LineEndRow{
                        "cr_lf", "[x]\r\ny=z\r\n[pos]\r\ntop=1\r\n",
                        "[x]\r\ny=z\r\n[pos]\r\ntop=3\r\nleft=2\r\n\r\n[buckup]\r\nbool=0\r\n"},
                    LineEndRow{"cr_only", "[x]\ry=z\r[pos]\rtop=1\r",
                               "[x]\ry=z\r[pos]\rtop=3\rleft=2\r\r[buckup]\rbool=0\r"},
                    LineEndRow{"cr_only_without_a_last_end", "[x]\ry=z\r[pos]\rtop=1",
                               "[x]\ry=z\r[pos]\rtop=3\rleft=2\r\r[buckup]\rbool=0\r"},
                    LineEndRow{"mixed_first_line_wins", "[x]\r\ny=z\r[pos]\ntop=1\r\n",
                               "[x]\r\ny=z\r[pos]\ntop=3\r\nleft=2\r\n\r\n[buckup]\r\nbool=0\r\n"},
                    // LF then CR is two line ends, with an empty line between them.
                    LineEndRow{"lf_then_cr", "[x]\n\ry=z\n\r[pos]\n\rtop=1\n\r",
                               "[x]\n\ry=z\n\r[pos]\n\rtop=3\nleft=2\n\r[buckup]\nbool=0\n"}),
    [](const testing::TestParamInfo<LineEndRow>& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, ValueEndsAtTheFirstLineBreak) {
  // Written whole, this value would add a [display] section with memory=1 to the file, so a value
  // could set entries nobody asked for. The write keeps the text before the first LF, here "5".
  file_.WriteString("buckup", "ekisyou", "5\n[display]\nmemory=1");
  EXPECT_EQ(file_.ReadString("buckup", "ekisyou", ""), "5");
  // Would be true if the rest of the value had reached the file as lines of its own.
  EXPECT_FALSE(file_.ReadBool("display", "memory", false));
  EXPECT_EQ(ReadBytes(path_), "[buckup]\nekisyou=5\n");
}

TEST_F(ProfileFileTest, NamesThatCannotStandInTheFileAreRefused) {
  // Each of these names would read back as something else. A "]" ends a section's name early, "="
  // ends a key early, a leading blank is dropped on reading, and a line break splits the line. An
  // empty key leaves no name to find.
  EXPECT_THROW(file_.WriteString("a]b", "k", "v"), std::invalid_argument);
  EXPECT_THROW(file_.WriteString("s", "k=v", "v"), std::invalid_argument);
  EXPECT_THROW(file_.WriteString("s", " k", "v"), std::invalid_argument);
  EXPECT_THROW(file_.WriteString("s", "", "v"), std::invalid_argument);
  EXPECT_THROW(file_.WriteString("s\nt", "k", "v"), std::invalid_argument);
  // Reading under such a name is no error: it gives the default, since no entry can have that
  // name.
  EXPECT_EQ(file_.ReadString("a]b", "k", "d"), "d");
}

// --- values ----------------------------------------------------------------------------------

struct ValueRow {
  const char* name;
  // The text as the program holds it, in UTF-8; the file gets it in code page 932.
  std::string value;
};

void PrintTo(const ValueRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class ReadBackTest : public ProfileFileTest, public testing::WithParamInterface<ValueRow> {};

TEST_P(ReadBackTest, EveryValueWrittenReadsBack) {
  // The value is replaced between two neighbours. The one after it has a name that starts with the
  // same letters, so a key matched by its beginning would show up here.
  WriteBytes(path_, "[buckup]\nbool=1\nekisyou=old\nekisyou_buck=9\n");
  file_.WriteString("buckup", "ekisyou", GetParam().value);
  // The default differs from the values of the rows, so the empty row shows that a stored empty
  // value comes back empty and is not taken for a missing one.
  EXPECT_EQ(file_.ReadString("buckup", "ekisyou", "default"), GetParam().value);
  EXPECT_EQ(file_.ReadString("buckup", "ekisyou_buck", ""), "9");
  // The same value once more in a section that does not exist yet, because adding a line and
  // replacing one are different cases for the writer.
  file_.WriteString("new", "key", GetParam().value);
  EXPECT_EQ(file_.ReadString("new", "key", "default"), GetParam().value);
}

// Reading drops outer blanks and a pair of quotes. Values that have either, such as "  5 \t" or
// "5" in its own quotes, come back whole only if the writer puts a further pair around them. The
// thousand digits stay under the 1023 bytes that a read returns.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadBackTest,
    testing::Values(ValueRow{"lone_minus", "-"}, ValueRow{"two_points", "1.2.3"},
                    ValueRow{"thousand_digits", std::string(1000, '7')},
                    ValueRow{"scientific", "1.79769313486232E308"}, ValueRow{"empty", ""},
                    ValueRow{"blanks_around", "  5 \t"}, ValueRow{"quoted", "\"5\""},
                    ValueRow{"single_quotes", "'x'"}, ValueRow{"one_quote", "\""},
                    ValueRow{"equals_and_brackets", "a=b [c] ;d"},
                    ValueRow{"percent_signs", "%s%n%d"},
                    ValueRow{"japanese", "ミルカル改 バックキャッシュ"},
                    ValueRow{"half_width_katakana", "ｵｰﾊﾞｰﾌﾛｰ"},
                    ValueRow{"trail_byte_backslash", "表示ソ"},  // 0x955C, 0x835C
                    ValueRow{"trail_byte_bracket", "[ゾ]"},      // 0x835D
                    ValueRow{"nec_special", "①Ⅹ№"}),
    [](const testing::TestParamInfo<ValueRow>& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, OnDiskTheTextIsCodePage932) {
  file_.WriteString("buckup", "ekisyou", "ミルカル");
  // Two bytes a character: 83 7E, 83 8B, 83 4A, 83 8B. A file in UTF-8 would have three for each.
  EXPECT_EQ(ReadBytes(path_), "[buckup]\nekisyou=\x83\x7e\x83\x8b\x83\x4a\x83\x8b\n");
  // The byte 5C stands here in two roles. After 95 it is the second half of 表, after the complete
  // pair 82 A0 it is a backslash of its own, so the text has to be walked from its start to tell
  // them apart.
  WriteBytes(path_, "[\x95\x5c]\n\x95\x5c=\x82\xa0\x5c\n");  // [表] 表=あ\ .
  EXPECT_EQ(file_.ReadString("表", "表", ""), "あ\\");
}

// Bytes code page 932 has no character for reach the program as they are and go back to the
// file unchanged.
TEST_F(ProfileFileTest, BytesThatAreNotCodePage932RoundTrip) {
  // Single bytes without a character, then the pair 85 40, which has none either, then 82 A0 for
  // あ. The last byte, 81, begins a pair, but the line end follows; it must not be swallowed as the
  // second half.
  const std::string odd = "\x80\xa0\xfd\xfe\xff\x85\x40\x82\xa0\x81";
  WriteBytes(path_, "[buckup]\nekisyou=" + odd + "\n");
  const std::string read = file_.ReadString("buckup", "ekisyou", "");
  // Only 82 A0 is converted, to the three UTF-8 bytes of あ; the others come through with their
  // values unchanged.
  EXPECT_EQ(read,
            "\x80\xa0\xfd\xfe\xff\x85\x40"
            "あ"
            "\x81");
  // The mixture of UTF-8 and stray bytes is taken apart again on the way back, so both entries end
  // up with the same bytes.
  file_.WriteString("buckup", "ekisyou_buck", read);
  EXPECT_EQ(ReadBytes(path_), "[buckup]\nekisyou=" + odd + "\nekisyou_buck=" + odd + "\n");
}

TEST_F(ProfileFileTest, AtMost1023BytesOfAValueAreRead) {
  file_.WriteString("s", "ascii", std::string(2000, 'a'));
  // The limit is one of reading: all 2000 bytes were handed to the write, and 1023 come back.
  EXPECT_EQ(file_.ReadString("s", "ascii", ""), std::string(1023, 'a'));
  // "ab" and 600 two-byte characters: the 511th would end at byte 1024, so it is left out.
  std::string wide = "ab";
  for (int i = 0; i < 600; ++i) wide += "あ";
  file_.WriteString("s", "wide", wide);
  // The limit counts bytes of code page 932, but the string here is UTF-8. 510 characters of two
  // bytes and the "ab" make 1022 bytes in the file, and 2 + 510 * 3 = 1532 bytes in the program.
  EXPECT_EQ(file_.ReadString("s", "wide", ""), wide.substr(0, 2 + 510 * 3));
}

// --- bad files --------------------------------------------------------------------------------

struct BadFileRow {
  const char* name;
  std::string content;
  // Where the file gives no readable section or key, this is 7, the same as for a missing file.
  int32_t top;  // what [pos] top reads as; the default is 7
};

void PrintTo(const BadFileRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class BadFileTest : public ProfileFileTest, public testing::WithParamInterface<BadFileRow> {};

TEST_P(BadFileTest, ReadsAndWritesWithoutHarm) {
  WriteBytes(path_, GetParam().content);
  EXPECT_EQ(file_.ReadInteger("pos", "top", 7), GetParam().top);
  // A write into a damaged file must still yield an entry that can be read back, and must leave
  // the reading of top as it was, even where that is the default.
  file_.WriteInteger("pos", "left", -3);
  EXPECT_EQ(file_.ReadInteger("pos", "left", 7), -3);
  EXPECT_EQ(file_.ReadInteger("pos", "top", 7), GetParam().top);
  const std::string after = ReadBytes(path_);
  // The write adds a line or, where left=1 exists, puts a longer value in its place. A smaller
  // file would mean that some of the odd content was dropped.
  EXPECT_GE(after.size(), GetParam().content.size());
}

// 3 << 20 is 3145728 bytes. As a line of its own it must be passed over; as the value of top it is
// no integer, hence 7 in that row. The parentheses matter: with braces the two arguments would be
// taken as a list of characters.
const std::string kMegabytes(3 << 20, 'x');

// In bracket_is_a_trail_byte, 81 5D is one double-byte character, so the header has no closing
// bracket and [pos] does not exist. The rows with NUL bytes need the s suffix, because a plain
// literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadFileTest,
    testing::Values(BadFileRow{"empty", "", 7}, BadFileRow{"no_newline_at_end", "[pos]\ntop=5", 5},
                    BadFileRow{"text_before_any_section", "top=1\n[pos]\ntop=5\n", 5},
                    BadFileRow{"lines_without_equals", "[pos]\njunk\n[\ntop=5\n", 5},
                    BadFileRow{"blanks_everywhere", "  [ pos ]  \n\t top \t= 5 \t\r\n", 5},
                    BadFileRow{"unclosed_section", "[pos\ntop=5\n", 7},
                    BadFileRow{"bracket_is_a_trail_byte", "[pos\x81]\ntop=5\n", 7},
                    BadFileRow{"key_only_in_a_later_duplicate", "[pos]\nleft=1\n[POS]\ntop=5\n", 7},
                    BadFileRow{"carriage_returns_only", "[pos]\rtop=5\r", 5},
                    BadFileRow{"nul_bytes", "[pos]\0x\n\0\0junk\ntop=5\0 9\n"s, 5},
                    BadFileRow{"nul_in_a_name", "[pos]\nt\0p=1\ntop=5\n"s, 5},
                    BadFileRow{"not_code_page_932", "\x80\xff\xfe[pos]\n[pos]\n\x85=\xfd\ntop=5\n",
                               5},
                    BadFileRow{"megabyte_line_before", kMegabytes + "\n[pos]\ntop=5\n", 5},
                    BadFileRow{"megabyte_line_inside", "[pos]\n" + kMegabytes + "=1\ntop=5\n", 5},
                    BadFileRow{"megabyte_value", "[pos]\ntop=" + kMegabytes + "\n", 7},
                    BadFileRow{"megabyte_blanks_around",
                               "[pos]\n" + std::string(2 << 20, ' ') + "top" +
                                   std::string(2 << 20, '\t') + "=5\n",
                               5}),
    [](const testing::TestParamInfo<BadFileRow>& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, SomethingOtherThanAFileReadsAsMissingAndRefusesWrites) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);  // opening it for reading must not block
  EXPECT_EQ(file_.ReadInteger("pos", "top", 7), 7);
  EXPECT_THROW(file_.WriteInteger("pos", "top", 1), core::Exception);
  // A folder can be opened for reading like a file, so a successful open alone does not show that
  // there is something to read.
  ProfileFile folder(folder_.Path());
  EXPECT_EQ(folder.ReadString("pos", "top", "d"), "d");
  EXPECT_THROW(folder.WriteInteger("pos", "top", 1), core::Exception);
}

// --- safe writes ------------------------------------------------------------------------------

std::string WriteError(ProfileFile& file) {
  // Catches core::Exception alone: another type escapes and fails the test, so callers also check
  // which kind of error a save raises.
  try {
    file.WriteInteger("pos", "top", 1);
  } catch (const core::Exception& error) {
    return error.Message();
  }
  // Words rather than an empty string, so that a save which wrongly succeeds shows plainly in the
  // failed comparison.
  return "no error";
}

// A file the user may write in a folder the user may not (an administrator's prepared file)
// is written in place; a new file there, or a read-only file there, is refused.
TEST_F(ProfileFileTest, ReadOnlyFolderWritesAWritableFileInPlace) {
  // The hundred digits make the old file 118 bytes long and the new text is 19. A write in place
  // must cut the file off, or the tail of the old value would be left behind.
  WriteBytes(path_, "[pos]\ntop=5\nleft=" + std::string(100, '7') + "\n");
  const std::string readOnly = folder_.File("read-only.ini");
  WriteBytes(readOnly, "[pos]\ntop=5\n");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  // Comes after both files are made, since nothing can be created in the folder from here on.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0555), 0);
  settings_test::PermissionBitsHonoured asUser;
  // Permission bits do not stop root. If a file can still be made here, the refusals below cannot
  // happen, so the test is skipped instead of failing.
  if (settings_test::CanCreateIn(folder_.Path())) GTEST_SKIP() << "permission bits are ignored";

  // Both changes go into one save, so the file is written once, with the two values together.
  file_.Update([](settings::ProfileText& text) {
    text.WriteInteger("pos", "top", 6);
    text.WriteInteger("pos", "left", 1);  // the file gets shorter
  });
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=6\nleft=1\n");
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  // The same inode shows that the bytes went into the existing file; a new file renamed over it
  // would have another.
  EXPECT_EQ(after.st_ino, before.st_ino);
  // The two files made above, with no lock file or temporary file beside them.
  EXPECT_EQ(settings_test::EntryCount(folder_.Path()), 2u);

  ProfileFile readOnlyFile(readOnly);
  EXPECT_EQ(WriteError(readOnlyFile), readOnly + " に書き込めません");
  EXPECT_EQ(ReadBytes(readOnly), "[pos]\ntop=5\n");
  // There is no file to write into and none can be made, so the save has nowhere to go and must
  // say so.
  ProfileFile fresh(folder_.File("fresh.ini"));
  EXPECT_EQ(WriteError(fresh), folder_.File("fresh.ini") + " に書き込めません");
  EXPECT_EQ(settings_test::EntryCount(folder_.Path()), 2u);
}

// The folder is writable here, and renaming a new file over a read-only one needs rights on the
// folder alone. The kernel would let that happen, so the refusal has to come from a look at the
// file's own permissions.
TEST_F(ProfileFileTest, ReadOnlyFileRefusesTheWrite) {
  WriteBytes(path_, "[pos]\ntop=5\n");
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  settings_test::PermissionBitsHonoured asUser;
  if (settings_test::CanOpenForWriting(path_)) GTEST_SKIP() << "permission bits are ignored";
  EXPECT_EQ(WriteError(file_), path_ + " に書き込めません");
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=5\n");
  EXPECT_EQ(settings_test::EntryCount(folder_.Path()), 1u);
}

TEST_F(ProfileFileTest, SaveFailingHalfWayLeavesTheOldFileWhole) {
  // The text to save is over 65536 bytes and the limit below is 16384, so the save starts writing
  // and then fails part of the way through.
  const std::string before = "[pos]\ntop=5\n[big]\nfill=" + std::string(64 << 10, 'f') + "\n";
  WriteBytes(path_, before);
  // Declared outside the block because the message is compared after it, when the limit's object
  // is gone.
  std::string message;
  {
    settings_test::FileSizeLimit limit(16 << 10);
    ASSERT_TRUE(limit.Active());
    message = WriteError(file_);
  }
  EXPECT_EQ(message, path_ + " に書き込めません");
  // Holds only if the new text goes somewhere else first and takes the old file's place once it is
  // complete.
  EXPECT_EQ(ReadBytes(path_), before);
  EXPECT_EQ(settings_test::EntryCount(folder_.Path()), 1u);
}

TEST_F(ProfileFileTest, ReplacingKeepsPermissionsAndLinks) {
  WriteBytes(path_, "[pos]\ntop=5\n");
  // An unusual mode, which neither 0600 nor 0644 would match, so finding it afterwards means it
  // was carried over to the new file.
  ASSERT_EQ(::chmod(path_.c_str(), 0604), 0);
  const std::string link = folder_.File("link.ini");
  ASSERT_EQ(::symlink(path_.c_str(), link.c_str()), 0);
  ProfileFile throughLink(link);
  throughLink.WriteInteger("pos", "top", 6);
  struct stat info {};
  // lstat looks at the link itself. A save that renamed its new file over link.ini would leave a
  // plain file here and the old text in the target.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=6\n");
}

TEST_F(ProfileFileTest, NewFileFollowsTheUmask) {
  // 0666 without the bits of 027 is 0640. The umask belongs to the whole process, so the old one
  // is put back right after the write.
  const mode_t old = ::umask(027);
  file_.WriteInteger("pos", "top", 1);
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ProfileFileTest, MissingFolderRefusesTheWrite) {
  // Three folders on the way are missing; the save reports that and does not make them.
  ProfileFile nowhere(folder_.File("no/such/folder/x.ini"));
  EXPECT_EQ(WriteError(nowhere), folder_.File("no/such/folder/x.ini") + " に書き込めません");
}

// --- odd files ---------------------------------------------------------------------------------

struct LinkRow {
  const char* name;
  // The targets are relative, so they count from the folder the link lies in and not from the
  // process's current folder.
  std::vector<std::pair<std::string, std::string>> links;  // in the folder: name -> where to
  const char* written;  // the file the write reaches, relative to the folder; "" refuses it
};
void PrintTo(const LinkRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class LinkTest : public ProfileFileTest, public testing::WithParamInterface<LinkRow> {};

// The settings path is "link.ini"; a link stays a link whatever happens.
TEST_P(LinkTest, ALinkIsWrittenThroughAndStaysALink) {
  for (const auto& [name, to] : GetParam().links) {
    // symlink does not look at its target, which is why links to missing files, and two links that
    // point at each other, can be made at all.
    ASSERT_EQ(::symlink(to.c_str(), folder_.File(name).c_str()), 0) << name;
  }
  const std::string link = folder_.File("link.ini");
  ProfileFile throughLink(link);
  const std::string written = GetParam().written;
  if (written.empty()) {
    EXPECT_EQ(WriteError(throughLink), link + " に書き込めません");
  } else {
    throughLink.WriteInteger("pos", "top", 1);
    EXPECT_EQ(ReadBytes(folder_.File(written)), "[pos]\ntop=1\n");
    EXPECT_EQ(throughLink.ReadInteger("pos", "top", 7), 1);
  }
  // Runs for refused rows too: a save that gives up must not have replaced a link on the way.
  for (const auto& [name, to] : GetParam().links) {
    struct stat info {};
    ASSERT_EQ(::lstat(folder_.File(name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
  }
  // The links and at most the one file written: three entries for dangling_chain, two for loop. A
  // lock file or temporary file left behind would add to the count.
  EXPECT_EQ(settings_test::EntryCount(folder_.Path()),
            GetParam().links.size() + (written.empty() ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LinkTest,
    testing::Values(
        LinkRow{"dangling", {{"link.ini", "target.ini"}}, "target.ini"},
        LinkRow{
            "dangling_chain", {{"link.ini", "middle.ini"}, {"middle.ini", "end.ini"}}, "end.ini"},
        LinkRow{"dangling_into_a_missing_folder", {{"link.ini", "no/such/target.ini"}}, ""},
        LinkRow{"loop", {{"link.ini", "other.ini"}, {"other.ini", "link.ini"}}, ""}),
    [](const testing::TestParamInfo<LinkRow>& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, ALinkIntoAnotherFolderWritesThere) {
  ASSERT_EQ(::mkdir(folder_.File("real").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("real/target.ini", path_.c_str()), 0);
  // The file the link names does not exist yet, so the save has to make it in the link's target
  // folder, not next to the link.
  file_.WriteInteger("pos", "top", 2);
  EXPECT_EQ(ReadBytes(folder_.File("real/target.ini")), "[pos]\ntop=2\n");
  // Just the target: whatever the save needed beside it for a while is gone again.
  EXPECT_EQ(settings_test::EntryCount(folder_.File("real")), 1u);
}

// A UTF-16 file as a Windows editor saves it: the byte order mark, then the text's units.
std::string Utf16File(std::u16string_view text, bool bigEndian = false) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    // Splits a unit into its two bytes: "[" is 005B and becomes 5B 00 in little-endian order, 00
    // 5B in big-endian.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    // Braces make a string of these two characters; parentheses would mean a count and a
    // character.
    bytes.append(bigEndian ? std::string{high, low} : std::string{low, high});
  }
  return bytes;
}

struct EncodingRow {
  const char* name;
  std::string content;
  int32_t top;          // what [pos] top reads as; the default is 7
  std::string written;  // the file after writing left=1; empty: the write is refused
};
void PrintTo(const EncodingRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class EncodingTest : public ProfileFileTest, public testing::WithParamInterface<EncodingRow> {};

TEST_P(EncodingTest, ByteOrderMarks) {
  WriteBytes(path_, GetParam().content);
  // A mark at the start must not count as part of the first line, or [pos] would not be seen as a
  // header there.
  EXPECT_EQ(file_.ReadInteger("pos", "top", 7), GetParam().top);
  if (GetParam().written.empty()) {
    try {
      file_.WriteInteger("pos", "left", 1);
      ADD_FAILURE() << "the write went through";
    } catch (const core::Exception& error) {
      EXPECT_EQ(error.Message(), path_ + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(path_), GetParam().content);
  } else {
    file_.WriteInteger("pos", "left", 1);
    // The saved file keeps its encoding, byte order and mark; the added line is in the same
    // encoding as the rest.
    EXPECT_EQ(ReadBytes(path_), GetParam().written);
  }
  // The file alone, so the save left nothing else in the folder.
  EXPECT_EQ(settings_test::EntryCount(folder_.Path()), 1u);
}

// A UTF-8 mark in the middle of a file becomes part of the name, so that line is no top and the
// next one, 6, is read. A file with a mark and no lines gets LF ends and no blank line before its
// first section. In utf16_without_a_mark the last LF is followed by a NUL, so the last line is
// neither empty nor ended: one LF ends it and a second makes the blank line.
INSTANTIATE_TEST_SUITE_P(
    Rows, EncodingTest,
    testing::Values(
        EncodingRow{"utf8_mark", "\xEF\xBB\xBF[pos]\ntop=5\n", 5,
                    "\xEF\xBB\xBF[pos]\ntop=5\nleft=1\n"},
        EncodingRow{"utf8_mark_alone", "\xEF\xBB\xBF", 7, "\xEF\xBB\xBF[pos]\nleft=1\n"},
        EncodingRow{"utf8_mark_then_other_section", "\xEF\xBB\xBF[x]\r\na=1\r\n", 7,
                    "\xEF\xBB\xBF[x]\r\na=1\r\n\r\n[pos]\r\nleft=1\r\n"},
        EncodingRow{"utf8_mark_not_at_the_start", "[pos]\n\xEF\xBB\xBFtop=5\ntop=6\n", 6,
                    "[pos]\n\xEF\xBB\xBFtop=5\ntop=6\nleft=1\n"},
        EncodingRow{"utf16_little_endian", Utf16File(u"[pos]\r\ntop=5\r\n"), 5,
                    Utf16File(u"[pos]\r\ntop=5\r\nleft=1\r\n")},
        EncodingRow{"utf16_big_endian", Utf16File(u"[pos]\r\ntop=5\r\n", true), 5,
                    Utf16File(u"[pos]\r\ntop=5\r\nleft=1\r\n", true)},
        EncodingRow{"utf16_mark_alone", Utf16File(u""), 7, Utf16File(u"[pos]\nleft=1\n")},
        EncodingRow{"utf16_cr_only", Utf16File(u"[pos]\rtop=5\r"), 5,
                    Utf16File(u"[pos]\rtop=5\rleft=1\r")},
        // Unrelated lines go back unit for unit: characters code page 932 lacks, a
        // pair of surrogates, lone ones, a NUL.
        EncodingRow{"utf16_unrelated_lines_kept",
                    Utf16File(u"; é 😀 \xD800x \xDC00\r\n[x]\r\nk=\0v\r\n"
                              u"[pos]\r\ntop=5\r\n"sv),
                    5,
                    Utf16File(u"; é 😀 \xD800x \xDC00\r\n[x]\r\nk=\0v\r\n"
                              u"[pos]\r\ntop=5\r\nleft=1\r\n"sv)},
        // A last byte that makes no whole unit stays the last byte.
        EncodingRow{"utf16_odd_length", Utf16File(u"[pos]\r\ntop=5\r\n") + "\x0A", 5,
                    Utf16File(u"[pos]\r\ntop=5\r\nleft=1\r\n") + "\x0A"},
        EncodingRow{"utf16_odd_length_in_the_value", Utf16File(u"[pos]\r\ntop=5") + "6", 5,
                    Utf16File(u"[pos]\r\ntop=5\r\nleft=1\r\n") + "6"},
        // Without a mark, UTF-16 is no initialization file: its NULs stand in its
        // names.
        EncodingRow{"utf16_without_a_mark", Utf16File(u"[pos]\ntop=5\n").substr(2), 7,
                    Utf16File(u"[pos]\ntop=5\n").substr(2) + "\n\n[pos]\nleft=1\n"}),
    [](const testing::TestParamInfo<EncodingRow>& info) { return std::string(info.param.name); });

// A UTF-16 file's values are Unicode: read as UTF-8, written back as they were. Its names are
// no code page 932 either: "あ]" would be read as two double-byte characters there.
TEST_F(ProfileFileTest, UnicodeValuesOfAUtf16FileReadAndWriteBackWithoutLoss) {
  // One value has characters that code page 932 lacks, another a lone surrogate; the section and
  // key names are Japanese as well.
  WriteBytes(path_, Utf16File(u"[buckup]\r\nekisyou=ミルカル é😀\r\nekisyou_buck=x\xDC00\r\n"
                              u"[あ]\r\nｷｰ=①Ⅹ№\r\n"));
  EXPECT_EQ(file_.ReadString("buckup", "ekisyou", ""), "ミルカル é😀");
  EXPECT_EQ(file_.ReadString("あ", "ｷｰ", ""), "①Ⅹ№");
  // A lone surrogate reaches the program as the three bytes that are no UTF-8.
  const std::string lone = file_.ReadString("buckup", "ekisyou_buck", "");
  // DC00 put through the three-byte pattern of UTF-8 gives ED B0 80. Strict UTF-8 forbids this,
  // but it lets the unit survive the way to the program and back.
  EXPECT_EQ(lone, "x\xED\xB0\x80");
  // The two values change places, so both lines are really written anew and not just left
  // standing.
  file_.WriteString("buckup", "ekisyou", lone);
  file_.WriteString("buckup", "ekisyou_buck", "ミルカル é😀");
  // The literal is split because \x80b would be read as one hexadecimal escape.
  file_.WriteString("あ", "ｷｰ",
                    "a\x80"
                    "b");  // a byte that is no UTF-8
  // ED B0 80 becomes the single unit DC00 again, while the stray 80 has no unit to stand for it
  // and is written as U+FFFD.
  EXPECT_EQ(ReadBytes(path_),
            Utf16File(u"[buckup]\r\nekisyou=x\xDC00\r\nekisyou_buck=ミルカル é😀\r\n"
                      u"[あ]\r\nｷｰ=a\uFFFDb\r\n"));
  EXPECT_EQ(file_.ReadString("buckup", "ekisyou", ""), lone);
}

// As many characters as take at most 1023 bytes in code page 932: two for あ or 😀, one for
// ASCII and half-width katakana; none is cut in two.
TEST_F(ProfileFileTest, AtMost1023CodePage932BytesOfAUtf16ValueAreRead) {
  std::u16string wide = u"ab";
  for (int i = 0; i < 600; ++i) wide += u"あ";
  // The one-byte ｱ in front makes the sum odd: 1 + 511 * 2 is exactly 1023. The other value stops
  // at 2 + 510 * 2 = 1022, because one more character would end at 1024.
  std::u16string mixed = u"ｱ";
  for (int i = 0; i < 600; ++i) mixed += u"😀";
  WriteBytes(path_, Utf16File(u"[s]\nwide=" + wide + u"\nmixed=" + mixed + u"\n"));
  std::string expectedWide = "ab";
  for (int i = 0; i < 510; ++i) expectedWide += "あ";
  std::string expectedMixed = "ｱ";
  for (int i = 0; i < 511; ++i) expectedMixed += "😀";
  EXPECT_EQ(file_.ReadString("s", "wide", ""), expectedWide);
  EXPECT_EQ(file_.ReadString("s", "mixed", ""), expectedMixed);
}

// --- one save at a time ------------------------------------------------------------------------

// How many files this process has open on the file with inode `inode`: a writer that waits for
// the save lock keeps the lock file open while it tries.
int OpenCount(ino_t inode) {
  int count = 0;
  std::error_code ignored;
  // The entries are links to the open files, and stat follows them, so the inode compared is that
  // of the file behind the descriptor. If the folder cannot be read, the loop does not run and the
  // count is 0.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) == 0 && info.st_ino == inode) ++count;
  }
  return count;
}

TEST_F(ProfileFileTest, AWriteWaitsForTheSaveLock) {
  WriteBytes(path_, "[pos]\ntop=5\n");
  // Held through a pointer so that it can be let go in the middle of the test.
  auto lock = std::make_unique<settings::fs::SaveLock>(path_);
  ASSERT_TRUE(lock->Held());
  struct stat lockFile {};
  ASSERT_EQ(::stat(folder_.File(".mirukaru.ini.lock").c_str(), &lockFile), 0);

  // The writer uses a ProfileFile of its own, so the two sides share nothing but the files on
  // disk.
  std::thread writer([this] { ProfileFile(path_).WriteInteger("pos", "top", 6); });
  // Well within the bound the lock's wait allows.
  bool waiting = false;
  // One descriptor belongs to the lock taken above, so a second means the writer has come to it.
  // 400 rounds of 5 ms give it about two seconds.
  for (int i = 0; i < 400 && !(waiting = OpenCount(lockFile.st_ino) >= 2); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Not an ASSERT: returning here would destroy a thread that has not been joined, which ends the
  // whole program.
  EXPECT_TRUE(waiting) << "the write did not come to the lock";
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=5\n");
  // Must come before the join, which would otherwise wait for a writer that is itself waiting for
  // this lock.
  lock.reset();
  writer.join();
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=6\n");
  EXPECT_EQ(settings_test::EntryCount(folder_.Path()), 1u);  // the lock file goes with its holder
}

TEST_F(ProfileFileTest, TemporaryFilesOfAKilledSaveGoAtTheNextSave) {
  WriteBytes(path_, "[pos]\ntop=5\n");
  // What a save clears away: a dot, the settings file's name, lower-case hexadecimal digits and
  // .tmp. The lock file here has no holder, so it must not hold up the save either.
  const char* leftovers[] = {".mirukaru.ini.0.tmp", ".mirukaru.ini.3f9a0c1d2e4b5a69.tmp",
                             ".mirukaru.ini.lock"};
  // Near misses that must stay: letters that are no hexadecimal digits, another file's name, no
  // leading dot, capital digits and no digits at all.
  const char* others[] = {".mirukaru.ini.notes.tmp", ".other.ini.3f9a.tmp", "mirukaru.ini.1.tmp",
                          ".mirukaru.ini.3F9A.tmp", ".mirukaru.ini..tmp"};
  for (const char* name : leftovers) WriteBytes(folder_.File(name), "half a file");
  for (const char* name : others) WriteBytes(folder_.File(name), "not ours");
  file_.WriteInteger("pos", "top", 6);
  EXPECT_EQ(ReadBytes(path_), "[pos]\ntop=6\n");
  for (const char* name : leftovers) EXPECT_FALSE(std::filesystem::exists(folder_.File(name)));
  for (const char* name : others) EXPECT_EQ(ReadBytes(folder_.File(name)), "not ours") << name;
  // The settings file and the five others make six entries.
  EXPECT_EQ(settings_test::EntryCount(folder_.Path()), 1u + std::size(others));
}

}  // namespace
