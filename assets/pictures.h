#pragma once

// The two pictures of the program as the window layer takes them (platform::Picture): the
// face and the icon, as assets.h gives them.
//
// Who calls it: the calculator window (forms/Unit1) paints FacePixels as its face; the program
// entry (app/main.cpp) gives IconPixels to the application as its icon.

#include "platform/types.h"

namespace assets {

// The calculator's face, 150 x 235, opaque.
platform::Picture FacePixels();

// The program's icon, 32 x 32, opaque.
platform::Picture IconPixels();

}  // namespace assets
