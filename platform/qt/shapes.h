#pragma once

// Window outlines as Qt regions, in window pixels, with the window system's region rules: the
// rectangle (left, top, right, bottom) excludes its right column and bottom row, and a pixel
// belongs to a curved edge when its centre lies inside the curve.
//
// Who calls it: the Qt form (Form::SetShape) and the tests of the outlines.

#include <QRegion>

#include "platform/shapes.h"

namespace platform::qt {

QRegion RectRegion(int left, int top, int right, int bottom);
QRegion EllipticRegion(int left, int top, int right, int bottom);
// Corners are quarter ellipses `ellipseWidth` x `ellipseHeight`.
QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight);

// The region of a shape description.
QRegion ToRegion(const Shape& shape);

}  // namespace platform::qt
