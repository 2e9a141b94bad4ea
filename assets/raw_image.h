#pragma once

#include <QByteArray>
#include <QImage>

namespace assets {

// The pictures as the program carries them: the QImage's own bytes behind a small header
// (width, height, format, bytes per line, colour count, then the colour table), so that
// loading is a pointer into the resource, with no decoding before the first frame.
QByteArray ToRawImage(const QImage& image);
// A view of `bytes` (which must outlive it); a null image when they are not such a picture.
QImage FromRawImage(const QByteArray& bytes);

}  // namespace assets
