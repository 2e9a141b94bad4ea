// The kept texts' file from arbitrary bytes: it is read whole or refused, and what is read is
// written back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/text_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  constexpr std::string_view kRenderer = "fuzz";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto texts = platform::DecodeStoredTexts(bytes, kRenderer);
  if (texts && platform::EncodeStoredTexts(*texts, kRenderer) != bytes) std::abort();
  return 0;
}
