// draw_assets OUTPUT_FOLDER: writes face and icon into the folder, each as PNG (for the icon
// theme and for people) and raw (compiled into the program: see raw_image.h). Run by the build.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include "assets/drawing.h"
#include "assets/raw_image.h"

namespace {

bool Write(const QImage& image, const QDir& folder, const char* name) {
  const QString base = folder.filePath(QString::fromLatin1(name));
  QFile raw(base + QStringLiteral(".raw"));
  const QByteArray bytes = assets::ToRawImage(assets::WithColourTable(image));
  bool ok = image.save(base + QStringLiteral(".png"), "PNG") && raw.open(QIODevice::WriteOnly) &&
            raw.write(bytes) == bytes.size();
  if (!ok) std::fprintf(stderr, "draw_assets: cannot write %s\n", qUtf8Printable(base));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_assets OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists()) {
    std::fprintf(stderr, "draw_assets: no folder %s\n", argv[1]);
    return 2;
  }
  const bool ok =
      Write(assets::DrawFace(), folder, "face") && Write(assets::DrawIcon(), folder, "icon");
  return ok ? 0 : 1;
}
