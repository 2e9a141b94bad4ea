#include "assets/assets.h"

#include <QString>

namespace assets {

QImage FacePicture() {
  QImage face(QStringLiteral(":/assets/face.png"));
  if (face.format() != QImage::Format_RGB32) face.convertTo(QImage::Format_RGB32);
  return face;
}

QImage IconPicture() { return QImage(QStringLiteral(":/assets/icon.png")); }

}  // namespace assets
