// Connected components: the byte run table, labelling of touching, nested
// and thin shapes, the run limit of a row, and the size rules and merging.
#include "image/ConnectedComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "image/PackedBits.h"

namespace ocr {
namespace {

// A bitmap from rows of '#' (ink) and '.', each character `scale` pixels
// wide (gaps of one or two pixels inside a byte are bridged by design).
PackedBits Draw(const std::vector<std::string>& rows, int scale = 1) {
  PackedBits b(static_cast<int32_t>(rows[0].size()) * scale, static_cast<int32_t>(rows.size()));
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (rows[y][x / scale] == '#') b.Set(x, y);
  return b;
}

std::vector<ComponentBox> Label(const PackedBits& b, int dpi = 300) {
  CNCRec rec(b.bits.data(), b.width, b.height, dpi);
  EXPECT_EQ(rec.Label(), 1);
  return rec.Boxes();
}

bool HasBox(const std::vector<ComponentBox>& boxes, int l, int t, int r, int b) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const ComponentBox& c) {
    return c.left == l && c.top == t && c.right == r && c.bottom == b;
  });
}

TEST(ByteRunsTest, GapsOfUpToTwoPixelsAreBridged) {
  struct Case {
    uint8_t value;
    int count, s0, e0, s1, e1;
  } cases[] = {
      {0x99, 1, 0, 7, 0, 0}, {0x89, 2, 0, 0, 4, 7}, {0x91, 2, 0, 3, 7, 7},
      {0x00, 0, 0, 0, 0, 0}, {0xFF, 1, 0, 7, 0, 0}, {0x88, 2, 0, 0, 4, 4},
      {0x01, 1, 7, 7, 0, 0}, {0xA5, 1, 0, 7, 0, 0},
  };
  for (const Case& c : cases) {
    const ByteRuns& r = RunsOfByte(c.value);
    EXPECT_EQ(r.count, c.count) << int(c.value);
    if (c.count > 0) {
      EXPECT_EQ(r.start[0], c.s0);
      EXPECT_EQ(r.end[0], c.e0);
    }
    if (c.count > 1) {
      EXPECT_EQ(r.start[1], c.s1);
      EXPECT_EQ(r.end[1], c.e1);
    }
    EXPECT_EQ(r.firstBitSet, (c.value & 0x80) != 0);
    EXPECT_EQ(r.lastBitSet, (c.value & 0x01) != 0);
  }
}

TEST(CNCRecTest, RunsContinueIntoTheNextByte) {
  PackedBits b(16, 1);
  b.bits = {0x89, 0x80};
  const auto boxes = Label(b);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(HasBox(boxes, 0, 0, 0, 0));
  EXPECT_TRUE(HasBox(boxes, 4, 0, 8, 0));
}

TEST(CNCRecTest, TouchingNestedAndThinShapes) {
  const auto boxes = Label(Draw({
      "#.........................",
      ".#...######.....#.........",
      "..#..#....#......#........",
      "...#.#.##.#.......#....#..",
      "....##.##.#........#...#..",
      ".....#....#.........#..#..",
      ".....######..........###..",
      "..........................",
  }, 4));
  // The diagonal (corner contacts only) and the ring it touches are one; the
  // block inside the ring is its own; the second diagonal meets the U.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(HasBox(boxes, 0, 0, 43, 6));
  EXPECT_TRUE(HasBox(boxes, 28, 3, 35, 4));
  EXPECT_TRUE(HasBox(boxes, 64, 1, 95, 6));
}

TEST(CNCRecTest, TwoPixelsTouchingAtACornerAreOneRegion) {
  const auto boxes = Label(Draw({"#.", ".#"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(HasBox(boxes, 0, 0, 1, 1));
}

TEST(CNCRecTest, ShapesThatMeetLaterKeepTheLowestNumber) {
  // Three arms joined only on the last row: one region, found first.
  const auto boxes = Label(Draw({
      "#...#...#....#",
      "#...#...#....#",
      "#...#...#.....",
      "#########.....",
  }));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(HasBox({boxes[0]}, 0, 0, 8, 3));
  EXPECT_EQ(boxes[0].area, 18);
  EXPECT_TRUE(HasBox(boxes, 13, 0, 13, 1));
}

TEST(CNCRecTest, RowsWithTooManyRunsAreRefused) {
  for (int runs : {CNCRec::kMaxRunsPerRow, CNCRec::kMaxRunsPerRow + 1}) {
    const int bytes = (runs + 1) / 2;
    PackedBits b(bytes * 8, 2);
    for (int i = 0; i < bytes; ++i) b.bits[i] = 0x88;  // two runs a byte
    if (runs % 2) b.bits[bytes - 1] = 0x80;
    CNCRec rec(b.bits.data(), b.width, b.height, 300);
    EXPECT_EQ(rec.Label(), runs <= CNCRec::kMaxRunsPerRow ? 1 : 0) << runs;
    if (runs <= CNCRec::kMaxRunsPerRow) {
      EXPECT_EQ(rec.Count(), runs);
    } else {
      EXPECT_EQ(rec.Count(), 0);
    }
  }
}

TEST(CNCRecTest, SizeRulesExcludeMarginAndHugeRegions) {
  // At 300 dpi: margin 20 pixels, largest size 1000 pixels.
  const int W = 1200, H = 400;
  PackedBits b(W, H);
  auto box = [&](int l, int t, int r, int bo) {
    for (int y = t; y <= bo; ++y)
      for (int x = l; x <= r; ++x) b.Set(x, y);
  };
  box(19, 100, 30, 110);     // touches the margin band: out
  box(20, 200, 30, 210);     // just inside: kept
  box(50, 20, 1051, 25);     // 1001 wide: out
  box(60, 300, 1060, 305);   // 1000 wide: kept
  box(1100, 100, 1179, 110); // right edge at W - 1 - 20: kept
  box(1100, 150, 1180, 160); // one further: out
  CNCRec rec(b.bits.data(), W, H, 300);
  ASSERT_EQ(rec.Label(), 1);
  ASSERT_EQ(rec.Count(), 6);
  CNCRec all(b.bits.data(), W, H, 300);
  all.Label();
  all.FilterAndMerge(false);
  EXPECT_EQ(all.Count(), 6);
  rec.FilterAndMerge(true);
  const auto& kept = rec.Boxes();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(HasBox(kept, 20, 200, 30, 210));
  EXPECT_TRUE(HasBox(kept, 60, 300, 1060, 305));
  EXPECT_TRUE(HasBox(kept, 1100, 100, 1179, 110));
}

TEST(CNCRecTest, OverlappingBoxesMergeUntilNoneOverlap) {
  // Two shapes whose boxes overlap, and a bar that only their union reaches.
  const auto b = Draw({
      "#####..######..",
      "#..............",
      "#...######.....",
      "#.........#....",
      "..........#....",
  }, 4);
  CNCRec rec(b.bits.data(), b.width, b.height, 300);
  ASSERT_EQ(rec.Label(), 1);
  EXPECT_EQ(rec.Count(), 3);
  rec.FilterAndMerge(false);
  ASSERT_EQ(rec.Count(), 1);
  EXPECT_TRUE(HasBox(rec.Boxes(), 0, 0, 51, 4));
}

}  // namespace
}  // namespace ocr
