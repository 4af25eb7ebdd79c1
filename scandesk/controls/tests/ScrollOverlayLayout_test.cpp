/*
 * Checks the bitmaps and the piece lists used to paint an overlay on a scroll bar. Bitmaps are
 * looked up by id and compared by size and by single pixels. The layout functions turn a bar's
 * size, thumb ends and arrow length into pieces: both arrows, then the track, then, if the bar has
 * room for a thumb, its two caps, body and grip. The tests index the pieces by that order.
 */
#include "controls/core/ScrollOverlayLayout.h"

#include <gtest/gtest.h>

namespace controls {
namespace {

TEST(ScrollOverlay, BitmapsHaveTheirSizesAndColours) {
  struct Size { int id, w, h; } sizes[] = {
      {1026, 15, 15}, {1027, 15, 15}, {1028, 15, 4}, {1029, 15, 4}, {1030, 15, 4},
      {1031, 15, 4},  {1032, 15, 8},  {1033, 15, 15}, {1034, 15, 15}, {1035, 4, 15},
      {1036, 4, 15},  {1037, 8, 15},  {1038, 4, 15},  {1039, 4, 15}};
  for (const Size& s : sizes) {
    EXPECT_EQ(OverlaySkinBitmap(s.id).width, s.w) << s.id;
    EXPECT_EQ(OverlaySkinBitmap(s.id).height, s.h) << s.id;
  }
  // An unknown id gives a bitmap of width 0 instead of failing.
  EXPECT_EQ(OverlaySkinBitmap(1040).width, 0);
  const OverlayBitmap& up = OverlaySkinBitmap(IDB_SCROLL_UP);
  EXPECT_EQ(up.At(0, 0), 0x464646u);
  EXPECT_EQ(up.At(3, 3), 0x535353u);
  // Tip at the 7th row: 1, 3 and 5 white pixels.
  EXPECT_EQ(up.At(7, 6), 0xFFFFFFu);
  EXPECT_EQ(up.At(6, 6), 0x535353u);
  EXPECT_EQ(up.At(6, 7), 0xFFFFFFu);
  EXPECT_EQ(up.At(5, 8), 0xFFFFFFu);
  EXPECT_EQ(up.At(9, 8), 0xFFFFFFu);
  const OverlayBitmap& down = OverlaySkinBitmap(IDB_SCROLL_DOWN);
  // The down arrow mirrors the up arrow: widest at row 6, with its tip at row 8.
  EXPECT_EQ(down.At(5, 6), 0xFFFFFFu);
  EXPECT_EQ(down.At(6, 8), 0x535353u);
  EXPECT_EQ(down.At(7, 8), 0xFFFFFFu);
  const OverlayBitmap& right = OverlaySkinBitmap(IDB_SCROLL_RIGHT);
  EXPECT_EQ(right.At(8, 7), 0xFFFFFFu);
  EXPECT_EQ(right.At(8, 6), 0x535353u);
  EXPECT_EQ(right.At(6, 5), 0xFFFFFFu);
  const OverlayBitmap& track = OverlaySkinBitmap(IDB_SCROLL_VTRACK);
  EXPECT_EQ(track.At(0, 0), 0x333333u);
  EXPECT_EQ(track.At(14, 3), 0x424242u);
  const OverlayBitmap& thumb = OverlaySkinBitmap(IDB_SCROLL_HTHUMB_BODY);
  EXPECT_EQ(thumb.At(0, 0), 0x7E7E7Eu);
  EXPECT_EQ(thumb.At(3, 14), 0x6C6C6Cu);
}

TEST(ScrollOverlay, ShortBarsShowArrowsAndTrackOnly) {
  // A 40-pixel bar: 17-pixel arrows, the track between, no thumb.
  auto v = VerticalOverlayPieces({17, 40, 17, 23, 17}, 17, 17);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].h, 17);
  EXPECT_EQ(v[1].y, 23);
  EXPECT_EQ(v[2].y, 17);
  // The track is what the arrows leave: 40 - 2 * 17 = 6.
  EXPECT_EQ(v[2].h, 6);
  // A 20-pixel bar squeezes the arrows to 9 pixels.
  v = VerticalOverlayPieces({17, 20, 0, 0, 17}, 17, 17);
  EXPECT_EQ(v[0].h, 9);
  EXPECT_EQ(v[1].y, 11);
}

TEST(ScrollOverlay, ThumbPiecesFollowTheRealThumb) {
  const auto v = VerticalOverlayPieces({17, 200, 40, 100, 17}, 17, 17);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[3].id, IDB_SCROLL_VTHUMB_TOP);
  EXPECT_EQ(v[3].y, 40);
  EXPECT_EQ(v[4].y, 44);
  // The thumb spans 40..100 and each cap takes 4 pixels, so the body runs from 44 to 96, which is
  // 52.
  EXPECT_EQ(v[4].h, 52);
  EXPECT_EQ(v[5].y, 96);
  EXPECT_EQ(v[6].id, IDB_SCROLL_VTHUMB_GRIP);
  // The 8-pixel grip is centred on the thumb: (40 + 100) / 2 - 4 = 66. The horizontal case below
  // gives (100 + 160) / 2 - 4 = 126.
  EXPECT_EQ(v[6].y, 66);
  EXPECT_EQ(v[6].w, 17);
  const auto h = HorizontalOverlayPieces({300, 17, 100, 160, 17}, 17, 17);
  ASSERT_EQ(h.size(), 7u);
  EXPECT_EQ(h[1].x, 283);
  EXPECT_EQ(h[2].w, 266);
  EXPECT_EQ(h[6].x, 126);
  EXPECT_EQ(HorizontalOverlayPieces({45, 17, 0, 0, 17}, 17, 17).size(), 3u);
}

}  // namespace
}  // namespace controls
