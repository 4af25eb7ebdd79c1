// Field images: bands, binarisation tiles, cleaning, the single-line
// cleaning, the text box and the deskewed crop.
#include <gtest/gtest.h>

#include <algorithm>

#include "field_images.h"

using namespace idscanx;

namespace {

GreyImage Paper(int w, int h, uint8_t v = 220) { return GreyImage(w, h, v); }

void FillRect(GreyImage& g, int l, int t, int r, int b, uint8_t v) {
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) g.At(x, y) = v;
}

void InkRect(InkImage& g, int l, int t, int r, int b) {
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) g.At(x, y) = 1;
}

long InkCount(const InkImage& g) { return std::count(g.ink.begin(), g.ink.end(), 1); }

// Strokes of a text line: `n` glyph-like blocks of bars, edges softened as
// a camera shows them.
void DrawLine(GreyImage& g, int x0, int top, int n, int size, uint8_t ink = 30) {
  for (int i = 0; i < n; ++i) {
    const int x = x0 + i * (size + size / 3);
    FillRect(g, x, top, x + size / 6, top + size - 1, ink);
    FillRect(g, x, top + size / 2, x + size - 1, top + size / 2 + size / 8, ink);
    FillRect(g, x + size - size / 6, top, x + size - 1, top + size - 1, ink);
  }
  g = SmoothGrey(SmoothGrey(g));
}

}  // namespace

TEST(Binarise, GlobalThreshold) {
  GreyImage bw = Paper(64, 64, 255);
  FillRect(bw, 0, 0, 31, 63, 0);
  EXPECT_EQ(GlobalThreshold(bw), 128);
  GreyImage two = Paper(64, 64, 200);
  FillRect(two, 0, 0, 31, 63, 40);
  const int t = GlobalThreshold(two);
  EXPECT_GE(t, 40);
  EXPECT_LT(t, 200);
}

TEST(Binarise, TileDecisions) {
  struct Case {
    const char* what;
    uint8_t ground;
    bool text;
    bool wantInk;
  } cases[] = {
      {"blank light tile: no ink", 220, false, false},
      {"text on paper: strokes are ink", 220, true, true},
      {"uniformly dark tile beside ink-free neighbours: no ink", 40, false, false},
  };
  for (const Case& c : cases) {
    GreyImage g = Paper(128, 64, c.ground);
    if (c.text) DrawLine(g, 10, 10, 4, 40);
    const InkImage ink = ThresholdTiles(g, false);
    EXPECT_EQ(InkCount(ink) > 0, c.wantInk) << c.what;
  }
  // Dark tiles beside a text tile settle to all ink, the next one through
  // its all-ink neighbour.
  GreyImage dark = Paper(192, 64, 220);
  FillRect(dark, 64, 0, 191, 63, 30);
  DrawLine(dark, 4, 8, 1, 48);
  const InkImage ink = ThresholdTiles(dark, false);
  EXPECT_EQ(ink.At(100, 30), 1);
  EXPECT_EQ(ink.At(170, 30), 1);
}

TEST(Binarise, MethodAUsesTheMeanWithTheLowestThreshold) {
  GreyImage g = Paper(128, 64, 230);
  DrawLine(g, 4, 8, 1, 48, 20);    // a dark text tile
  DrawLine(g, 68, 8, 1, 48, 150);  // a pale one
  const InkImage b = ThresholdTiles(g, false), a = ThresholdTiles(g, true);
  // Method A lowers the pale tile's threshold towards the dark one: less ink there.
  long inkA = 0, inkB = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 64; x < 128; ++x) inkA += a.At(x, y), inkB += b.At(x, y);
  EXPECT_LT(inkA, inkB);
}

TEST(Binarise, EmptyCropAndRefinementOnlyForVariantTwo) {
  FieldCrop empty;
  InkImage out;
  EXPECT_EQ(BinariseField(empty, 2, true, out), -1001);
  GreyImage g = Paper(300, 120, 210);
  DrawLine(g, 40, 40, 5, 40, 60);
  FieldCrop crop{g, {20, 20, 279, 99}};
  InkImage one, two, near;
  ASSERT_EQ(BinariseField(crop, 1, true, one), 0);
  ASSERT_EQ(BinariseField(crop, 2, true, two), 0);
  FieldCrop edge{g, {10, 10, 289, 109}};  // less than 16 pixels inside: no refinement
  ASSERT_EQ(BinariseField(edge, 2, true, near), 0);
  InkImage plain;
  ASSERT_EQ(BinariseField(crop, 2, false, plain), 0);
  EXPECT_EQ(near.ink, plain.ink);
  EXPECT_GT(InkCount(two), 0);
  EXPECT_LE(InkCount(two), InkCount(plain));  // the merge only keeps ink near the first pass's
}

