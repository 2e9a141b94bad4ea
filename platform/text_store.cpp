// The store's file format: a mark, the renderer's name, then each text with its font, extent
// and ink; numbers are 32-bit little-endian, strings their length and their bytes. Read
// whole or not at all: the file comes from outside the program, so every size is checked
// before it is used.

#include <cstdint>

#include "platform/text_store.h"

namespace platform {
namespace {

constexpr std::string_view kMark = "mirukaru drawn texts\n";
constexpr std::uint32_t kLongestName = 256;
constexpr std::uint32_t kLongestText = 4096;
// Far past any label's text: a number out of it is a damaged file.
constexpr std::int32_t kLargestMeasure = 1 << 20;
constexpr std::int32_t kLargestPixelSize = 1000;
// Bounds each side before the two are multiplied: 4096 x 4096 is 16,777,216, which size_t holds;
// the product is then held against kStoredInkBytesMost.
constexpr std::int32_t kLargestInkSide = 4096;

// Builds the file in memory and checks nothing: what is written must stay within the limits Reader
// sets, or the whole file is refused when read back.
class Writer {
 public:
  // Keeps the low 32 bits, least significant byte first on every machine: 300 becomes 2C 01 00 00.
  // A negative value goes out in two's complement, -1 as FF FF FF FF, and Reader::Number turns it
  // back.
  void Number(std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_ += static_cast<char>((bits >> shift) & 0xFF);
  }
  void Text(std::string_view text) {
    Number(static_cast<std::int64_t>(text.size()));
    bytes_ += text;
  }
  // No length goes before these bytes: ReadText works it out from the ink's width and height, so
  // there must be exactly width x height of them.
  void Bytes(const std::vector<std::uint8_t>& bytes) {
    bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::string& Result() { return bytes_; }

 private:
  std::string bytes_;
};

// Walks the bytes with at_, which moves only once enough bytes are known to be left. It never
// passes the end, so the unsigned subtractions below cannot wrap.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // Both bounds are allowed values. When the number lies outside them, value is already
  // overwritten and at_ has moved on, so the caller must drop the whole result.
  bool Number(std::int32_t low, std::int32_t high, std::int32_t& value) {
    if (bytes_.size() - at_ < 4) return false;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    }
    at_ += 4;
    value = static_cast<std::int32_t>(bits);
    return value >= low && value <= high;
  }
  bool Flag(bool& value) {
    std::int32_t number = 0;
    if (!Number(0, 1, number)) return false;
    value = number == 1;
    return true;
  }
  bool Text(std::uint32_t longest, std::string& text) {
    std::int32_t size = 0;
    if (!Number(0, static_cast<std::int32_t>(longest), size)) return false;
    return Take(static_cast<size_t>(size), text);
  }
  bool Take(size_t size, std::string& out) {
    if (bytes_.size() - at_ < size) return false;
    out.assign(bytes_.substr(at_, size));
    at_ += size;
    return true;
  }
  bool Mark(std::string_view mark) {
    if (bytes_.substr(at_, mark.size()) != mark) return false;
    at_ += mark.size();
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

bool ReadText(Reader& in, StoredText& out) {
  std::int32_t boxWidth = 0, boxHeight = 0;
  // The reads follow the order in which EncodeStoredTexts writes the fields, and && stops at the
  // first that fails. A field added or moved there must change here too.
  const bool ok =
      in.Text(kLongestName, out.font.family) &&
      in.Number(1, kLargestPixelSize, out.font.pixelSize) && in.Flag(out.font.bold) &&
      in.Flag(out.font.italic) && in.Text(kLongestText, out.text) &&
      in.Number(0, kLargestMeasure, boxWidth) && in.Number(0, kLargestMeasure, boxHeight) &&
      in.Number(-kLargestMeasure, kLargestMeasure, out.extent.inkLeft) &&
      in.Number(-kLargestMeasure, kLargestMeasure, out.extent.inkRight) &&
      in.Number(-kLargestMeasure, kLargestMeasure, out.extent.inkTop) &&
      in.Number(-kLargestMeasure, kLargestMeasure, out.extent.inkBottom) &&
      in.Number(-kLargestMeasure, kLargestMeasure, out.ink.left) &&
      in.Number(-kLargestMeasure, kLargestMeasure, out.ink.top) &&
      in.Number(0, kLargestInkSide, out.ink.width) && in.Number(0, kLargestInkSide, out.ink.height);
  if (!ok || out.extent.inkRight < out.extent.inkLeft || out.extent.inkBottom < out.extent.inkTop)
    return false;
  out.extent.box = {boxWidth, boxHeight};
  const size_t coverage = static_cast<size_t>(out.ink.width) * static_cast<size_t>(out.ink.height);
  // Sides within their limits can still give too much: 512 x 512 is 262,144 bytes and just
  // allowed, 513 x 512 is not. Tested before Take copies anything.
  if (coverage > kStoredInkBytesMost) return false;
  std::string bytes;
  if (!in.Take(coverage, bytes)) return false;
  out.ink.coverage.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

std::string EncodeStoredTexts(const std::vector<StoredText>& texts, std::string_view renderer) {
  Writer out;
  out.Result() += kMark;
  out.Text(renderer);
  out.Number(static_cast<std::int64_t>(texts.size()));
  for (const StoredText& text : texts) {
    out.Text(text.font.family);
    out.Number(text.font.pixelSize);
    out.Number(text.font.bold ? 1 : 0);
    out.Number(text.font.italic ? 1 : 0);
    out.Text(text.text);
    out.Number(text.extent.box.width);
    out.Number(text.extent.box.height);
    out.Number(text.extent.inkLeft);
    out.Number(text.extent.inkRight);
    out.Number(text.extent.inkTop);
    out.Number(text.extent.inkBottom);
    out.Number(text.ink.left);
    out.Number(text.ink.top);
    out.Number(text.ink.width);
    out.Number(text.ink.height);
    out.Bytes(text.ink.coverage);
  }
  return std::move(out.Result());
}

std::optional<std::vector<StoredText>> DecodeStoredTexts(std::string_view bytes,
                                                         std::string_view renderer) {
  Reader in(bytes);
  std::string writtenBy;
  std::int32_t count = 0;
  if (!in.Mark(kMark) || !in.Text(kLongestName, writtenBy) || writtenBy != renderer ||
      !in.Number(0, static_cast<std::int32_t>(kStoredTextsMost), count)) {
    return std::nullopt;
  }
  // The count is bounded by now, so a damaged number cannot ask for a huge allocation.
  std::vector<StoredText> texts(static_cast<size_t>(count));
  size_t inkBytes = 0;
  for (StoredText& text : texts) {
    if (!ReadText(in, text)) return std::nullopt;
    // ReadText limits each ink alone; this limits their sum, so of two inks of 200,000 bytes the
    // second ends the reading.
    inkBytes += text.ink.coverage.size();
    if (inkBytes > kStoredInkBytesMost) return std::nullopt;
  }
  if (!in.AtEnd()) return std::nullopt;
  return texts;
}

}  // namespace platform
