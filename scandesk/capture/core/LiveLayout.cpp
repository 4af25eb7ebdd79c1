/*
 * Computes where the live picture is drawn. SizeDisplay gives the rectangle its zoomed size, and
 * ClampDisplay then shifts it to close gaps or centre it; layout, zooming about the cursor and
 * panning share that last step. Nothing is stored here, so the caller has to keep the returned
 * rectangle and pass it in again for the next change.
 */
#include "capture/core/LiveLayout.h"

#include <algorithm>

#include "controls/core/Geometry.h"

namespace capture {

using controls::Height;
using controls::Width;

static RECT SizeDisplay(const RECT& client, int width, int height, double zoom, const RECT& display) {
  const int cw = Width(client), ch = Height(client);
  int zw, zh;
  // A picture no larger than the client is scaled from its own size, any other from the rectangle
  // FitRect returns.
  if (width <= cw && height <= ch) {
    zw = static_cast<int>(width * zoom);
    zh = static_cast<int>(height * zoom);
  } else {
    RECT fit{};
    controls::FitRect(client.left, client.top, client.right, client.bottom, width, height, &fit);
    zw = static_cast<int>(Width(fit) * zoom);
    zh = static_cast<int>(Height(fit) * zoom);
  }
  RECT d = display;
  if (zw > cw || zh > ch) {
    // Half the growth goes to each side: a display from 0 to 800 that grows to 960 becomes -80 to
    // 880.
    d.left -= (zw - Width(display)) / 2;
    d.right = d.left + zw;
    d.top -= (zh - Height(display)) / 2;
    d.bottom = d.top + zh;
  } else {
    d.left = (cw - zw) / 2;
    d.top = (ch - zh) / 2;
    d.right = d.left + zw;
    d.bottom = d.top + zh;
  }
  return d;
}

static RECT ClampDisplay(const RECT& client, RECT d) {
  const int cw = Width(client), ch = Height(client);
  auto shiftX = [&d](LONG dx) { d.left += dx, d.right += dx; };
  auto shiftY = [&d](LONG dy) { d.top += dy, d.bottom += dy; };
  // Shifts only when both edges are displaced the same way: in a client from 0 to 800, a picture
  // from 40 to 1000 moves to 0 to 960.
  if (d.left > client.left && d.right > client.right) shiftX(client.left - d.left);
  if (d.top > client.top && d.bottom > client.bottom) shiftY(client.top - d.top);
  if (d.right < client.right && d.left < client.left) shiftX(client.right - d.right);
  if (d.bottom < client.bottom && d.top < client.top) shiftY(client.bottom - d.bottom);
  if (Width(d) < cw) shiftX(cw / 2 - (d.left + d.right) / 2);
  if (ch >= Height(d)) shiftY(ch / 2 - (d.top + d.bottom) / 2);
  return d;
}

RECT LayoutImage(const RECT& client, int width, int height, double zoom, const RECT& display) {
  return ClampDisplay(client, SizeDisplay(client, width, height, zoom, display));
}

RECT ZoomDisplayAbout(const RECT& client, int width, int height, double zoom, const RECT& display, POINT cursor) {
  if (width <= 0 || height <= 0) return display;
  auto scaleOf = [&](const RECT& r) {
    return std::min(static_cast<float>(Height(r)) / height, static_cast<float>(Width(r)) / width);
  };
  const float s = scaleOf(display);
  // A display rectangle without area gives no scale to divide by, so the plain layout is used.
  if (s <= 0) return LayoutImage(client, width, height, zoom, display);
  // Finds the image pixel under the cursor at the old scale, before the resize. With scale 1, left
  // 0 and the cursor at 200 that is pixel 200; at scale 1.2 and left -80 it would appear at 160,
  // so the picture is shifted by 40.
  const int px = static_cast<int>((cursor.x - display.left) / s), py = static_cast<int>((cursor.y - display.top) / s);
  RECT d = SizeDisplay(client, width, height, zoom, display);
  const float s2 = scaleOf(d);
  const LONG sx = static_cast<LONG>(px * s2) + d.left, sy = static_cast<LONG>(py * s2) + d.top;
  const LONG dx = cursor.x - sx, dy = cursor.y - sy;
  d.left += dx, d.right += dx, d.top += dy, d.bottom += dy;
  return ClampDisplay(client, d);
}

RECT PanDisplay(const RECT& client, const RECT& display, int dx, int dy) {
  RECT d = display;
  if (Width(d) >= Width(client)) d.left += dx, d.right += dx;
  if (Height(d) >= Height(client)) d.top += dy, d.bottom += dy;
  return ClampDisplay(client, d);
}

POINT MapImagePoint(const RECT& display, int width, int height, int x, int y) {
  if (width <= 0 || height <= 0) return {display.left, display.top};
  // Multiplying before dividing keeps the fraction, and 1LL makes the product 64-bit: pixel 100 of
  // 4000 on an 800 wide display lands at offset 20.
  return {static_cast<LONG>(display.left + 1LL * x * Width(display) / width),
          static_cast<LONG>(display.top + 1LL * y * Height(display) / height)};
}

}  // namespace capture