TEST(Clean, SpecksHugeAndEdgeBlocks) {
  InkImage g(400, 300);
  InkRect(g, 100, 100, 102, 102);  // 9 pixels: a speck
  InkRect(g, 150, 120, 170, 160);  // a stroke kept
  InkRect(g, 200, 120, 206, 160);
  InkRect(g, 0, 0, 60, 60);        // a dense block at the top-left edge
  CleanField(g);
  EXPECT_EQ(g.At(101, 101), 0);
  EXPECT_EQ(g.At(160, 140), 1);
  EXPECT_EQ(g.At(30, 30), 0);
  InkImage none(50, 50);
  CleanField(none);  // no component: nothing to do
  EXPECT_EQ(InkCount(none), 0);
}

TEST(Clean, SingleLineKeepsTheTallestApartRun) {
  struct Case {
    const char* what;
    int otherTop, otherBottom;
    bool otherKept;
  } cases[] = {
      {"a label line well above is cleared", 5, 18, false},
      {"a run too close above keeps everything", 30, 38, true},
  };
  for (const Case& c : cases) {
    InkImage g(200, 120);
    for (int x = 10; x < 190; x += 12) InkRect(g, x, 50, x + 6, 90);
    for (int x = 10; x < 190; x += 12) InkRect(g, x, c.otherTop, x + 6, c.otherBottom);
    CleanSingleLine(g);
    EXPECT_EQ(g.At(12, 70), 1) << c.what;
    EXPECT_EQ(g.At(12, (c.otherTop + c.otherBottom) / 2) == 1, c.otherKept) << c.what;
  }
  InkImage blank(20, 20);
  CleanSingleLine(blank);  // no inked row
  EXPECT_EQ(InkCount(blank), 0);
}

TEST(TextBox, LineWithinMarginsAndFarWord) {
  InkImage g(800, 200);
  for (int x = 100; x < 500; x += 30) InkRect(g, x, 60, x + 20, 110);
  InkRect(g, 740, 60, 760, 110);  // far beyond a gap of three heights
  const CardRect b = TextBoxOfBilevel(g);
  EXPECT_EQ(b.top, 60);
  EXPECT_EQ(b.bottom, 110);
  EXPECT_EQ(b.left, 100);
  EXPECT_LT(b.right, 740);
  const CardRect empty = TextBoxOfBilevel(InkImage(30, 30));
  EXPECT_EQ(empty.right, 29);
}

TEST(Bands, AlwaysTheCountAskedLowestFound) {
  const GreyImage blank = Paper(300, 200);
  EXPECT_EQ(FindTextBands(blank, 3).size(), 3u);
  EXPECT_EQ(FindTextBands(blank, 4).size(), 4u);
  EXPECT_EQ(FindTextBands(blank, 4)[0].top, 0);
  GreyImage g = Paper(600, 400);
  DrawLine(g, 20, 300, 10, 40);
  const CardRect first = FindTextBands(g, 3)[0];
  EXPECT_LE(first.top, 300);
  EXPECT_GE(first.bottom, 339);
  EXPECT_EQ(MeasureLineSkew(blank, {0, 0, 299, 199}), 0);  // no ink: all angles tie
}

TEST(Crop, DeskewedSizeAndFieldInside) {
  GreyImage g = Paper(400, 300);
  const FieldCrop c0 = CropFieldDeskewed(g, {100, 100, 199, 149}, 0);
  EXPECT_EQ(c0.grey.width, 100 + 34 + 1);
  EXPECT_EQ(c0.grey.height, 50 + 34 + 1);
  EXPECT_EQ(c0.field.left, 17);
  EXPECT_EQ(c0.field.top, 17);
  const FieldCrop edge = CropFieldDeskewed(g, {0, 0, 99, 49}, 5);
  EXPECT_GT(edge.grey.width, 100);
  EXPECT_GE(edge.field.left, 0);
  const CardRect back = c0.ToSource(c0.field);
  EXPECT_NEAR(back.left, 100, 1);
  EXPECT_NEAR(back.bottom, 149, 1);
}
