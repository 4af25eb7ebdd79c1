// Connected components: labelling, underlines, run limits, setting aside,
// merging and the fast build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LatinFixtures.h"
#include "latin/BitRect.h"
#include "latin/Components.h"
#include "latin/PassState.h"

namespace {

// A drawing surface of '.' with '#' for ink. Ink takes inclusive bounds and does not check them,
// so a rectangle must lie within the canvas.
struct Canvas {
  int width, height;
  std::vector<std::string> rows;
  Canvas(int w, int h) : width(w), height(h), rows(h, std::string(w, '.')) {}
  void Ink(int top, int bottom, int left, int right) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) rows[y][x] = '#';
  }
  std::vector<uint8_t> Bits() const { return latintest::Glyph(rows); }
};

// Holds one component set, initialised before and freed after each test. A test that builds into
// it a second time frees and initialises it again first.
class ComponentsTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_ResetLineMetrics(&run.lineMetrics);
    Latin_InitComponentSet(&set);
  }
  void TearDown() override { Latin_FreeComponents(&set); }
  int Build(const Canvas& c, int minimumSize = 1) {
    const auto bits = c.Bits();
    return Latin_BuildComponents(run, &set, bits.data(), c.width, c.height, minimumSize, 0);
  }
  // The set keeps ownership; the pointer is good only while the component stays in the list.
  const LatinComponent* At(int i) const { return set.components[static_cast<size_t>(i)].get(); }
  ComponentSet set;
};

}  // namespace

TEST_F(ComponentsTest, DiagonalTouchIsOneComponent) {
  Canvas c(20, 12);
  c.Ink(0, 5, 0, 5);
  // The squares share no edge: (5, 5) and (6, 6) meet only at a corner. Joined they count 36 + 36
  // = 72 pixels.
  c.Ink(6, 11, 6, 11);
  ASSERT_EQ(Build(c), 1);
  ASSERT_EQ(Latin_Size(set.components), 1);
  EXPECT_EQ(At(0)->pixels, 72);
  EXPECT_EQ(At(0)->box.right, 11);
  EXPECT_EQ(At(0)->box.bottom, 11);
  EXPECT_TRUE(set.bits.empty());
  // Taken out after building, without erasing through the freed bits.
  const std::unique_ptr<LatinComponent> taken = Latin_RemoveComponent(&set, 0);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(Latin_Size(set.components), 0);
}

TEST_F(ComponentsTest, UnderlineUnderStandingLettersKeepsThemApart) {
  // Four letters stand above an underline that one descender reaches.
  Canvas c(64, 22);
  for (int x : {2, 12, 22, 32}) c.Ink(0, 17, x, x + 3);
  c.Ink(0, 21, 42, 45);
  // Rows 18 and 19 stay empty under the first four letters, while the fifth runs down into the
  // line. Left in place, the underline would make that letter 64 columns wide; the widths of at
  // most 4 show that it was taken out.
  c.Ink(20, 21, 0, 63);
  ASSERT_EQ(Build(c), 1);
  ASSERT_EQ(Latin_Size(set.components), 5);
  for (int i = 0; i < 5; ++i) EXPECT_LE(Latin_ComponentWidth(At(i)), 4) << i;
  EXPECT_EQ(At(4)->box.left, 42);
}

TEST_F(ComponentsTest, RunLimitsAndEmptyImages) {
  // A row of 256 runs fails the full build; the fast build takes the runs of
  // that row up to its limit and goes on, so the bar beyond is cut there.
  Canvas c(600, 10);
  // Columns 0, 2, .. 510 make 256 separate runs, so the bar's run on row 5 is the 257th.
  for (int x = 0; x < 512; x += 2) c.rows[5][x] = '#';
  c.Ink(0, 9, 550, 552);
  EXPECT_EQ(Build(c), 0);
  Latin_FreeComponents(&set);
  Latin_InitComponentSet(&set);
  const auto bits = c.Bits();
  uint32_t rows = 0, cols = 0;
  ASSERT_EQ(Latin_BuildComponentsFast(&set, bits.data(), 600, 10, &rows, &cols), 1);
  EXPECT_EQ(Latin_PairLow(rows), 0);
  // Without its run on row 5 the bar falls into rows 0..4 with 15 pixels and rows 6..9 with 12;
  // the upper part is the one reported.
  EXPECT_EQ(Latin_PairHigh(rows), 4);
  EXPECT_EQ(Latin_PairLow(cols), 550);
  EXPECT_EQ(Latin_PairHigh(cols), 552);
  EXPECT_TRUE(set.bits.empty());

  const Canvas empty(30, 10);
  EXPECT_EQ(Build(empty), 0);
  const auto none = empty.Bits();
  EXPECT_EQ(Latin_BuildComponentsFast(&set, none.data(), 30, 10, &rows, &cols), 0);
}

