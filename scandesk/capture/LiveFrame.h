// Frame images of the camera panel: a bitmap of the runtime as a QImage
// without a copy, the composed picture at the panel's size, and the cut of
// a capture to the crop frame.
#pragma once

#include <QImage>
#include <QSize>

#include "capture/core/CaptureCut.h"
#include "win/globalmem.h"
#include "win/types.h"

namespace capture {

inline constexpr QRgb kLiveBackground = 0xFF464646;

// Takes the packed 24-bit top-down DIB: the image reads its pixels in
// place (Format_BGR888) and frees the bitmap with its last copy. Null (and
// the bitmap freed) for any other kind of bitmap.
QImage ImageFromDib(HGLOBAL dib);

// The client-size picture: the background, and the frame scaled into the
// display rectangle. `out` is reused when it already has the size and is
// not shared.
void ComposeFrame(const QImage& frame, QSize client, const RECT& display, QImage& out);

// The capture of `source` cut to the frame as laid out in `display`: the
// crop rectangle at full resolution on the background colour, the masks'
// strips black.
QImage CutToCropFrame(const QImage& source, const RECT& frame, const RECT& display, int leftMask,
                      int rightMask);

// Stamps the resolution in dots per inch.
void SetImageDpi(QImage& image, int dpiX, int dpiY);

}  // namespace capture
