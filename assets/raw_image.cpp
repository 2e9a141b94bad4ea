/*
 * Packs a QImage into one byte block and opens it again without decoding. The block is a five-word
 * header, the colour table and the scan lines as they lie in memory, with words in the machine's
 * own byte order. WithColourTable comes before packing, to shrink 32-bit pictures to one byte per
 * pixel.
 */
#include "assets/raw_image.h"

#include <cstdint>
#include <cstring>

#include <QHash>

namespace assets {
namespace {

constexpr int kHeaderWords = 5;

}  // namespace

QByteArray ToRawImage(const QImage& image) {
  const QList<QRgb> colours = image.colorTable();
  const uint32_t header[kHeaderWords] = {
      static_cast<uint32_t>(image.width()), static_cast<uint32_t>(image.height()),
      static_cast<uint32_t>(image.format()), static_cast<uint32_t>(image.bytesPerLine()),
      static_cast<uint32_t>(colours.size())};
  QByteArray bytes(reinterpret_cast<const char*>(header), sizeof header);
  for (QRgb colour : colours) {
    const uint32_t word = colour;
    bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
  // Row padding is included, which is why the header carries bytesPerLine: 150 indexed pixels take
  // 152 bytes.
  bytes.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return bytes;
}

// The QImage constructor used here neither copies nor owns the pixels, so the bytes must outlive
// the image unless the caller takes a copy.
QImage FromRawImage(const QByteArray& bytes) {
  uint32_t header[kHeaderWords];
  if (bytes.size() < static_cast<qsizetype>(sizeof header)) return {};
  std::memcpy(header, bytes.constData(), sizeof header);
  const auto [width, height, format, bytesPerLine, colourCount] = header;
  if (format == QImage::Format_Invalid || format >= QImage::NImageFormats || colourCount > 256)
    return {};
  const qsizetype tableBytes = colourCount * sizeof(uint32_t);
  const qsizetype pixelBytes = static_cast<qsizetype>(bytesPerLine) * height;
  // The size must match exactly; truncated or overlong input gives a null image.
  if (bytes.size() != static_cast<qsizetype>(sizeof header) + tableBytes + pixelBytes) return {};
  const auto* pixels =
      reinterpret_cast<const uchar*>(bytes.constData()) + sizeof header + tableBytes;
  QImage image(pixels, static_cast<int>(width), static_cast<int>(height), bytesPerLine,
               static_cast<QImage::Format>(format));
  if (colourCount > 0) {
    QList<QRgb> colours(colourCount);
    std::memcpy(colours.data(), bytes.constData() + sizeof header, tableBytes);
    image.setColorTable(colours);
  }
  return image;
}

QImage WithColourTable(const QImage& image) {
  if (image.depth() != 32) return image;
  QList<QRgb> colours;
  QHash<QRgb, int> seen;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (seen.contains(line[x])) continue;
      // Tested only for a new colour, so 256 colours still fit and the 257th returns the image
      // unchanged.
      if (colours.size() == 256) return image;
      seen.insert(line[x], static_cast<int>(colours.size()));
      colours.append(line[x]);
    }
  }
  // Every colour is in the table, so each pixel finds its own.
  return image.convertToFormat(QImage::Format_Indexed8, colours,
                               Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace assets
