// UTF-8 <-> UTF-16 (unicode/utf.h).

#include "unicode/utf.h"

#include <cstdint>

namespace unicode {
namespace {

// Converts between UTF-8 and UTF-16 one code point at a time. Decode takes a character off the
// front of the bytes, using the ranges from LeadOf, and ToUtf16 writes it as one or two units;
// FromUtf16 joins surrogate pairs and passes code points to AppendUtf8. The public functions at
// the end only pick the string type or report Decode's length.
constexpr char32_t kReplacement = 0xFFFD;

// The bytes that may follow `lead` as the first continuation byte of a well-formed sequence,
// and the sequence's length (0: `lead` begins none).
struct Lead {
  size_t length;
  unsigned char low;
  unsigned char high;
};

Lead LeadOf(unsigned char b0) {
  if (b0 < 0x80) return {1, 0, 0};
  if (b0 >= 0xC2 && b0 <= 0xDF) return {2, 0x80, 0xBF};
  // E0 needs A0 or more to exclude overlong forms, and ED stops at 9F to exclude surrogates; both
  // tests must precede the general E1 to EF range, which contains ED.
  if (b0 == 0xE0) return {3, 0xA0, 0xBF};
  if (b0 == 0xED) return {3, 0x80, 0x9F};
  if (b0 >= 0xE1 && b0 <= 0xEF) return {3, 0x80, 0xBF};
  if (b0 == 0xF0) return {4, 0x90, 0xBF};
  // F4 8F BF BF is U+10FFFF, the last code point.
  if (b0 == 0xF4) return {4, 0x80, 0x8F};
  if (b0 >= 0xF1 && b0 <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

// The character at the start of `text` into `code` and how many bytes it takes into `used`;
// false for a byte sequence that is none: `used` is then its longest start that could still
// have become one (at least a byte), and `code` U+FFFD.
bool Decode(std::string_view text, char32_t& code, size_t& used) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  const Lead lead = LeadOf(b0);
  used = 1;
  code = kReplacement;
  if (lead.length == 1) code = b0;
  if (lead.length <= 1) return lead.length == 1;
  // Keeps the lead's payload bits: for E2 82 AC the mask is 0x0F, and 0x2 grows to 0x82, then
  // 0x20AC.
  char32_t decoded = b0 & (0xFF >> (lead.length + 1));
  unsigned char low = lead.low, high = lead.high;
  for (size_t i = 1; i < lead.length; ++i) {
    if (i >= text.size()) return false;
    const auto b = static_cast<unsigned char>(text[i]);
    // The offending byte is not counted in `used`: E2 82 41 gives one U+FFFD for two bytes, and 41
    // is decoded next.
    if (b < low || b > high) return false;
    decoded = (decoded << 6) | (b & 0x3F);
    used = i + 1;
    // Only the first continuation byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
  }
  code = decoded;
  return true;
}

template <class String>
String ToUtf16(std::string_view utf8) {
  String out;
  out.reserve(utf8.size());
  using Unit = typename String::value_type;
  for (size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    size_t used = 0;
    // The result can be ignored: on failure `code` is already U+FFFD and `used` is at least 1, so
    // the loop advances.
    Decode(utf8.substr(at), code, used);
    at += used;
    if (code < 0x10000) {
      out.push_back(static_cast<Unit>(code));
    } else {
      // U+1F600 leaves 0xF600, giving D83D and DE00.
      out.push_back(static_cast<Unit>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<Unit>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

template <class Char>
std::string FromUtf16(std::basic_string_view<Char> utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t at = 0; at < utf16.size(); ++at) {
    const auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(utf16[at]));
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < utf16.size()) {
      const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(utf16[at + 1]));
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
        ++at;
        continue;
      }
    }
    // An unpaired high surrogate consumes only itself; the unit after it is examined on the next
    // pass.
    AppendUtf8(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit, out);
  }
  return out;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  char32_t code = 0;
  size_t used = 0;
  // `used` is nonzero even on failure, so the result decides.
  return Decode(text, code, used) ? used : 0;
}

std::u16string Utf16(std::string_view utf8) { return ToUtf16<std::u16string>(utf8); }
std::string Utf8(std::u16string_view utf16) { return FromUtf16(utf16); }

#if WCHAR_MAX == 0xFFFF
std::wstring Wide(std::string_view utf8) { return ToUtf16<std::wstring>(utf8); }
std::string Utf8(std::wstring_view wide) { return FromUtf16(wide); }
#endif

}  // namespace unicode
