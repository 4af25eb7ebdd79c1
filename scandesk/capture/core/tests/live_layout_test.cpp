// The live layout, the capture cut, the device list and frame snapshots.
#include <gtest/gtest.h>

#include <cstring>

#include "capture/core/CaptureCut.h"
#include "capture/core/DeviceList.h"
#include "capture/core/LiveLayout.h"
#include "capture/core/Snapshot.h"
#include "win/dib.h"

namespace capture {
namespace {

constexpr RECT kClient{0, 0, 800, 600};

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(LiveLayout, DisplayRectangle) {
  // A small image is centred but not enlarged. 1920 x 1080 fits by width: the height becomes 450,
  // which leaves (600 - 450) / 2 = 75 above. 1600 x 1200 fits at half size, so zoom 2 makes it
  // 1600 wide, from -400 to 1200 about the centre. Closing a gap shifts the rectangle and keeps
  // its size.
  struct Case {
    const char* what;
    int w, h;
    double zoom;
    RECT display, expected;
  } cases[] = {
      {"small image at its own size", 640, 480, 1.0, {0, 0, 0, 0}, {80, 60, 720, 540}},
      {"large image fitted", 1920, 1080, 1.0, {0, 0, 0, 0}, {0, 75, 800, 525}},
      {"zoom grows about the centre", 1600, 1200, 2.0, {0, 0, 800, 600}, {-400, -300, 1200, 900}},
      {"a gap at the left closes", 1600, 1200, 2.0, {300, -300, 1900, 900}, {0, -300, 1600, 900}},
      {"a gap at the bottom closes", 1600, 1200, 2.0, {-400, -700, 1200, 500}, {-400, -600, 1200, 600}},
      {"back to zoom 1 centres", 1600, 1200, 1.0, {-400, -300, 1200, 900}, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    const RECT d = LayoutImage(kClient, c.w, c.h, c.zoom, c.display);
    EXPECT_EQ(Text(d), Text(c.expected)) << c.what;
  }
  // The fitted scale is 800 / 1920, so image x 960 lands on 400; y 540 becomes 225, and the top
  // margin of 75 brings it to 300.
  const POINT p = MapImagePoint(RECT{0, 75, 800, 525}, 1920, 1080, 960, 540);
  EXPECT_EQ(p.x, 400);
  EXPECT_EQ(p.y, 300);
}

TEST(CaptureCut, CropRectangleAndMaskStripsInBitmapPixels) {
  const RECT d{0, 75, 800, 525};  // a 1920 x 1080 frame fitted
  CaptureCut c = ComputeCaptureCut(1920, 1080, d, d, 50, 50);
  EXPECT_EQ(c.x0, 0);
  EXPECT_EQ(c.y1, 1080);
  EXPECT_EQ(c.width(), 1920);
  EXPECT_EQ(c.height(), 1080);
  EXPECT_EQ(c.leftStripEnd, 120);  // 50 window pixels of 800 over 1920
  EXPECT_EQ(c.rightStripStart, 1800);

  // Crop edges are taken relative to the displayed image, then scaled by 1920 / 800 = 2.4: left
  // 100 gives 240, top 100 - 75 gives 60. Strip positions count from the cut's own left edge, so
  // the right strip starts at the width of 1440 less 30 * 2.4 = 72.
  c = ComputeCaptureCut(1920, 1080, RECT{100, 100, 700, 500}, d, 50, 30);
  EXPECT_EQ(Text(RECT{c.x0, c.y0, c.x1, c.y1}), "240,60,1680,1020");
  EXPECT_EQ(c.rightStripStart, 1440 - 72);

  // Ratios truncate toward zero: 1 of 3 window pixels over 10 is 3.33.
  c = ComputeCaptureCut(10, 10, RECT{1, 0, 3, 3}, RECT{0, 0, 3, 3}, 1, 1);
  EXPECT_EQ(c.x0, 3);
  EXPECT_EQ(c.x1, 10);
  EXPECT_EQ(c.leftStripEnd, 3);
  // A width of 7 less a strip of 3 would give 4; the expected 3 is one window pixel scaled and
  // truncated once.
  EXPECT_EQ(c.rightStripStart, 3);

  // Strips of 50 and 50 leave 10 pixels of a frame 110 wide, which is still too narrow; 11 is
  // enough.
  EXPECT_TRUE(FrameTooNarrow(RECT{0, 0, 110, 200}, 50, 50));
  EXPECT_FALSE(FrameTooNarrow(RECT{0, 0, 111, 200}, 50, 50));
}

TEST(CaptureCut, TargetsFromScanType) {
  const int expected[] = {3, 0, 2, 1};
  for (int scanType = 0; scanType < 4; ++scanType)
    EXPECT_EQ(CaptureTargetFromScanType(scanType), expected[scanType]);
  // A scan type outside 0 to 3 gets the same target as type 0.
  EXPECT_EQ(CaptureTargetFromScanType(7), 3);
}

TEST(DeviceList, RemovalFindsTheDeviceByItsIndex) {
  DeviceList list;
  list.Append(5, 11);
  list.Append(7, 12);
  list.Append(9, 13);
  EXPECT_EQ(list.Remove(7), 12);  // not list position 7, nor the second entry's neighbour
  EXPECT_EQ(list.Remove(99), std::nullopt);
  // The active device is the earliest entry still listed, so removing 7 from the middle leaves 11
  // active.
  EXPECT_EQ(list.Active(), 11);
  EXPECT_EQ(list.Remove(5), 11);
  EXPECT_EQ(list.Active(), 13);  // the next arrival takes over
  EXPECT_FALSE(list.Contains(5));
}

TEST(Snapshot, RowsCopiedAsTheyLie) {
  // A 5 x 2 top-down 24-bit DIB: rows of 15 bytes padded to 16.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 32);
  {
    win::GlobalLockGuard lock(h);
    auto* hdr = lock.as<BITMAPINFOHEADER>();
    *hdr = BITMAPINFOHEADER{40, 5, -2, 1, 24, BI_RGB, 32, 0, 0, 0, 0};
    uint8_t* bits = lock.as<uint8_t>() + 40;
    // Bytes 15 and 31 stay zero as padding. The second row starts at 16; a reader stepping by 15
    // would see (0, 100, 101) as its first pixel.
    for (int i = 0; i < 15; ++i) bits[i] = uint8_t(i), bits[16 + i] = uint8_t(100 + i);
  }
  const cv::Mat m = SnapshotFromBitmap(h);
  ASSERT_EQ(m.size(), cv::Size(5, 2));
  EXPECT_EQ(m.channels(), 3);
  EXPECT_EQ(m.at<cv::Vec3b>(0, 4), cv::Vec3b(12, 13, 14));
  EXPECT_EQ(m.at<cv::Vec3b>(1, 0), cv::Vec3b(100, 101, 102));
  GlobalFree(h);
  EXPECT_TRUE(SnapshotFromBitmap(nullptr).empty());

  // In place: the same pixels, read where they lie, no copy.
  const uint8_t pixels[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 100, 101, 102};
  const cv::Mat view = PixelsInPlace(pixels, 5, 2, 16, 24);
  ASSERT_EQ(view.size(), cv::Size(5, 2));
  EXPECT_EQ(view.data, pixels);
  EXPECT_EQ(view.at<cv::Vec3b>(1, 0), cv::Vec3b(100, 101, 102));
  EXPECT_TRUE(PixelsInPlace(pixels, 5, 2, 16, 16).empty());
}

}  // namespace
}  // namespace capture

TEST(LiveLayout, ZoomKeepsThePointUnderTheCursorAndPanMovesOnlyLargeAxes) {
  const RECT client{0, 0, 800, 600};
  // 1280 x 960 fits at 0.625 and fills the client exactly, which puts image point (320, 240) under
  // the cursor.
  const RECT fitted = capture::LayoutImage(client, 1280, 960, 1.0, RECT{});
  const POINT cursor{200, 150};
  // The image point under the cursor before and after the step.
  auto pointUnder = [&](const RECT& d) {
    const float s = std::min(float(d.bottom - d.top) / 960, float(d.right - d.left) / 1280);
    return POINT{LONG((cursor.x - d.left) / s), LONG((cursor.y - d.top) / s)};
  };
  const RECT zoomed = capture::ZoomDisplayAbout(client, 1280, 960, 1.2, fitted, cursor);
  EXPECT_EQ(zoomed.right - zoomed.left, 960);
  // Window coordinates are whole pixels, and at a scale of 0.75 one of them spans 1.33 image
  // pixels, hence the tolerance of 2.
  EXPECT_NEAR(pointUnder(zoomed).x, pointUnder(fitted).x, 2);
  EXPECT_NEAR(pointUnder(zoomed).y, pointUnder(fitted).y, 2);
  // Back at 1.0 the picture is centred again, wherever the cursor is.
  const RECT back = capture::ZoomDisplayAbout(client, 1280, 960, 1.0, zoomed, cursor);
  EXPECT_EQ(back.left, fitted.left);
  EXPECT_EQ(back.top, fitted.top);

  const RECT panned = capture::PanDisplay(client, zoomed, 30, -20);
  EXPECT_EQ(panned.left - zoomed.left, std::min<LONG>(30, -zoomed.left));  // kept from leaving a gap
  EXPECT_EQ(panned.top - zoomed.top, -20);
  const RECT wide{0, 200, 1000, 400};  // wider than the client, not as tall
  // The right edge stays at 950, past the client's 800, so the move left applies in full; the
  // height of 200 is below 600, so the vertical move is ignored.
  const RECT moved = capture::PanDisplay(client, wide, -50, 40);
  EXPECT_EQ(moved.left, -50);
  EXPECT_EQ(moved.top, 200);
}
