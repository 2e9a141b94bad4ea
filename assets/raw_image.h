#pragma once

#include <QByteArray>
#include <QImage>

namespace assets {

// The pictures as the program carries them: the QImage's own bytes behind a small header
// (width, height, format, bytes per line, colour count, then the colour table), so that
// loading is a pointer into the resource, with nothing to decode before the first frame but
// a colour table's lookup.
QByteArray ToRawImage(const QImage& image);
// A view of `bytes` (which must outlive it); a null image when they are not such a picture.
QImage FromRawImage(const QByteArray& bytes);
// `image` with a table of its colours and a byte per pixel (Format_Indexed8) when it has 256
// colours or fewer, which loses nothing and takes a quarter of the bytes; otherwise `image`.
QImage WithColourTable(const QImage& image);

}  // namespace assets
