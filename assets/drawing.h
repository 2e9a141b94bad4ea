#pragma once

#include <QImage>

namespace assets {

// Draws the face picture: 150 x 235, QImage::Format_RGB32, every pixel opaque. The same
// pixels on every call: the plate's streaks come from our own generator with a fixed seed.
QImage DrawFace();

// Draws the icon: 32 x 32, QImage::Format_Indexed8 over the sixteen standard colours.
QImage DrawIcon();

}  // namespace assets
