// Code page 932 <-> UTF-8 on Windows (settings/cp932.h says what the two conversions keep),
// through the system's own code page 932 tables: MultiByteToWideChar and WideCharToMultiByte
// (UTF-16 <-> UTF-8: unicode/utf.h).
// Built instead of cp932.cpp (iconv) for Windows; called by the settings file's reader and
// writer.

#include <windows.h>

#include <string>
#include <string_view>

#include "settings/cp932.h"
#include "unicode/utf.h"

namespace settings {
namespace {

constexpr UINT kCp932 = 932;

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The bytes of code page 932 that stand for a character on their own: ASCII and the
// half-width katakana 0xA1-0xDF.
bool IsCp932Single(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

bool IsCp932Trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// `bytes` of code page 932 as UTF-16; false when the system finds a byte sequence without a
// character (the whole run then has to be taken apart).
bool ToWide(std::string_view bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  const int length =
      MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(),
                             length) == length;
}

// Appends UTF-16 text as code page 932; false (and nothing appended) when a character has no
// code there. No best-fit stand-ins: "¥" is not silently written as "\".
bool AppendCp932(std::wstring_view wide, std::string& out) {
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                         0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return false;
  std::string bytes(static_cast<size_t>(length), '\0');
  usedDefault = FALSE;
  if (WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length,
                          nullptr, &usedDefault) != length ||
      usedDefault) {
    return false;
  }
  out += bytes;
  return true;
}

// One character (or one byte that is none) of code page 932 text at the start of `rest`: its
// length, and whether the system knows it. The bytes 0x80, 0xA0 and 0xFD-0xFF never count as
// characters, whatever the system's table makes of them.
size_t Cp932Unit(std::string_view rest, bool& known) {
  const auto b = static_cast<unsigned char>(rest[0]);
  known = false;
  if (IsCp932Single(b)) {
    known = true;
    return 1;
  }
  if (!IsCp932Lead(rest[0]) || rest.size() < 2 ||
      !IsCp932Trail(static_cast<unsigned char>(rest[1]))) {
    return 1;
  }
  std::wstring wide;
  known = ToWide(rest.substr(0, 2), wide);
  return known ? 2 : 1;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  // Runs of known characters go to the system whole; a byte that is none is kept as it is.
  size_t runStart = 0, at = 0;
  std::wstring wide;
  auto flush = [&](size_t end) {
    if (end <= runStart) return;
    const std::string_view run = cp932.substr(runStart, end - runStart);
    if (ToWide(run, wide)) {
      out += unicode::Utf8(wide);
    } else {
      out.append(run);
    }
  };
  while (at < cp932.size()) {
    bool known;
    const size_t length = Cp932Unit(cp932.substr(at), known);
    if (!known) {
      flush(at);
      out.append(cp932.substr(at, length));
      runStart = at + length;
    }
    at += length;
  }
  flush(at);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    // A run of well-formed UTF-8; then the byte that ends it, kept as it is.
    size_t end = at;
    while (end < utf8.size()) {
      const size_t length = unicode::Utf8SequenceLength(utf8.substr(end));
      if (length == 0) break;
      end += length;
    }
    const std::string_view run = utf8.substr(at, end - at);
    if (!run.empty() && !AppendCp932(unicode::Wide(run), out)) {
      // Some character of the run has no code in code page 932: one by one, and those that
      // have none keep their UTF-8 bytes.
      for (size_t i = 0; i < run.size();) {
        const size_t length = unicode::Utf8SequenceLength(run.substr(i));
        const std::string_view one = run.substr(i, length);
        if (!AppendCp932(unicode::Wide(one), out)) out.append(one);
        i += length;
      }
    }
    if (end < utf8.size()) out.push_back(utf8[end++]);
    at = end;
  }
  return out;
}

}  // namespace settings
