// draw_assets OUTPUT_FOLDER: writes face.png and icon.png into the folder. Run by the build.
#include <cstdio>

#include <QDir>
#include <QImage>
#include <QString>

#include "assets/drawing.h"

namespace {

bool Write(const QImage& image, const QDir& folder, const char* name) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "draw_assets: cannot write %s\n", qUtf8Printable(path));
  return false;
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
  const bool ok = Write(assets::DrawFace(), folder, "face.png") &&
                  Write(assets::DrawIcon(), folder, "icon.png");
  return ok ? 0 : 1;
}