TEST_F(ComponentsTest, SpecksAndMarksAboveLetters) {
  struct Case {
    int minimumSize;
    int components;
  };
  // The one-pixel speck is dropped at a minimum size of 8 and stays a component at 1. The mark
  // above the letter goes to the asides both times, so it is never in the component count.
  for (const Case k : {Case{8, 1}, Case{1, 2}}) {
    SCOPED_TRACE(k.minimumSize);
    Latin_FreeComponents(&set);
    Latin_InitComponentSet(&set);
    Canvas c(40, 30);
    // Overall height 24: the size limit is max(7, minimum size).
    c.Ink(12, 29, 10, 15);  // letter
    c.Ink(6, 8, 11, 14);    // mark above it
    c.rows[20][25] = '#';  // speck
    ASSERT_EQ(Build(c, k.minimumSize), 1);
    EXPECT_EQ(Latin_Size(set.components), k.components);
    ASSERT_EQ(Latin_Size(set.asides), 1);
    EXPECT_EQ(set.asides[0].get()->box.top, 6);
    EXPECT_EQ(At(0)->box.left, 10);
  }
}

TEST_F(ComponentsTest, LargeComponentCountsAllPixels) {
  Canvas c(200, 200);
  c.Ink(0, 199, 0, 199);
  ASSERT_EQ(Build(c), 1);
  ASSERT_EQ(Latin_Size(set.components), 1);
  // 40000 is more than a signed 16-bit count can hold (32767).
  EXPECT_EQ(At(0)->pixels, 40000);
}

TEST_F(ComponentsTest, MergeNeedsRoomForTheJoiningLine) {
  for (int capacity : {2, 300}) {
    SCOPED_TRACE(capacity);
    ComponentSet s;
    Latin_InitComponentSet(&s);
    // Two runs fill a table of 2, so there is no room for the runs of the joining line, and the
    // merge must leave both components as they were.
    s.runCapacity = capacity;
    s.runTable = std::make_unique<LatinRun[]>(static_cast<size_t>(capacity));
    s.runTable[0] = LatinRun{0, 9, 0, nullptr};
    s.runTable[1] = LatinRun{2, 8, 3, nullptr};
    s.runCount = 2;
    for (int i = 0; i < 2; ++i) {
      LatinComponent* c = Latin_NewComponent();
      const LatinRun& r = s.runTable[i];
      c->box = LatinBox{r.firstColumn, r.row, r.lastColumn, r.row};
      c->pixels = r.lastColumn - r.firstColumn + 1;
      // Components point into the run table and do not own the runs, so the table must stay where
      // it is while they are in use.
      c->runs.push_back(&s.runTable[i]);
      s.components.emplace_back(c);
    }
    const int merged = Latin_MergeNeighbourComponents(run, &s);
    EXPECT_EQ(merged, capacity > 2 ? 1 : 0);
    ASSERT_EQ(Latin_Size(s.components), capacity > 2 ? 1 : 2);
    if (merged) {
      const auto* m = s.components[0].get();
      EXPECT_EQ(m->box.bottom, 3);
      // The line has one pixel on each of rows 0..3. Its two end pixels already belong to the runs
      // and are counted again: 21, though only 19 pixels are distinct.
      EXPECT_EQ(m->pixels, 10 + 7 + 4);  // the line from (9, 0) to (8, 3), ends included
      EXPECT_EQ(m->refPoints[0].x, 0);
    }
    Latin_FreeComponents(&s);
  }
}

TEST_F(ComponentsTest, SpecksPastSeventyComponentsAreDroppedAndCounted) {
  // 75 one-pixel specks on row 0; the block below starts the 76th component.
  Canvas c(200, 16);
  // An empty column between neighbours keeps the specks apart.
  for (int i = 0; i < 75; ++i) c.rows[0][2 * i] = '#';
  c.Ink(5, 15, 160, 169);
  run.pass.leftoverComponents = 0;
  // The minimum size is 1, at which a lone speck stays a component, so here it is the number of
  // components that makes the specks go.
  ASSERT_EQ(Build(c), 1);
  EXPECT_EQ(run.pass.leftoverComponents, 75);
  ASSERT_EQ(Latin_Size(set.components), 1);
  EXPECT_EQ(At(0)->box.left, 160);
}
