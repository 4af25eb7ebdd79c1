/*
 * Builds small skin bitmaps in memory and computes the rectangles they are stretched to on a
 * scroll bar. Two layout functions turn a bar's size and thumb position into an ordered list of
 * pieces: arrows, track, then the thumb from caps, body and grip. They read the cap and grip sizes
 * back from the bitmaps, so changing a size in MakeAll also moves the thumb pieces. The bitmaps
 * are built once, at the first lookup, and shared from then on.
 */
#include "controls/core/ScrollOverlayLayout.h"

#include <map>

namespace controls {
namespace {

constexpr uint32_t kArrowFill = 0x535353;
constexpr uint32_t kArrowBorder = 0x464646;
constexpr uint32_t kWhite = 0xFFFFFF;

enum class Dir { Up, Down, Left, Right };

OverlayBitmap Arrow(Dir dir) {
  OverlayBitmap b{15, 15, std::vector<uint32_t>(15 * 15, kArrowFill)};
  for (int i = 0; i < 15; ++i) {
    b.pixels[i] = b.pixels[14 * 15 + i] = kArrowBorder;
    b.pixels[i * 15] = b.pixels[i * 15 + 14] = kArrowBorder;
  }
  // Rows (columns) 7 to 9 carry 1, 3 and 5 pixels, the tip toward `dir`.
  for (int k = 0; k < 3; ++k) {
    const int half = k;  // 1, 3, 5 pixels: 7 +- half
    const bool tipFirst = dir == Dir::Up || dir == Dir::Left;
    const int line = tipFirst ? 6 + k : 8 - k;
    for (int j = 7 - half; j <= 7 + half; ++j) {
      if (dir == Dir::Up || dir == Dir::Down)
        b.pixels[line * 15 + j] = kWhite;
      else
        b.pixels[j * 15 + line] = kWhite;
    }
  }
  return b;
}

uint32_t Lerp(uint32_t a, uint32_t b, int i, int n) {
  auto ch = [&](int s) {
    const int ca = static_cast<int>((a >> s) & 0xFF);
    const int cb = static_cast<int>((b >> s) & 0xFF);
    // Signed channels let a gradient fall as well as rise, and n - 1 makes the last step land
    // exactly on `b`: 0x33 to 0x42 over 15 pixels gives 51 + 15 * 7 / 14 = 58 at i = 7 and 66 at i
    // = 14. A width of one takes `a`, which avoids dividing by zero.
    const int v = n <= 1 ? ca : ca + (cb - ca) * i / (n - 1);
    return static_cast<uint32_t>(v) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

// A gradient across the bar: along x for a vertical bar's pieces, along y
// for a horizontal bar's.
OverlayBitmap Gradient(int w, int h, bool acrossX, uint32_t from, uint32_t to) {
  OverlayBitmap b{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.pixels[static_cast<size_t>(y) * w + x] =
          acrossX ? Lerp(from, to, x, w) : Lerp(from, to, y, h);
  return b;
}

std::map<int, OverlayBitmap> MakeAll() {
  constexpr uint32_t t0 = 0x333333, t1 = 0x424242, h0 = 0x7E7E7E, h1 = 0x6C6C6C;
  std::map<int, OverlayBitmap> m;
  m[IDB_SCROLL_UP] = Arrow(Dir::Up);
  m[IDB_SCROLL_DOWN] = Arrow(Dir::Down);
  m[IDB_SCROLL_LEFT] = Arrow(Dir::Left);
  m[IDB_SCROLL_RIGHT] = Arrow(Dir::Right);
  m[IDB_SCROLL_VTRACK] = Gradient(15, 4, true, t0, t1);
  m[IDB_SCROLL_VTHUMB_TOP] = Gradient(15, 4, true, h0, h1);
  m[IDB_SCROLL_VTHUMB_BODY] = Gradient(15, 4, true, h0, h1);
  m[IDB_SCROLL_VTHUMB_BOTTOM] = Gradient(15, 4, true, h0, h1);
  m[IDB_SCROLL_VTHUMB_GRIP] = Gradient(15, 8, true, h0, h1);
  m[IDB_SCROLL_HTRACK] = Gradient(4, 15, false, t0, t1);
  m[IDB_SCROLL_HTHUMB_LEFT] = Gradient(4, 15, false, h0, h1);
  m[IDB_SCROLL_HTHUMB_BODY] = Gradient(4, 15, false, h0, h1);
  m[IDB_SCROLL_HTHUMB_RIGHT] = Gradient(4, 15, false, h0, h1);
  m[IDB_SCROLL_HTHUMB_GRIP] = Gradient(8, 15, false, h0, h1);
  return m;
}

}  // namespace

const OverlayBitmap& OverlaySkinBitmap(int id) {
  // Both statics last until the program ends, so callers may keep the returned reference. An
  // unknown id yields a 0 by 0 bitmap without pixels to read.
  static const std::map<int, OverlayBitmap> all = MakeAll();
  static const OverlayBitmap empty;
  auto it = all.find(id);
  return it == all.end() ? empty : it->second;
}

std::vector<OverlayPiece> VerticalOverlayPieces(const OverlayBarInfo& bar, int arrowWidth,
                                                int arrowHeight) {
  const int W = bar.width, H = bar.height;
  const int aw = arrowWidth;
  // Both arrows shrink on a short bar so that a positive height leaves the track a pixel or two:
  // arrows of 17 need H = 35, while H = 30 gives (30 - 1) / 2 = 14 for each and a track of 2.
  const int ah = H < 2 * arrowHeight + 1 ? (H - 1) / 2 : arrowHeight;
  std::vector<OverlayPiece> v{{IDB_SCROLL_UP, 0, 0, aw, ah},
                              {IDB_SCROLL_DOWN, 0, H - ah, aw, ah},
                              {IDB_SCROLL_VTRACK, 0, ah, W, H - 2 * ah}};
  // A bar of 45 pixels or less gets no thumb pieces.
  if (H <= 45) return v;
  const int D = bar.lineButton, t = bar.thumbStart, e = bar.thumbEnd;
  int b = OverlaySkinBitmap(IDB_SCROLL_VTHUMB_TOP).height;
  v.push_back({IDB_SCROLL_VTHUMB_TOP, 0, t, D, b});
  b = OverlaySkinBitmap(IDB_SCROLL_VTHUMB_BODY).height;
  // The body fills what the two caps leave: with t = 20, e = 60 and caps of 4 it starts at 24 and
  // is 32 high, ending at 56 where the bottom cap begins.
  v.push_back({IDB_SCROLL_VTHUMB_BODY, 0, t + b, D, e - t - 2 * b});
  b = OverlaySkinBitmap(IDB_SCROLL_VTHUMB_BOTTOM).height;
  v.push_back({IDB_SCROLL_VTHUMB_BOTTOM, 0, e - b, D, b});
  b = OverlaySkinBitmap(IDB_SCROLL_VTHUMB_GRIP).height;
  // Comes last so that it is painted over the body, centred on the thumb: t = 20, e = 60 and a
  // height of 8 give 40 - 4 = 36.
  v.push_back({IDB_SCROLL_VTHUMB_GRIP, 0, (t + e) / 2 - b / 2, D, b});
  return v;
}

std::vector<OverlayPiece> HorizontalOverlayPieces(const OverlayBarInfo& bar, int arrowWidth,
                                                  int arrowHeight) {
  const int W = bar.width, H = bar.height;
  // The same shrinking as in the vertical bar, here along x; the arrow height is taken as given.
  const int aw = W < 2 * arrowWidth + 1 ? (W - 1) / 2 : arrowWidth;
  const int ah = arrowHeight;
  std::vector<OverlayPiece> v{{IDB_SCROLL_LEFT, 0, 0, aw, ah},
                              {IDB_SCROLL_RIGHT, W - aw, 0, aw, ah},
                              {IDB_SCROLL_HTRACK, aw, 0, W - 2 * aw, H}};
  if (W <= 45) return v;
  const int D = bar.lineButton, t = bar.thumbStart, e = bar.thumbEnd;
  int b = OverlaySkinBitmap(IDB_SCROLL_HTHUMB_LEFT).width;
  v.push_back({IDB_SCROLL_HTHUMB_LEFT, t, 0, b, D});
  b = OverlaySkinBitmap(IDB_SCROLL_HTHUMB_BODY).width;
  v.push_back({IDB_SCROLL_HTHUMB_BODY, t + b, 0, e - t - 2 * b, D});
  b = OverlaySkinBitmap(IDB_SCROLL_HTHUMB_RIGHT).width;
  v.push_back({IDB_SCROLL_HTHUMB_RIGHT, e - b, 0, b, D});
  b = OverlaySkinBitmap(IDB_SCROLL_HTHUMB_GRIP).width;
  v.push_back({IDB_SCROLL_HTHUMB_GRIP, (t + e) / 2 - b / 2, 0, b, D});
  return v;
}

}  // namespace controls
