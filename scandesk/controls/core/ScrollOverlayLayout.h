// The painted scroll-bar overlay (CScrollBarEx): its numbered skin bitmaps
// 1026 to 1039, generated in code with the overlay's colours, and where each
// piece is stretched for a bar of a given size and thumb position.
#pragma once

#include <cstdint>
#include <vector>

#include "win/types.h"

namespace controls {

inline constexpr int IDB_SCROLL_DOWN = 1026;
inline constexpr int IDB_SCROLL_UP = 1027;
inline constexpr int IDB_SCROLL_VTRACK = 1028;
inline constexpr int IDB_SCROLL_VTHUMB_TOP = 1029;
inline constexpr int IDB_SCROLL_VTHUMB_BOTTOM = 1030;
inline constexpr int IDB_SCROLL_VTHUMB_BODY = 1031;
inline constexpr int IDB_SCROLL_VTHUMB_GRIP = 1032;
inline constexpr int IDB_SCROLL_LEFT = 1033;
inline constexpr int IDB_SCROLL_RIGHT = 1034;
inline constexpr int IDB_SCROLL_HTHUMB_BODY = 1035;
inline constexpr int IDB_SCROLL_HTHUMB_LEFT = 1036;
inline constexpr int IDB_SCROLL_HTHUMB_GRIP = 1037;
inline constexpr int IDB_SCROLL_HTHUMB_RIGHT = 1038;
inline constexpr int IDB_SCROLL_HTRACK = 1039;

// A 24-bit bitmap as 0xRRGGBB values, rows top-down.
struct OverlayBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The bitmap of a resource id; an empty bitmap for an unknown id.
const OverlayBitmap& OverlaySkinBitmap(int id);

// One stretched piece: bitmap id and destination x, y, width, height.
struct OverlayPiece {
  int id;
  int x, y, w, h;
};

// What the platform reports of a scroll bar, in the overlay's terms.
struct OverlayBarInfo {
  int width = 0;       // bar rectangle
  int height = 0;
  int thumbStart = 0;  // thumb top (left) within the bar
  int thumbEnd = 0;    // thumb bottom (right) within the bar
  int lineButton = 0;  // line-button size, used as the thumb's thickness
};

// Pieces of a vertical bar in drawing order; `arrowWidth` and `arrowHeight`
// are the system's vertical scroll-bar arrow metrics.
std::vector<OverlayPiece> VerticalOverlayPieces(const OverlayBarInfo& bar, int arrowWidth,
                                                int arrowHeight);
// Pieces of a horizontal bar; `arrowWidth` and `arrowHeight` are the
// horizontal bar's metrics.
std::vector<OverlayPiece> HorizontalOverlayPieces(const OverlayBarInfo& bar, int arrowWidth,
                                                  int arrowHeight);

}  // namespace controls
