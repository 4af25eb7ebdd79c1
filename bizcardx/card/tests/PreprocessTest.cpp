// The preprocessing driver on rendered cards, and the line images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "pipeline/Preprocess.h"
#include "seam/EngineState.h"
#include "testsupport/CardRenderer.h"

namespace {

// Holds the return code and scalar outputs only; the line images are freed inside Prepare, so a
// test can copy or drop this freely.
struct Prepared {
  int32_t rc;
  uint16_t lines, width, height;
  int32_t angle;
  float scale;
  CardBox box;
};

// Runs the driver on one grey image with the outputs zeroed first, so the fields have known values
// even when the call fails early.
Prepared Prepare(const cv::Mat& grey) {
  Prepared p{};
  LineImage* lines = nullptr;
  p.rc = Card_PrepareCard(grey.data, static_cast<int16_t>(grey.cols), static_cast<int16_t>(grey.rows),
                          &lines, &p.lines, &p.angle, &p.width, &p.height, &p.scale, &p.box);
  // The count must be the one the driver wrote, since it tells the free call how many images the
  // array holds.
  Card_FreeLineImages(&lines, p.lines);
  return p;
}

TEST(PrepareCard, SizeCheck) {
  // cv::Mat takes rows before columns, so this is 51 wide and 50 high; the height alone is enough
  // to have it refused.
  cv::Mat a(50, 51, CV_8UC1, cv::Scalar(200));
  EXPECT_EQ(Prepare(a).rc, kCardBadArgument);
  cv::Mat b(51, 51, CV_8UC1, cv::Scalar(200));
  const Prepared p = Prepare(b);
  EXPECT_NE(p.rc, kCardBadArgument);  // passes the size check, then finds no lines
  EXPECT_EQ(p.rc, kCardUnsupported);
}

TEST(PrepareCard, RenderedCards) {
  struct Case {
    const char* what;
    cardtest::CardScene scene;
    int32_t angle;
    int width, height;
    float scale;
  };
  cardtest::CardScene big;
  big.imageWidth = 4000;
  big.imageHeight = 3000;
  cardtest::CardScene skewed;
  skewed.skewDegrees = 1.0;
  cardtest::CardScene ruled;
  ruled.rules = true;
  ruled.invertLast = true;
  // The sizes follow from the scale and skew. At 0.4564, 4000 x 3000 gives 1825.6 x 1369.2, cut to
  // 1825 x 1369. A turn of 1 degree widens the frame to about 1600 cos 1 + 1200 sin 1 = 1620.7.
  const Case cases[] = {
      {"square 1600 x 1200 at full scale", {}, 0, 1600, 1200, 1.0f},
      {"4000 x 3000 reduced", big, 0, 1825, 1369, 0.4564f},
      {"skewed by 1 degree", skewed, 1144, 1620, 1228, 1.0f},
      {"ruled, one inverted line", ruled, 0, 1600, 1200, 1.0f},
  };
  for (const Case& c : cases) {
    const Prepared p = Prepare(cardtest::RenderCard(c.scene));
    EXPECT_EQ(p.rc, 0) << c.what;
    EXPECT_EQ(p.angle, c.angle) << c.what;
    EXPECT_EQ(p.width, c.width) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
    EXPECT_NEAR(p.scale, c.scale, 1e-3) << c.what;
    EXPECT_GE(p.lines, 2) << c.what;
  }
}

TEST(PrepareCard, TurnedCardIsSearchedDownItsText) {
  // Text running down: the skew search turns the map, and the index found
  // there applies to the image as it is.
  cardtest::CardScene scene;
  scene.imageWidth = 1200;
  scene.imageHeight = 1600;
  scene.quarterTurns = 1;
  scene.skewDegrees = 1.0;
  const Prepared p = Prepare(cardtest::RenderCard(scene));
  // The same angle as in the upright case, with the frame's width and height exchanged.
  EXPECT_EQ(p.angle, 1144);
  EXPECT_EQ(p.width, 1228);
  EXPECT_EQ(p.height, 1620);
}

TEST(PrepareCard, OneLineIsTooFewForACard) {
  cardtest::CardScene scene;
  scene.lines = {"Example Trading Ltd"};
  EXPECT_EQ(Prepare(cardtest::RenderCard(scene)).rc, kCardUnsupported);
}

TEST(CutLineImages, VerticalLinesAreTurned) {
  const int w = 200, h = 200, stride = BilevelStride(w);
  std::vector<uint8_t> rec(stride * h, 0);
  SetBit(rec.data(), stride, 50, 40);   // top-left of the line box
  // Together the two corner bits pin down both the direction of the turn and the extent of the
  // cut.
  SetBit(rec.data(), stride, 69, 139);  // bottom-right
  SetBit(rec.data(), stride, 10, 10);   // outside the piece: not copied
  LayoutRegion* line = Layout_NewRegion();
  line->SetBox({50, 40, 69, 139});  // 20 wide, 100 high
  line->direction = 1;
  Layout_AppendPiece(line, Layout_NewPiece({50, 40, 69, 139}));
  LineImage* out = nullptr;
  int count = 0;
  ASSERT_EQ(Card_CutLineImages(line, 1, rec.data(), w, h, 1, &out, &count), 0);
  ASSERT_EQ(count, 1);
  // 100 columns, 20 rows: page (x, y) at column y - top, row right - x.
  const int bstride = BilevelStride(100);
  // Page (50, 40) lands at column 40 - 40 = 0, row 69 - 50 = 19; page (69, 139) lands at column
  // 99, row 0.
  EXPECT_TRUE(BitAt(out[0].bits, bstride, 0, 19));
  EXPECT_TRUE(BitAt(out[0].bits, bstride, 99, 0));
  // Counting all the ink shows that the bit at (10, 10) was left out, which the two corner checks
  // alone would miss.
  int ink = 0;
  for (int i = 0; i < bstride * 20; ++i) ink += PopCount8(out[0].bits[i]);
  EXPECT_EQ(ink, 2);
  // A negative count is refused before anything is released, so the array is still owned here and
  // needs the proper call below.
  EXPECT_EQ(Card_FreeLineImages(&out, -1), kCardBadArgument);
  EXPECT_NE(out, nullptr);
  EXPECT_EQ(Card_FreeLineImages(&out, count), 0);
  EXPECT_EQ(out, nullptr);
  // With the pointer already null, a positive count is accepted and nothing is done.
  EXPECT_EQ(Card_FreeLineImages(&out, 3), 0);

  EXPECT_EQ(Card_CutLineImages(line, 1, rec.data(), w, h, 0, &out, &count), kCardUnsupported);
  LayoutRegion* second = Layout_NewRegion();
  second->SetBox({0, 0, 5, 5});
  // The list now has two regions while the count passed below is still 1. Linking them also lets
  // the one list call at the end free both.
  line->next = second;
  second->prev = line;
  EXPECT_EQ(Card_CutLineImages(line, 1, rec.data(), w, h, 1, &out, &count), kCardBadArgument);
  Card_FreeLineImages(&out, count);
  Layout_FreeRegionList(&line);
}

TEST(PrepareBlock, DirectionAndSize) {
  cv::Mat img(300, 400, CV_8UC1, cv::Scalar(220));
  LineImage* lines = nullptr;
  LayoutRegion* region = nullptr;
  CardRunScope run;
  // This box is 31 wide and 191 high, so its text is taken to run down; the second box swaps the
  // sides and gives direction 0.
  ASSERT_EQ(Card_PrepareBlock(run, img.data, 400, 300, {10, 10, 40, 200}, &lines, &region), 0);
  EXPECT_EQ(region->direction, 1);
  EXPECT_EQ(lines[0].direction, 1);
  // Both outputs are released before the pointers are used again, or the second call would
  // overwrite the only references to them.
  Card_FreeLineImages(&lines, 1);
  Layout_FreeRegionList(&region);
  ASSERT_EQ(Card_PrepareBlock(run, img.data, 400, 300, {10, 10, 200, 40}, &lines, &region), 0);
  EXPECT_EQ(region->direction, 0);
  Card_FreeLineImages(&lines, 1);
  Layout_FreeRegionList(&region);
  cv::Mat tall(2049, 10, CV_8UC1, cv::Scalar(220));
  EXPECT_EQ(Card_PrepareBlock(run, tall.data, 10, 2049, {0, 0, 9, 9}, &lines, &region), kCardBadArgument);
}

}  // namespace
