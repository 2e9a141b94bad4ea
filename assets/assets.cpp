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

QImage FacePicture() { return Load(QStringLiteral(":/assets/face.raw")); }

QImage IconPicture() { return Load(QStringLiteral(":/assets/icon.raw")); }

}  // namespace assets
