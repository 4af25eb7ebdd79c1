// Rectangle arithmetic of the skinned controls: centring and aspect fitting,
// the nine-grid and one-pixel frame pieces of a skin image, and where the
// buttons, pictures and radio images go inside a control.
#pragma once

#include <vector>

#include "win/types.h"

namespace controls {

constexpr RECT MakeRect(LONG left, LONG top, LONG right, LONG bottom) {
  return RECT{left, top, right, bottom};
}
constexpr LONG Width(const RECT& r) { return r.right - r.left; }
constexpr LONG Height(const RECT& r) { return r.bottom - r.top; }
constexpr bool PtInRect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
constexpr bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
constexpr bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A w x h box centred in r (integer halving, toward zero); a box larger than
// r gets a negative offset.
RECT CenterRect(const RECT& r, int w, int h);

// The largest w x h box of the same aspect inside (left, top, right, bottom),
// centred; scales up as well as down. Returns the scale. A box of zero width
// or height gives scale 0 and an empty rectangle at the centre.
double FitRect(int left, int top, int right, int bottom, int w, int h, RECT* out);

// One piece of a skin image copied into a destination: source and
// destination as x, y, width, height.
struct Blit {
  int sx, sy, sw, sh;
  int dx, dy, dw, dh;
};
bool operator==(const Blit& a, const Blit& b);

// Nine-grid pieces of an iw x ih image over a w x h area placed at (0, 0),
// in drawing order. The bottom margin serves as width and height of both
// bottom corners and as the inset of the bottom edge; the top edge and the
// centre take their source one pixel narrower (the centre one shorter).
std::vector<Blit> NineGridPieces(int iw, int ih, int w, int h, int left, int top, int right,
                                 int bottom, bool drawCentre);

// One-pixel frame pieces of an iw x ih image at rectangle r, in drawing
// order; the frame ends two columns short of r's right edge.
std::vector<Blit> FramePieces(int iw, int ih, const RECT& r, bool drawCentre);

// Destination of an iw x ih image drawn whole into r: fitted when `force`;
// else a smaller image (both sides strictly smaller) at its natural size,
// centred, and a larger one fitted.
RECT FitImageRect(const RECT& r, int iw, int ih, bool force);

// Box of an FButton image: the whole control with fit mode 0; with fit mode
// 1 the image fitted when the control is narrower or lower than it, else at
// its natural size centred.
RECT ButtonImageBox(const RECT& r, int iw, int ih, int fitMode);

// Box of an FPictureCtrl picture: as ButtonImageBox, but a picture that fits
// stays at r's top-left corner.
RECT PictureBox(const RECT& r, int iw, int ih, int fitMode);

// Image box of a radio button or check box: at r's left, vertically centred,
// the size of the normal image.
RECT RadioImageBox(const RECT& r, int iw, int ih);

// Text box of a radio button or check box, right of the image.
RECT RadioTextBox(const RECT& r, const RECT& imageBox);

// DrawText flags of a caption alignment 0..4; any other value centres.
UINT CaptionFormat(int alignment);

}  // namespace controls
