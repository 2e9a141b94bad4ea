#include "core/errors.h"

#include <cstdint>

namespace core {

namespace {

constexpr std::string_view kNotANumberSuffix = "' は浮動小数点数ではありません";
constexpr std::string_view kTooLongMessage = "結果が 4096 文字以上あります";
// The message must stay below this many code page 932 bytes.
constexpr size_t kMessageLimit = 4096;

// Length in bytes of the valid UTF-8 sequence at the start of `s`, and its code point; 0 when
// the first byte does not begin a valid sequence (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view s, char32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return length;
}

// Cp932Length, but stops counting once the count reaches `limit`.
size_t Cp932LengthUpTo(std::string_view utf8, size_t limit) {
  size_t count = 0;
  size_t i = 0;
  while (i < utf8.size() && count < limit) {
    char32_t codePoint;
    const size_t length = DecodeUtf8(utf8.substr(i), codePoint);
    if (length == 0) {
      ++count;  // a stray byte stands for itself
      ++i;
      continue;
    }
    const bool singleByte = codePoint < 0x80 || (codePoint >= 0xFF61 && codePoint <= 0xFF9F);
    count += singleByte ? 1 : 2;
    i += length;
  }
  return count;
}

}  // namespace

std::string MessageOf(const std::exception& failure) {
  const auto* ours = dynamic_cast<const Exception*>(&failure);
  return ours != nullptr ? ours->Message() : std::string(failure.what());
}

size_t Cp932Length(std::string_view utf8) { return Cp932LengthUpTo(utf8, SIZE_MAX); }

EConvertError ConvertError(std::string_view text) {
  const size_t fixedPart = 1 + Cp932Length(kNotANumberSuffix);
  if (Cp932LengthUpTo(text, kMessageLimit) + fixedPart >= kMessageLimit)
    return EConvertError(std::string(kTooLongMessage));
  std::string message;
  message.reserve(1 + text.size() + kNotANumberSuffix.size());
  message += '\'';
  message += text;
  message += kNotANumberSuffix;
  return EConvertError(std::move(message));
}

}  // namespace core
