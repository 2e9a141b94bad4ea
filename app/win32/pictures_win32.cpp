// The two pictures of the program on Windows (assets/pictures.h): read from the program's own
// resources, which app.rc compiles in: the BITMAP "FACE" (24 bits per pixel, rows from the
// bottom) and the 32 x 32 image of the ICON "MIRUKARU" (32 bits per pixel with alpha). Built as
// the `assets` library of the Windows build, in place of the Qt resources of assets/.

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "assets/pictures.h"

namespace assets {
namespace {

// The bytes of a resource of this program, empty when it is not there.
std::pair<const unsigned char*, size_t> ResourceBytes(const wchar_t* name, const wchar_t* type) {
  const HMODULE program = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(program, name, type);
  if (found == nullptr) return {nullptr, 0};
  const HGLOBAL loaded = LoadResource(program, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {nullptr, 0};
  return {static_cast<const unsigned char*>(bytes), SizeofResource(program, found)};
}

// A bitmap as resources keep it (BITMAPINFOHEADER, then the rows from the bottom), of 24 or 32
// bits per pixel without compression; `height` is the picture's own (an icon's header counts
// its mask too).
platform::Picture FromDib(const unsigned char* bytes, size_t size, int height, bool withAlpha) {
  platform::Picture picture;
  BITMAPINFOHEADER info{};
  if (bytes == nullptr || size < sizeof info) return picture;
  std::memcpy(&info, bytes, sizeof info);
  const int bits = info.biBitCount;
  if (info.biCompression != BI_RGB || (bits != 24 && bits != 32) || info.biWidth <= 0 ||
      height <= 0) {
    return picture;
  }
  const int width = info.biWidth;
  const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
  if (size < info.biSize + stride * static_cast<size_t>(height)) return picture;
  const unsigned char* rows = bytes + info.biSize;
  picture.width = width;
  picture.height = height;
  picture.opaque = !withAlpha;
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = rows + stride * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + static_cast<size_t>(x) * (bits / 8);
      const std::uint32_t alpha = withAlpha && bits == 32 ? p[3] : 0xFF;
      picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          (alpha << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
  }
  if (picture.opaque) return picture;
  for (std::uint32_t pixel : picture.pixels) {
    if ((pixel >> 24) != 0xFF) return picture;
  }
  picture.opaque = true;
  return picture;
}

}  // namespace

platform::Picture FacePixels() {
  const auto [bytes, size] = ResourceBytes(L"FACE", MAKEINTRESOURCEW(2) /* RT_BITMAP */);
  BITMAPINFOHEADER info{};
  if (bytes == nullptr || size < sizeof info) return {};
  std::memcpy(&info, bytes, sizeof info);
  return FromDib(bytes, size, info.biHeight, false);
}

platform::Picture IconPixels() {
  const auto [group, groupSize] =
      ResourceBytes(L"MIRUKARU", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  if (group == nullptr) return {};
  const int id =
      LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group), TRUE, 32, 32, LR_DEFAULTCOLOR);
  const auto [bytes, size] = ResourceBytes(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */);
  BITMAPINFOHEADER info{};
  if (bytes == nullptr || size < sizeof info) return {};
  std::memcpy(&info, bytes, sizeof info);
  return FromDib(bytes, size, info.biHeight / 2, true);
}

}  // namespace assets
