/*
 * Computes where images and text go, without drawing anything. The box functions turn a control
 * rectangle and an image size into a destination, and the piece functions return lists of source
 * and destination areas. Right and bottom edges are exclusive, so a width is right minus left.
 * FitRect does the aspect scaling for FitImageRect, ButtonImageBox and PictureBox.
 */
#include "controls/core/Geometry.h"

namespace controls {

RECT CenterRect(const RECT& r, int w, int h) {
  // The + 1 puts the spare pixel of an odd gap on the left or top: a box 10 wide in a space of 15
  // starts at (5 + 1) / 2 = 3.
  const LONG left = r.left + (Width(r) - w + 1) / 2;
  const LONG top = r.top + (Height(r) - h + 1) / 2;
  return RECT{left, top, left + w, top + h};
}

double FitRect(int left, int top, int right, int bottom, int w, int h, RECT* out) {
  const int rw = right - left;
  const int rh = bottom - top;
  // Returning here also keeps the divisions below from dividing by zero.
  if (w <= 0 || h <= 0) {
    const LONG cx = left + rw / 2;
    const LONG cy = top + rh / 2;
    if (out) *out = RECT{cx, cy, cx, cy};
    return 0.0;
  }
  const double sx = static_cast<double>(rw) / w;
  const double sy = static_cast<double>(rh) / h;
  // The smaller scale keeps both sides inside. A 200 x 100 image in a 100 x 100 area has scales
  // 0.5 and 1.0, so it becomes 100 x 50 with its top at 25.
  const double s = sx < sy ? sx : sy;
  const int nw = static_cast<int>(w * s);
  const int nh = static_cast<int>(h * s);
  const LONG l = static_cast<LONG>((rw - nw) / 2.0 + left);
  const LONG t = static_cast<LONG>((rh - nh) / 2.0 + top);
  if (out) *out = RECT{l, t, l + nw, t + nh};
  return s;
}

bool operator==(const Blit& a, const Blit& b) {
  return a.sx == b.sx && a.sy == b.sy && a.sw == b.sw && a.sh == b.sh && a.dx == b.dx &&
         a.dy == b.dy && a.dw == b.dw && a.dh == b.dh;
}

std::vector<Blit> NineGridPieces(int iw, int ih, int w, int h, int L, int T, int R, int B,
                                 bool drawCentre) {
  std::vector<Blit> v;
  v.reserve(9);
  // Corners come first at their natural size, then the left, top, right and bottom edges,
  // stretched along one axis. For a 20 x 20 image with margins of 4 on a 100 x 100 area, the left
  // edge stretches 12 source rows over 92.
  v.push_back({0, 0, L, T, 0, 0, L, T});
  v.push_back({iw - R, 0, R, T, w - R, 0, R, T});
  v.push_back({iw - B, ih - B, B, B, w - B, h - B, B, B});
  v.push_back({0, ih - B, B, B, 0, h - B, B, B});
  v.push_back({0, T, L, ih - B - T, 0, T, L, h - B - T});
  v.push_back({L, 0, iw - R - 1 - L, T, L, 0, w - L - R, T});
  v.push_back({iw - R, T, R, ih - B - T, w - R, T, R, h - B - T});
  v.push_back({B, ih - B, iw - 2 * B, B, B, h - B, w - 2 * B, B});
  if (drawCentre) v.push_back({L, T, iw - R - 1 - L, ih - B - 1 - T, L, T, w - L - R, h - T - B});
  return v;
}

std::vector<Blit> FramePieces(int iw, int ih, const RECT& r, bool drawCentre) {
  const int x0 = r.left;
  const int y0 = r.top;
  // For r from x = 0 to 100, w is 98 and the right frame column lands at x = 97.
  const int w = Width(r) - 2;
  const int h = Height(r);
  std::vector<Blit> v;
  v.reserve(9);
  v.push_back({0, 0, 1, 1, x0, y0, 1, 1});
  v.push_back({iw - 1, 0, 1, 1, x0 + w - 1, y0, 1, 1});
  v.push_back({iw - 1, ih - 1, 1, 1, x0 + w - 1, y0 + h - 1, 1, 1});
  v.push_back({0, ih - 1, 1, 1, x0, y0 + h - 1, 1, 1});
  v.push_back({0, 1, 1, ih - 2, x0, y0 + 1, 1, h - 2});
  v.push_back({1, 0, iw - 2, 1, x0 + 1, y0, w - 2, 1});
  v.push_back({iw - 1, 1, 1, ih - 2, x0 + w - 1, y0 + 1, 1, h - 2});
  v.push_back({1, ih - 1, iw - 2, 1, x0 + 1, y0 + h - 1, w - 2, 1});
  if (drawCentre) v.push_back({1, 1, iw - 3, ih - 3, x0 + 1, y0 + 1, w - 2, h - 2});
  return v;
}

RECT FitImageRect(const RECT& r, int iw, int ih, bool force) {
  RECT out{};
  if (!force && iw < Width(r) && ih < Height(r)) {
    // No + 1 here, unlike CenterRect: an odd gap of 5 gives an offset of 2, not 3.
    const LONG top = r.top + (Height(r) - ih) / 2;
    const LONG left = r.left + (Width(r) - iw) / 2;
    return RECT{left, top, left + iw, top + ih};
  }
  FitRect(r.left, r.top, r.right, r.bottom, iw, ih, &out);
  return out;
}

RECT ButtonImageBox(const RECT& r, int iw, int ih, int fitMode) {
  if (fitMode != 1) return r;
  // One side too small is enough to shrink the image, so the scale stays below 1. An 80 x 80 image
  // in a 100 x 40 control is halved to 40 x 40 and starts at x = 30.
  if (Width(r) < iw || Height(r) < ih) {
    RECT out{};
    FitRect(r.left, r.top, r.right, r.bottom, iw, ih, &out);
    return out;
  }
  return CenterRect(r, iw, ih);
}

RECT PictureBox(const RECT& r, int iw, int ih, int fitMode) {
  if (fitMode != 1) return r;
  if (Width(r) < iw || Height(r) < ih) {
    RECT out{};
    FitRect(r.left, r.top, r.right, r.bottom, iw, ih, &out);
    return out;
  }
  return RECT{r.left, r.top, r.left + iw, r.top + ih};
}

RECT RadioImageBox(const RECT& r, int iw, int ih) {
  // The top is measured from 0, not from r.top: r is a client rectangle.
  const LONG top = (Height(r) - ih) / 2;
  return RECT{r.left, top, r.left + iw, top + ih};
}

RECT RadioTextBox(const RECT& r, const RECT& imageBox) {
  // The text starts 4 pixels after the image; with an image of zero width it still starts 4 pixels
  // in.
  return RECT{imageBox.right + 4, r.top, r.right, r.bottom};
}

UINT CaptionFormat(int alignment) {
  // Each value contains DT_SINGLELINE (0x20), which vertical placement needs. 0x25 adds DT_VCENTER
  // and DT_CENTER, 0x22 DT_RIGHT, 0x21 DT_CENTER, and 0x29 DT_BOTTOM and DT_CENTER.
  switch (alignment) {
    case 0: return 0x20;
    case 1: return 0x25;
    case 2: return 0x22;
    case 3: return 0x21;
    case 4: return 0x29;
    default: return 0x25;
  }
}

}  // namespace controls
