// Frame images: bitmaps read in place, composing, and the cut to the crop
// frame with its black side strips.
#include <gtest/gtest.h>

#include <cstring>

#include "capture/LiveFrame.h"
#include "win/dib.h"

namespace capture {
namespace {

HGLOBAL MakeDib(int w, int h) {
  const uint32_t row = win::DibRowBytes(w, 24);
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + row * h);
  win::GlobalLockGuard lock(dib);
  auto* hdr = lock.as<BITMAPINFOHEADER>();
  *hdr = BITMAPINFOHEADER{40, w, -h, 1, 24, BI_RGB, row * h, 11811, 11811, 0, 0};
  uint8_t* bits = lock.as<uint8_t>() + 40;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bits + y * row + x * 3;
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 200;  // B G R
    }
  return dib;
}

TEST(LiveFrame, BitmapReadInPlaceAndFreedWithTheLastCopy) {
  QImage image = ImageFromDib(MakeDib(7, 3));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.format(), QImage::Format_BGR888);
  EXPECT_EQ(image.pixel(5, 2), qRgb(200, 2, 5));
  EXPECT_EQ(image.dotsPerMeterX(), 11811);
  QImage copy = image;
  image = QImage();
  EXPECT_EQ(copy.pixel(6, 0), qRgb(200, 0, 6));  // the copy keeps the bitmap alive

  // A bottom-up bitmap would come out mirrored: it is refused.
  HGLOBAL bottomUp = MakeDib(4, 4);
  {
    win::GlobalLockGuard lock(bottomUp);
    lock.as<BITMAPINFOHEADER>()->biHeight = 4;
  }
  EXPECT_TRUE(ImageFromDib(bottomUp).isNull());
  EXPECT_TRUE(ImageFromDib(nullptr).isNull());
}

TEST(LiveFrame, CutKeepsTheFrameAtFullResolutionWithBlackMasks) {
  const QImage source = ImageFromDib(MakeDib(200, 100));
  // Shown at half size in (0, 0, 100, 50); the frame covers (10, 5)-(90, 45)
  // on screen, masks of 5 and 10 window pixels.
  const QImage cut = CutToCropFrame(source, RECT{10, 5, 90, 45}, RECT{0, 0, 100, 50}, 5, 10);
  ASSERT_EQ(cut.size(), QSize(160, 80));
  EXPECT_EQ(cut.pixel(9, 0), qRgb(0, 0, 0));         // left strip: 10 bitmap pixels
  EXPECT_EQ(cut.pixel(10, 0), qRgb(200, 10, 30));    // source (30, 10)
  EXPECT_EQ(cut.pixel(139, 79), qRgb(200, 89, 159)); // source (159, 89)
  EXPECT_EQ(cut.pixel(140, 0), qRgb(0, 0, 0));       // right strip: 20 bitmap pixels

  // A frame reaching past the picture keeps the background there.
  const QImage past = CutToCropFrame(source, RECT{50, 0, 110, 50}, RECT{0, 0, 100, 50}, 0, 0);
  ASSERT_EQ(past.width(), 120);
  EXPECT_EQ(past.pixel(119, 10), kLiveBackground);
}

TEST(LiveFrame, ComposeScalesIntoTheDisplayRectangle) {
  const QImage source = ImageFromDib(MakeDib(200, 100));
  QImage out;
  ComposeFrame(source, QSize(120, 80), RECT{10, 15, 110, 65}, out);
  ASSERT_EQ(out.size(), QSize(120, 80));
  EXPECT_EQ(out.pixel(5, 5), kLiveBackground);
  EXPECT_EQ(qRed(out.pixel(60, 40)), 200);
  EXPECT_NEAR(qBlue(out.pixel(60, 40)), 100, 2);  // source x of the middle
  // Zoomed past the panel: only the visible part is drawn.
  QImage zoomed;
  ComposeFrame(source, QSize(100, 50), RECT{-100, -50, 300, 150}, zoomed);
  // Reused for a smaller picture: the freed part is background again.
  ComposeFrame(source, QSize(120, 80), RECT{40, 30, 80, 50}, out);
  EXPECT_EQ(out.pixel(20, 40), kLiveBackground);
  EXPECT_EQ(qRed(out.pixel(60, 40)), 200);
  EXPECT_NEAR(qBlue(zoomed.pixel(0, 0)), 50, 2);
}

}  // namespace
}  // namespace capture
