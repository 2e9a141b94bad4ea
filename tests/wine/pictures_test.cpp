// pictures_test.exe: writes the two pictures the Windows program reads from its resources
// (assets/pictures.h, app/win32/pictures_win32.cpp) to standard output, for pictures_test.py
// to compare with the PNG files the build machine drew: per picture a line
// "WIDTH HEIGHT OPAQUE", then each pixel as 8 hex digits AARRGGBB, one row per line.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "assets/pictures.h"

namespace {

void Write(const platform::Picture& picture) {
  std::printf("%d %d %d\n", picture.width, picture.height, picture.opaque ? 1 : 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      std::printf("%08X", static_cast<unsigned>(picture.At(x, y)));
    std::printf("\n");
  }
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  Write(assets::FacePixels());
  Write(assets::IconPixels());
  return 0;
}
