/*
 * Computes the main window's rectangles by plain arithmetic, keeping no state between calls.
 * Results feed later calls: the operator panel starts the tool bar, its processing button anchors
 * the side buttons, and the tree and page list bound the centre, which is then split into the
 * camera view. The side panels start 45 pixels down and end 91 above the bottom, which leaves
 * bands for the title and the tool bar.
 */
#include "app/MainLayout.h"

#include "app/Geometry.h"

namespace mainlayout {

using geom::FromSize;
using geom::Height;
using geom::Width;

namespace {

// The next tool-bar button: `gap` pixels right of the previous one, on its
// top, with the image's size.
RECT RightOf(const RECT& previous, SIZE image, LONG gap = 5) {
  return FromSize(previous.right + gap, previous.top, image);
}

// A label under a button, reaching `before` and `after` pixels beyond it.
RECT LabelUnder(const RECT& button, LONG before, LONG after) {
  return RECT{button.left - before, button.bottom, button.right + after, button.bottom + 20};
}

}  // namespace

RECT RestoreRect(const RECT& workArea) {
  const LONG left = (Width(workArea) - kRestoreWidth) / 2;
  const LONG top = (Height(workArea) - kRestoreHeight) / 2;
  return FromSize(workArea.left + left, workArea.top + top, kRestoreWidth, kRestoreHeight);
}

int GripHit(SIZE client, POINT cursor) {
  // There is no outer limit: on a 1100 x 700 client, every point from (1090, 690) onwards counts,
  // even beyond the window.
  return cursor.x >= client.cx - 10 && cursor.y >= client.cy - 10 ? kGripHit : 0;
}

RECT OperatorPanelRect(SIZE client, SIZE image) {
  // Centred across; a picture wider than the window overhangs on both sides.
  const LONG left = (client.cx - image.cx) / 2;
  // For a client 700 high and a picture 60 high: 700 - 105 / 2 - 15 = 633, as the halving drops
  // the remainder.
  const LONG top = client.cy - (image.cy + 45) / 2 - 15;
  return FromSize(left, top, image);
}

TitleButtons LayoutTitleButtons(SIZE client, SIZE closeButton) {
  TitleButtons b;
  b.close = FromSize(client.cx - closeButton.cx, 0, closeButton);
  b.minimise = FromSize(b.close.left - closeButton.cx, 0, closeButton);
  b.menu = FromSize(b.minimise.left - closeButton.cx, 0, closeButton);
  return b;
}

Toolbar LayoutToolbar(SIZE client, const RECT& panel, const ToolbarImages& images) {
  Toolbar t;
  t.fit = FromSize(panel.left + 8, panel.top + 23, images.fit);
  t.actualSize = RightOf(t.fit, images.actualSize);
  t.rotateRight = RightOf(t.actualSize, images.rotate, 15);
  t.rotateLeft = RightOf(t.rotateRight, images.rotate);
  t.previous = RightOf(t.rotateLeft, images.previous, 15);
  t.next = RightOf(t.previous, images.next);
  t.print = RightOf(t.next, images.print, 15);
  t.ocr = RightOf(t.print, images.ocr);
  t.correction = RightOf(t.ocr, images.correction, 65);
  t.correctionLabel = LabelUnder(t.correction, 45, 45);
  // The gap of 105 is the 45 that the correction label reaches to the right plus the 60 that this
  // label reaches to the left, so the two labels meet without overlapping. Change the three
  // numbers together.
  t.processing = RightOf(t.correction, images.processing, 105);
  t.processingLabel = LabelUnder(t.processing, 60, 70);

  const LONG side = images.startScan.cx;
  const LONG right = client.cx - 100;
  // Centres the square in a band of 90 starting 100 above the bottom: a side of 70 runs from 90 to
  // 20 pixels above it.
  const LONG top = client.cy - 100 + (90 - side) / 2;
  t.capture = RECT{right - side, top, right, top + side};
  t.captureLabel = LabelUnder(t.capture, 45, 45);

  t.treeSwitch = FromSize(3, client.cy - (images.treeSwitch.cy + 90) / 2 - 1, images.treeSwitch);
  return t;
}

SideButtons LayoutSideButtons(const RECT& processing, SIZE pen) {
  // Each button is placed by its right edge, from the left edge of the one before, so the order
  // matters. With processing.left 600 and a pen 40 wide, curve spans 540 to 580 and pen 494 to
  // 534.
  auto endingAt = [&](LONG right) {
    return RECT{right - pen.cx, processing.top, right, processing.bottom};
  };
  SideButtons s;
  s.curve = endingAt(processing.left - 20);
  s.pen = endingAt(s.curve.left - 6);
  s.rotate = endingAt(s.pen.left - 6);
  s.crop = endingAt(s.rotate.left - 6);
  return s;
}

ColorModeLabels LayoutColorModeLabels(SIZE client, SIZE label) {
  ColorModeLabels out;
  const LONG x = (client.cx - 5 * label.cx - 20) / 2;
  const LONG y = client.cy - 75 - label.cy / 2;
  for (int i = 0; i < 5; ++i) out.labels[i] = FromSize(x + i * (label.cx + 10), y, label);
  return out;
}

RECT TreePanelRect(SIZE client, int treeWidth, bool collapsed) {
  // Collapsed, a strip two pixels wide remains, so the centre still has a tree edge to start from.
  return RECT{1, 45, collapsed ? 3 : treeWidth + 1, client.cy - 91};
}

RECT PageListPanelRect(SIZE client) { return RECT{client.cx - 290, 45, client.cx - 1, client.cy - 91}; }

RECT CenterRect(const RECT& tree, const RECT& pageList, std::initializer_list<LONG> dockedWidths) {
  RECT c{tree.right + 1, pageList.top, pageList.left - 1, pageList.bottom};
  for (LONG w : dockedWidths) c.right -= w;
  return c;
}

RECT WideCenterRect(const RECT& tree, const RECT& pageList) {
  return RECT{tree.left, tree.top, pageList.right, tree.bottom};
}

CameraView LayoutCameraView(const RECT& center, LONG sliderHeight) {
  CameraView v;
  // The settings keep their full width however narrow the centre is; the camera and slider take
  // what remains.
  const LONG split = center.left + kCameraSettingsWidth;
  v.settings = RECT{center.left, center.top, split, center.bottom};
  v.camera = RECT{split, center.top, center.right, center.bottom - sliderHeight};
  v.slider = RECT{split, v.camera.bottom, center.right, center.bottom};
  return v;
}

RECT CaptureToolbarRect(const RECT& slider, SIZE bar) {
  return FromSize(slider.left + (Width(slider) - bar.cx) / 2, slider.bottom + (90 - bar.cy) / 2, bar);
}

RECT AutoScanPanelRect(const RECT& camera, SIZE panel) {
  return FromSize(camera.left + (Width(camera) - panel.cx) / 2, camera.bottom + (90 - panel.cy) / 2,
                  panel);
}

RECT StartTipRect(SIZE client, const RECT& capture, SIZE tip) {
  const LONG bottom = capture.top - 3;
  return RECT{client.cx - tip.cx, bottom - tip.cy, client.cx, bottom};
}

RECT BatchPanelRect(SIZE client, const RECT& titleLabel, SIZE panel) {
  LONG left = (client.cx - panel.cx) / 2;
  // A long title pushes the panel clear of it: with client 1100 and panel 300, left is 400, but a
  // label ending at 420 moves it to 570. The right edge is not checked.
  if (left < titleLabel.right) left = titleLabel.right + 150;
  return FromSize(left, (45 - panel.cy) / 2, panel);
}

}  // namespace mainlayout
