#include "assets/assets.h"

#include <QResource>
#include <QString>

#include "assets/raw_image.h"

namespace assets {
namespace {

// The resources are stored uncompressed, so the pictures are views of the program's own bytes;
// should they ever be compressed, the picture keeps a copy of its own.
QImage Load(const QString& path) {
  const QResource resource(path);
  const QImage image = FromRawImage(resource.uncompressedData());
  return resource.compressionAlgorithm() == QResource::NoCompression ? image : image.copy();
}

}  // namespace

// The face is stored with its colour table (it has fewer than 256 colours), a quarter of the
// bytes the program keeps mapped, and handed out in the 32-bit pixels that the window draws.
QImage FacePicture() {
  return Load(QStringLiteral(":/assets/face.raw")).convertToFormat(QImage::Format_RGB32);
}

QImage IconPicture() { return Load(QStringLiteral(":/assets/icon.raw")); }

}  // namespace assets
