#include "settings/cp932.h"
#include "unicode/utf.h"

#include <iconv.h>

#include <cerrno>

namespace settings {
namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`; where iconv refuses, `refused` says how many bytes to copy unchanged.
  template <typename Refused>
  std::string Run(std::string_view in, Refused refused) {
    std::string out;
    out.reserve(in.size() + in.size() / 2 + 8);
    if (!Usable()) return std::string(in);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
      // EILSEQ or EINVAL (cut off at the end): keep the refused bytes as they are.
      size_t keep = refused(std::string_view(inPtr, inLeft));
      if (keep == 0 || keep > inLeft) keep = 1;
      out.append(inPtr, keep);
      inPtr += keep;
      inLeft -= keep;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  // ASCII is the same in both (glibc maps 0x5C and 0x7E to themselves).
  if (IsAscii(cp932)) return std::string(cp932);
  thread_local Converter converter("UTF-8", "CP932");
  return converter.Run(cp932, [](std::string_view) { return size_t{1}; });
}

std::string Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  thread_local Converter converter("CP932", "UTF-8");
  return converter.Run(utf8,
                       [](std::string_view rest) { return unicode::Utf8SequenceLength(rest); });
}

}  // namespace settings
