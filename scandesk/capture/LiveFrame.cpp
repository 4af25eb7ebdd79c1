/*
 * Wraps, composes and cuts the camera's pictures, working on rows of three-byte BGR pixels
 * throughout. ImageFromDib takes over a bitmap's memory without copying it, ComposeFrame scales
 * the visible part of such a frame into a panel-sized picture, and CutToCropFrame cuts a capture
 * at full resolution from the layout that ComputeCaptureCut works out. SetImageDpi stamps the
 * resolution on an image.
 */
#include "capture/LiveFrame.h"

#include <opencv2/imgproc.hpp>

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "win/dib.h"

namespace capture {
namespace {

// Runs when the last QImage sharing the pixels goes, and undoes the GlobalLock that ImageFromDib
// leaves in place for as long as the pixels are in use.
void FreeDib(void* info) {
  auto h = static_cast<HGLOBAL>(info);
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace

QImage ImageFromDib(HGLOBAL dib) {
  // Holds the bitmap for the early returns; release() passes it on to the QImage at the end.
  win::GlobalHandle owner(dib);
  void* p = GlobalLock(dib);
  if (p == nullptr) return {};
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  // A top-down DIB stores its height negated: -1080 gives 1080 here, while a bottom-up one comes
  // out negative and is refused below.
  const int height = -h.biHeight;
  const uint32_t row = win::DibRowBytes(h.biWidth, 24);
  // The size check makes sure that the header and all rows lie inside the block, since the QImage
  // reads them in place.
  if (h.biSize != sizeof h || h.biBitCount != 24 || h.biCompression != BI_RGB || height <= 0 || row == 0 ||
      GlobalSize(dib) < sizeof h + static_cast<size_t>(row) * height) {
    GlobalUnlock(dib);
    return {};
  }
  QImage image(static_cast<uchar*>(p) + sizeof h, h.biWidth, height, static_cast<qsizetype>(row),
               QImage::Format_BGR888, &FreeDib, owner.release());
  if (h.biXPelsPerMeter > 0 && h.biYPelsPerMeter > 0) {
    image.setDotsPerMeterX(h.biXPelsPerMeter);
    image.setDotsPerMeterY(h.biYPelsPerMeter);
  }
  return image;
}

void ComposeFrame(const QImage& frame, QSize client, const RECT& d, QImage& out) {
  if (out.size() != client || out.format() != QImage::Format_RGB32) out = QImage(client, QImage::Format_RGB32);
  if (out.isNull()) return;
  uchar* bits = out.bits();  // detaches from a copy a paint still holds
  (void)bits;
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  // Only the part the picture leaves free takes the background.
  const QRect picture = QRect(d.left, d.top, dw, dh).intersected(out.rect());
  {
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRegion free = QRegion(out.rect()).subtracted(frame.isNull() ? QRegion() : QRegion(picture));
    for (const QRect& r : free) p.fillRect(r, QColor(kLiveBackground));
  }
  if (frame.isNull() || dw <= 0 || dh <= 0 || client.isEmpty()) return;
  // The visible part of the display rectangle, and the source pixels that
  // land there: only those are scaled (zoomed pictures reach past the panel).
  const int vx0 = std::max<int>(0, d.left), vy0 = std::max<int>(0, d.top);
  const int vx1 = std::min<int>(client.width(), d.right), vy1 = std::min<int>(client.height(), d.bottom);
  if (vx1 <= vx0 || vy1 <= vy0) return;
  const double sx = double(frame.width()) / dw, sy = double(frame.height()) / dh;
  // Display coordinates are mapped back to source pixels, rounding outwards. A 2000-pixel-wide
  // frame shown from -200 to 800 in a 600-pixel panel has sx = 2 and shows columns 0 to 600, which
  // come from source columns 400 to 1600. The clamps keep at least one source pixel, as cv::resize
  // refuses an empty source.
  const int fx0 = std::clamp(int(std::floor((vx0 - d.left) * sx)), 0, frame.width() - 1);
  const int fy0 = std::clamp(int(std::floor((vy0 - d.top) * sy)), 0, frame.height() - 1);
  const int fx1 = std::clamp(int(std::ceil((vx1 - d.left) * sx)), fx0 + 1, frame.width());
  const int fy1 = std::clamp(int(std::ceil((vy1 - d.top) * sy)), fy0 + 1, frame.height());
  // Only a view of the frame's pixels, which are read and not written. The frame must be
  // Format_BGR888, because three bytes per pixel are assumed.
  const cv::Mat src(frame.height(), frame.width(), CV_8UC3, const_cast<uchar*>(frame.constBits()),
                    static_cast<size_t>(frame.bytesPerLine()));
  cv::Mat scaled;
  const cv::Size size(vx1 - vx0, vy1 - vy0);
  // Area averaging only where the picture shrinks a lot; below half size
  // bilinear sampling would alias, above it it looks the same and is several
  // times faster.
  const bool strongShrink = size.width * 2 <= fx1 - fx0;
  cv::resize(src(cv::Rect(fx0, fy0, fx1 - fx0, fy1 - fy0)), scaled, size, 0, 0,
             strongShrink ? cv::INTER_AREA : cv::INTER_LINEAR);
  cv::Mat dst(out.height(), out.width(), CV_8UC4, out.bits(), static_cast<size_t>(out.bytesPerLine()));
  // The target already has the right size and type, so cvtColor writes straight into the picture's
  // memory instead of allocating. BGRA is the byte order of Format_RGB32 on little-endian
  // machines.
  cv::cvtColor(scaled, dst(cv::Rect(vx0, vy0, size.width, size.height)), cv::COLOR_BGR2BGRA);
}

QImage CutToCropFrame(const QImage& source, const RECT& frame, const RECT& display, int leftMask,
                      int rightMask) {
  const CaptureCut c = ComputeCaptureCut(source.width(), source.height(), frame, display, leftMask, rightMask);
  if (c.width() <= 0 || c.height() <= 0) return {};
  // The row copies below count three bytes per pixel, so other formats are converted first.
  const QImage src = source.format() == QImage::Format_BGR888 ? source
                                                               : source.convertToFormat(QImage::Format_BGR888);
  QImage out(c.width(), c.height(), QImage::Format_BGR888);
  if (out.isNull()) return {};
  out.fill(QColor(kLiveBackground));
  // The crop rectangle's pixels that lie on the source.
  const int sx0 = std::max(0, c.x0), sy0 = std::max(0, c.y0);
  const int sx1 = std::min(src.width(), c.x1), sy1 = std::min(src.height(), c.y1);
  // The crop may reach past the source: with c.x0 = -10 the copy starts at column 10 of the result
  // and the columns before it keep the background. Without the test, a crop wholly beside the
  // source would turn a negative width into a huge byte count.
  if (sx1 > sx0) {
    for (int y = sy0; y < sy1; ++y)
      std::memcpy(out.scanLine(y - c.y0) + (sx0 - c.x0) * 3, src.constScanLine(y) + sx0 * 3,
                  static_cast<size_t>(sx1 - sx0) * 3);
  }
  // Clamped so that the strips stay inside the row; a right strip starting at 120 in a 100-pixel
  // cut becomes 100 and blackens nothing.
  const int leftEnd = std::clamp(c.leftStripEnd, 0, c.width());
  const int rightStart = std::clamp(c.rightStripStart, 0, c.width());
  for (int y = 0; y < c.height(); ++y) {
    uchar* line = out.scanLine(y);
    std::memset(line, 0, static_cast<size_t>(leftEnd) * 3);
    std::memset(line + rightStart * 3, 0, static_cast<size_t>(c.width() - rightStart) * 3);
  }
  return out;
}

void SetImageDpi(QImage& image, int dpiX, int dpiY) {
  // Qt stores dots per metre: 300 dpi is 300 / 0.0254, rounded to 11811. A value of zero or less
  // leaves that axis as it was.
  if (dpiX > 0) image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
  if (dpiY > 0) image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
}

}  // namespace capture
