// Layout arithmetic of the main window against rectangles worked out by hand
// for a 1600 x 900 client area.
#include "app/MainLayout.h"

#include <gtest/gtest.h>

#include <ostream>

#include "app/Geometry.h"
#include "app/MainBackground.h"
#include "app/TreeSwitch.h"

// Found by argument lookup for the global RECT.
static std::ostream& operator<<(std::ostream& o, const RECT& r) {
  // Prints the four edges, not a position and size, in the same order as the expected rectangles
  // are written, so a failure message can be compared with its row field by field.
  return o << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// Uses EXPECT, so one wrong rectangle is recorded and the rest are still checked. Failures report
// the line in this helper, so the what text has to tell which rectangle was meant.
void ExpectRect(const char* what, const RECT& got, const RECT& want) {
  EXPECT_TRUE(geom::Equal(got, want)) << what << ": got " << got << ", want " << want;
}

constexpr SIZE kClient{1600, 900};

// The sizes differ between groups of buttons, so an image taken from the wrong group changes an
// expected rectangle.
mainlayout::ToolbarImages SampleImages() {
  mainlayout::ToolbarImages i;
  i.fit = i.actualSize = i.rotate = i.previous = i.next = i.print = i.ocr = SIZE{32, 32};
  i.correction = i.processing = SIZE{40, 40};
  i.startScan = SIZE{70, 70};
  i.treeSwitch = SIZE{10, 60};
  return i;
}

TEST(MainLayout, ToolbarChainFromTheOperatorPanel) {
  // Centred across: (1600 - 900) / 2 = 350. The bottom lies 3 pixels below the client area, so the
  // top is 900 + 3 - 80 = 823.
  const RECT panel = mainlayout::OperatorPanelRect(kClient, SIZE{900, 80});
  ExpectRect("operator panel", panel, {350, 823, 1250, 903});

  // The chain hangs on the panel's top left corner: fit starts at 350 + 8 and 823 + 23. Each next
  // button starts from the right edge before it, 5 pixels on within a pair and 15 between pairs,
  // so 390 gives 395 and 427 gives 442. The correction label starts 20 after ocr, and its image is
  // centred over it: 699 + (130 - 40) / 2 = 744. Capture is placed from the client area instead,
  // with its right edge at 1600 - 100.
  const mainlayout::Toolbar t = mainlayout::LayoutToolbar(kClient, panel, SampleImages());
  const struct {
    const char* name;
    RECT got, want;
  } rows[] = {
      {"fit", t.fit, {358, 846, 390, 878}},
      {"actual size", t.actualSize, {395, 846, 427, 878}},
      {"rotate right", t.rotateRight, {442, 846, 474, 878}},
      {"rotate left", t.rotateLeft, {479, 846, 511, 878}},
      {"previous", t.previous, {526, 846, 558, 878}},
      {"next", t.next, {563, 846, 595, 878}},
      {"print", t.print, {610, 846, 642, 878}},
      {"ocr", t.ocr, {647, 846, 679, 878}},
      {"correction", t.correction, {744, 846, 784, 886}},
      {"correction label", t.correctionLabel, {699, 886, 829, 906}},
      {"processing", t.processing, {889, 846, 929, 886}},
      {"processing label", t.processingLabel, {829, 886, 999, 906}},
      {"capture", t.capture, {1430, 810, 1500, 880}},
      {"capture label", t.captureLabel, {1385, 880, 1545, 900}},
      {"tree switch", t.treeSwitch, {3, 824, 13, 884}},
  };
  for (const auto& r : rows) ExpectRect(r.name, r.got, r.want);

  // These run leftwards from the processing button: curve ends 20 before it, at 889 - 20 = 869,
  // and the others follow with gaps of 6. They take their width from the image but their height,
  // 40, from the processing button.
  const mainlayout::SideButtons s = mainlayout::LayoutSideButtons(t.processing, SIZE{30, 30});
  ExpectRect("curve", s.curve, {839, 846, 869, 886});
  ExpectRect("pen", s.pen, {803, 846, 833, 886});
  ExpectRect("free rotation", s.rotate, {767, 846, 797, 886});
  ExpectRect("crop", s.crop, {731, 846, 761, 886});
}

TEST(MainLayout, HalvingsTruncateTowardZero) {
  mainlayout::ToolbarImages i = SampleImages();
  // The capture button is centred in a band 90 high that starts at 800. Side 95 tells truncation
  // from rounding down: -5 / 2 gives -2 and top 798, where rounding down would give 797.
  const struct {
    LONG side, top;
  } rows[] = {{71, 809}, {95, 798}, {90, 800}};  // (90 - 71) / 2 = 9, (90 - 95) / 2 = -2
  for (const auto& r : rows) {
    i.startScan = SIZE{r.side, r.side};
    // An empty operator panel will do here, because the capture button depends on the client area
    // and its own image.
    const RECT c = mainlayout::LayoutToolbar(kClient, RECT{}, i).capture;
    EXPECT_EQ(c.top, r.top) << "side " << r.side;
    EXPECT_EQ(c.right, 1500);
    EXPECT_EQ(geom::Width(c), r.side);
  }
  // An operator-panel picture wider than the window overhangs both sides.
  ExpectRect("wide panel", mainlayout::OperatorPanelRect(SIZE{800, 600}, SIZE{1001, 81}),
             {-100, 522, 901, 603});
}

TEST(MainLayout, MissingImagesCollapseButtonsAndMoveNeighboursLeft) {
  mainlayout::ToolbarImages i = SampleImages();
  // A zero size stands for an image that could not be loaded.
  i.actualSize = SIZE{};
  const mainlayout::Toolbar t = mainlayout::LayoutToolbar(kClient, RECT{350, 823, 1250, 903}, i);
  ExpectRect("actual size", t.actualSize, {395, 846, 395, 846});
  // The gaps stay although the button has no width: 395 + 0 + 15 = 410, which is 32 less than the
  // usual 442.
  ExpectRect("rotate right", t.rotateRight, {410, 846, 442, 878});
}

TEST(MainLayout, TitleButtonsAndColourLabels) {
  // Placed from the right edge leftwards without gaps, each one image width further in.
  const mainlayout::TitleButtons b = mainlayout::LayoutTitleButtons(kClient, SIZE{30, 22});
  ExpectRect("close", b.close, {1570, 0, 1600, 22});
  ExpectRect("minimise", b.minimise, {1540, 0, 1570, 22});
  ExpectRect("menu", b.menu, {1510, 0, 1540, 22});

  const mainlayout::ColorModeLabels c = mainlayout::LayoutColorModeLabels(kClient, SIZE{70, 25});
  // Neighbours start 80 apart, the image width of 70 plus a gap of 10.
  const LONG lefts[5] = {615, 695, 775, 855, 935};
  for (int k = 0; k < 5; ++k) ExpectRect("colour label", c.labels[k], {lefts[k], 813, lefts[k] + 70, 838});
}

TEST(MainLayout, PanelRectangles) {
  const RECT tree = mainlayout::TreePanelRect(kClient, 270, false);
  const RECT list = mainlayout::PageListPanelRect(kClient);
  ExpectRect("tree", tree, {1, 45, 271, 809});
  // The collapsed tree keeps a strip 2 pixels wide, whatever width is passed in.
  ExpectRect("tree collapsed", mainlayout::TreePanelRect(kClient, 270, true), {1, 45, 3, 809});
  ExpectRect("page list", list, {1310, 45, 1599, 809});
  // One pixel stays free on either side, between 271 and 272 and between 1309 and 1310.
  ExpectRect("centre", mainlayout::CenterRect(tree, list, {}), {272, 45, 1309, 809});
  // Docked widths come off the right side: 1309 - 300 - 200 = 809. Three panels of 400 put the
  // right edge at 109, left of 272, and the result is not clamped.
  ExpectRect("centre, two docked", mainlayout::CenterRect(tree, list, {300, 200}), {272, 45, 809, 809});
  // Three wide docked panels leave a centre narrower than zero.
  EXPECT_LT(geom::Width(mainlayout::CenterRect(tree, list, {400, 400, 400})), 0);
  ExpectRect("wide centre", mainlayout::WideCenterRect(tree, list), {1, 45, 1599, 809});

  const RECT centre{272, 45, 1309, 809};
  // The settings column takes 245 pixels on the left. The slider height of 40 is cut from the
  // bottom of what remains, so the camera ends at 809 - 40 = 769.
  const mainlayout::CameraView v = mainlayout::LayoutCameraView(centre, 40);
  ExpectRect("camera settings", v.settings, {272, 45, 517, 809});
  ExpectRect("camera", v.camera, {517, 45, 1309, 769});
  ExpectRect("zoom slider", v.slider, {517, 769, 1309, 809});
  // Centred on the slider, not on the window: (517 + 1309) / 2 - 150 = 763, and 20 pixels below
  // it.
  ExpectRect("capture tool bar", mainlayout::CaptureToolbarRect(v.slider, SIZE{300, 50}),
             {763, 829, 1063, 879});
  ExpectRect("automatic scan", mainlayout::AutoScanPanelRect(v.camera, SIZE{400, 60}),
             {713, 784, 1113, 844});

  // Ends 3 pixels above the capture button and flush with the right edge of the client area: 1600
  // - 308 = 1292.
  ExpectRect("start tip", mainlayout::StartTipRect(kClient, RECT{1430, 810, 1500, 880}, SIZE{308, 114}),
             {1292, 693, 1600, 807});
  const RECT title{39, 0, 439, 45};
  // Centred in the window, 550 is clear of the title's right edge at 439. A width of 1400 would
  // centre at 100, over the title, so that panel starts at 439 + 150 = 589 and runs past the
  // window.
  ExpectRect("batch, centred", mainlayout::BatchPanelRect(kClient, title, SIZE{500, 30}), {550, 7, 1050, 37});
  ExpectRect("batch, after the title", mainlayout::BatchPanelRect(kClient, title, SIZE{1400, 30}),
             {589, 7, 1989, 37});
}

TEST(MainLayout, PlacementAndGrip) {
  // The window is 1100 x 700, centred in the work area. The area's own origin counts: 27 + (1053 -
  // 700) / 2 = 203.
  ExpectRect("exact work area", mainlayout::RestoreRect(RECT{0, 0, 1100, 700}), {0, 0, 1100, 700});
  ExpectRect("work area below a panel", mainlayout::RestoreRect(RECT{0, 27, 1920, 1080}),
             {410, 203, 1510, 903});

  // The grip is the last 10 pixels in both directions at once; 1589 or 889 alone is enough to miss
  // it.
  const struct {
    POINT cursor;
    int hit;
  } rows[] = {{{1590, 890}, 17}, {{1599, 899}, 17}, {{1589, 899}, 0}, {{1599, 889}, 0}, {{10, 10}, 0}};
  for (const auto& r : rows)
    EXPECT_EQ(mainlayout::GripHit(kClient, r.cursor), r.hit) << r.cursor.x << "," << r.cursor.y;
}

TEST(MainBackground, NinePiecesInDrawingOrder) {
  // The destination pieces end one pixel short of the given size, at 1600 x 900.
  const auto pieces = mainlayout::MainBackgroundPieces(SIZE{300, 200}, SIZE{1601, 901});
  // Each row holds source, then destination. Corners keep their size, edges stretch one way and
  // the centre both ways. The order is part of the result, since the top edge is drawn over the
  // corner before it.
  const RECT want[9][2] = {
      {{0, 0, 1, 45}, {0, 0, 1, 45}},                  // top-left
      {{210, 0, 300, 45}, {1510, 0, 1600, 45}},        // top-right
      {{210, 110, 300, 200}, {1510, 810, 1600, 900}},  // bottom-right
      {{0, 110, 90, 200}, {0, 810, 90, 900}},          // bottom-left
      {{0, 45, 1, 110}, {0, 45, 1, 810}},              // left edge
      {{1, 0, 299, 45}, {1, 0, 1599, 45}},             // top edge, over the top-right corner
      {{299, 45, 300, 110}, {1599, 45, 1600, 810}},    // right edge
      {{90, 110, 210, 200}, {90, 810, 1510, 900}},     // bottom edge
      {{1, 45, 299, 110}, {1, 45, 1599, 810}},         // centre
  };
  for (int k = 0; k < 9; ++k) {
    ExpectRect("source", pieces[k].source, want[k][0]);
    ExpectRect("destination", pieces[k].destination, want[k][1]);
  }
}

TEST(TreeSwitch, CameraViewKeepsTheOperatorsChoice) {
  using mainlayout::TreeState;
  // Expanded: collapsed for the camera, expanded again afterwards.
  TreeState s;
  // Only the panel and the switch change. The collapsed flag keeps the operator's choice, and the
  // restore step reads the panel's width back from it.
  s = mainlayout::CollapseTreeForCamera(s);
  EXPECT_TRUE(s.panelNarrow);
  EXPECT_FALSE(s.collapsed);
  EXPECT_FALSE(s.switchVisible);
  s = mainlayout::RestoreTreeAfterCamera(s);
  EXPECT_FALSE(s.panelNarrow);
  EXPECT_FALSE(s.collapsed);
  EXPECT_TRUE(s.switchVisible);

  // Collapsed by the operator: stays collapsed through both.
  s = mainlayout::ToggleTree(TreeState{});
  EXPECT_TRUE(s.collapsed && s.panelNarrow);
  s = mainlayout::RestoreTreeAfterCamera(mainlayout::CollapseTreeForCamera(s));
  EXPECT_TRUE(s.collapsed && s.panelNarrow && s.switchVisible);
  s = mainlayout::ToggleTree(s);
  EXPECT_FALSE(s.collapsed || s.panelNarrow);
}

}  // namespace
