#pragma once

// The two pictures of the program, compiled in as resources.
//
//   assets.h        FacePicture and IconPicture, what the program uses
//   drawing.h       DrawFace and DrawIcon, which paint them pixel by pixel
//   pixel_font.h    our own pixel fonts: key legends, the word mark, the icon's letters
//   raw_image.h     the undecoded form the program carries them in
//   draw_assets     the build tool that writes face and icon (PNG and raw) from drawing.h
//
// Who calls it: the calculator window (forms/Unit1) paints FacePicture as its face and the
// application (platform/) takes IconPicture as its icon. The build runs draw_assets and
// compiles the two raw files into the `assets` library; nothing is read from disk at run time.

#include <QImage>

namespace assets {

// The calculator's face, 150 x 235, QImage::Format_RGB32 (opaque).
QImage FacePicture();

// The program's icon, 32 x 32, QImage::Format_Indexed8 over the sixteen standard colours.
QImage IconPicture();

}  // namespace assets
