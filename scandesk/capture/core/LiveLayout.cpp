#include "capture/core/LiveLayout.h"

#include "controls/core/Geometry.h"

namespace capture {

using controls::Height;
using controls::Width;

RECT LayoutImage(const RECT& client, int width, int height, double zoom, const RECT& display) {
  const int cw = Width(client), ch = Height(client);
  int zw, zh;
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
  auto shiftX = [&d](LONG dx) { d.left += dx, d.right += dx; };
  auto shiftY = [&d](LONG dy) { d.top += dy, d.bottom += dy; };
  if (d.left > client.left && d.right > client.right) shiftX(client.left - d.left);
  if (d.top > client.top && d.bottom > client.bottom) shiftY(client.top - d.top);
  if (d.right < client.right && d.left < client.left) shiftX(client.right - d.right);
  if (d.bottom < client.bottom && d.top < client.top) shiftY(client.bottom - d.bottom);
  if (Width(d) < cw) shiftX(cw / 2 - (d.left + d.right) / 2);
  if (ch >= Height(d)) shiftY(ch / 2 - (d.top + d.bottom) / 2);
  return d;
}

POINT MapImagePoint(const RECT& display, int width, int height, int x, int y) {
  if (width <= 0 || height <= 0) return {display.left, display.top};
  return {static_cast<LONG>(display.left + 1LL * x * Width(display) / width),
          static_cast<LONG>(display.top + 1LL * y * Height(display) / height)};
}

}  // namespace capture
