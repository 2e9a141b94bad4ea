#pragma once

// Window outlines as descriptions: which figure, and its box in window pixels. A backend makes
// the window system's region from them (a Win32 backend with CreateRectRgn, CreateEllipticRgn
// or CreateRoundRectRgn; the Qt backend with the same pixel rules, see platform/qt/shapes.h).
//
// The rules: the box (left, top, right, bottom) excludes its right column and bottom row, and
// a pixel belongs to a curved edge when its centre lies inside the curve.
//
// Who calls it: the forms (Form::SetShape) and the backends.

namespace platform {

struct Shape {
  enum class Kind { Rect, Ellipse, RoundRect };

  Kind kind = Kind::Rect;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // RoundRect only: the corners are quarter ellipses of this width and height.
  int ellipseWidth = 0;
  int ellipseHeight = 0;

  friend bool operator==(const Shape&, const Shape&) = default;
};

inline Shape RectShape(int left, int top, int right, int bottom) {
  return {Shape::Kind::Rect, left, top, right, bottom, 0, 0};
}
inline Shape EllipseShape(int left, int top, int right, int bottom) {
  return {Shape::Kind::Ellipse, left, top, right, bottom, 0, 0};
}
inline Shape RoundRectShape(int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight) {
  return {Shape::Kind::RoundRect, left, top, right, bottom, ellipseWidth, ellipseHeight};
}

}  // namespace platform
