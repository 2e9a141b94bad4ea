// Parse over arbitrary bytes (NUL bytes, megabyte texts), with both separators. Besides "no
// crash, no sanitizer report" it checks what must hold for every input:
//   - a failure is EConvertError with one of its two messages;
//   - a text that reads agrees with the C library's correctly rounded strtold;
//   - a stored value shows as at most 22 characters that read back to the same text (or, for
//     the few largest values, whose shown text rounds past the largest double, overflow).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/number_text.h"

namespace {

constexpr std::string_view kSuffix = "' は浮動小数点数ではありません";
constexpr std::string_view kTooLong = "結果が 4096 文字以上あります";

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool HasMantissaDigit(std::string_view text) {
  for (char c : text) {
    if (c == 'e' || c == 'E') return false;
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

void Run(std::string_view text, char separator) {
  long double value;
  try {
    value = core::ParseExtended(text, separator);
  } catch (const core::EConvertError& error) {
    const std::string& message = error.Message();
    Check(message == kTooLong ||
          (message.size() == 1 + text.size() + kSuffix.size() && message[0] == '\'' &&
           std::string_view(message).substr(1, text.size()) == text &&
           std::string_view(message).substr(1 + text.size()) == kSuffix));
    return;
  }
  if (separator == '.' && HasMantissaDigit(text)) {
    const std::string terminated(text);
    const long double reference = std::strtold(terminated.c_str(), nullptr);
    Check(std::memcmp(&value, &reference, 10) == 0);  // the 80 bits of the x87 format
  }
  double stored;
  try {
    stored = core::Store(value);
  } catch (const core::EOverflow&) {
    return;
  }
  const std::string shown = core::Format(stored, separator);
  Check(shown.size() <= 22);
  double back;
  try {
    back = core::Parse(shown, separator);
  } catch (const core::EOverflow&) {
    // The 15 digits shown of the largest values round up past the largest double
    // ("1.79769313486232E+308"), which then no longer stores.
    Check(std::fabs(stored) > 1.79769313486231e308);
    return;
  }
  Check(core::Format(back, separator) == shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Run(text, '.');
  Run(text, ',');
  return 0;
}
