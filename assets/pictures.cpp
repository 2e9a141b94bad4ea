// The pictures of assets.h as window-layer pictures: their pixels, 0xAARRGGBB, row by row.

#include "assets/pictures.h"

#include <QImage>

#include "assets/assets.h"

namespace assets {
namespace {

platform::Picture ToPicture(const QImage& image) {
  platform::Picture picture;
  if (image.isNull()) return picture;
  // An indexed image has alpha only if its colour table holds a non-opaque entry, so the icon,
  // drawn over sixteen opaque colours, takes the Format_RGB32 path like the face.
  const bool opaque = !image.hasAlphaChannel();
  const QImage pixels =
      image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  picture.width = pixels.width();
  picture.height = pixels.height();
  picture.opaque = opaque;
  picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    // Rows are appended one by one through constScanLine, so pixels stays tightly packed: pixel
    // (x, y) is at y * width + x.
    picture.pixels.insert(picture.pixels.end(), line, line + pixels.width());
  }
  return picture;
}

}  // namespace

platform::Picture FacePixels() { return ToPicture(FacePicture()); }

platform::Picture IconPixels() { return ToPicture(IconPicture()); }

}  // namespace assets
