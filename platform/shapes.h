#pragma once

#include <QRegion>

namespace platform {

// Window outlines in window pixels, with the window system's region rules: the rectangle
// (left, top, right, bottom) excludes its right column and bottom row, and a pixel belongs to
// a curved edge when its centre lies inside the curve.
QRegion RectRegion(int left, int top, int right, int bottom);
QRegion EllipticRegion(int left, int top, int right, int bottom);
// Corners are quarter ellipses `ellipseWidth` x `ellipseHeight`.
QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight);

}  // namespace platform
