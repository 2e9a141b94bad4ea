// The outlines' pixel rules (see shapes.h).

#include "platform/qt/shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::qt {
namespace {

struct Span {
  int left;
  int right;  // exclusive
};

// Pixels of one row whose centres lie within `half` of `centre` (both in pixel units).
Span CentredSpan(double centre, double half) {
  // Pixel x has its centre at x + 0.5, hence the 0.5 taken off before rounding. Centre 5 with half
  // 3 gives ceil(1.5) = 2 and floor(7.5) + 1 = 8, so pixels 2 to 7.
  const int left = static_cast<int>(std::ceil(centre - half - 0.5));
  const int right = static_cast<int>(std::floor(centre + half - 0.5)) + 1;
  return {left, std::max(left, right)};
}

// Half the width of an ellipse with semi-axes a, b at vertical distance dy from its centre.
double HalfChord(double a, double b, double dy) {
  // A result of -1 means the row misses the ellipse, while 0 is a chord of no width. This test
  // also keeps dy / b from dividing by zero.
  if (b <= 0) return -1;
  const double t = dy / b;
  if (t * t > 1) return -1;
  return a * std::sqrt(1 - t * t);
}

// Builds a region from one span per row, merging equal neighbouring rows.
QRegion FromRows(int top, const std::vector<Span>& rows) {
  QRegion region;
  size_t start = 0;
  // Runs one step past the last row so that the final run is emitted too. With top 10, rows {1,
  // 3}, {1, 3}, {0, 4} become a 2 x 2 rectangle at (1, 10) and a 4 x 1 one at (0, 12).
  for (size_t i = 1; i <= rows.size(); ++i) {
    if (i < rows.size() && rows[i].left == rows[start].left && rows[i].right == rows[start].right) {
      continue;
    }
    const Span& s = rows[start];
    if (s.right > s.left) {
      region += QRect(s.left, top + static_cast<int>(start), s.right - s.left,
                      static_cast<int>(i - start));
    }
    start = i;
  }
  return region;
}

}  // namespace

QRegion RectRegion(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return {};
  return QRegion(left, top, right - left, bottom - top);
}

QRegion EllipticRegion(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return {};
  const double a = (right - left) / 2.0;
  const double b = (bottom - top) / 2.0;
  const double cx = left + a;
  const double cy = top + b;
  std::vector<Span> rows;
  rows.reserve(static_cast<size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) {
    // In a 4 x 4 box at 0 the first row has dy = -1.5 and half about 1.32, giving {1, 3}; the
    // second has half about 1.94, giving {0, 4}.
    const double half = HalfChord(a, b, y + 0.5 - cy);
    rows.push_back(half < 0 ? Span{0, 0} : CentredSpan(cx, half));
  }
  return FromRows(top, rows);
}

QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight) {
  if (right <= left || bottom <= top) return {};
  // Capped at the box, so the corner centres meet at most in the middle and do not cross.
  const double a = std::min(ellipseWidth, right - left) / 2.0;
  const double b = std::min(ellipseHeight, bottom - top) / 2.0;
  const double leftCentre = left + a;
  const double rightCentre = right - a;
  const double topCentre = top + b;
  const double bottomCentre = bottom - b;
  std::vector<Span> rows;
  rows.reserve(static_cast<size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) {
    const double yc = y + 0.5;
    double dy = 0;
    if (yc < topCentre) dy = yc - topCentre;
    if (yc > bottomCentre) dy = yc - bottomCentre;
    // Rows between the corner centres span the full width. A zero ellipse height brings every row
    // here, as both centres then lie on the box's edges.
    if (dy == 0) {
      rows.push_back({left, right});
      continue;
    }
    const double half = HalfChord(a, b, dy);
    if (half < 0) {
      rows.push_back({0, 0});
      continue;
    }
    const Span l = CentredSpan(leftCentre, half);
    const Span r = CentredSpan(rightCentre, half);
    // The left edge comes from the left corner and the right edge from the right one; the row is
    // filled between them.
    rows.push_back({std::max(left, l.left), std::min(right, r.right)});
  }
  return FromRows(top, rows);
}

QRegion ToRegion(const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::Rect:
      return RectRegion(shape.left, shape.top, shape.right, shape.bottom);
    case Shape::Kind::Ellipse:
      return EllipticRegion(shape.left, shape.top, shape.right, shape.bottom);
    case Shape::Kind::RoundRect:
      return RoundRectRegion(shape.left, shape.top, shape.right, shape.bottom, shape.ellipseWidth,
                             shape.ellipseHeight);
  }
  return {};
}

}  // namespace platform::qt
