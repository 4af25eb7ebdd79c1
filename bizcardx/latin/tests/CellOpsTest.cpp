// Cell bitmaps, component collection, merging, results, cuts, reduction,
// depth conversion and cell lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "CellFixtures.h"
#include "latin/CellBitmap.h"
#include "latin/CellComponents.h"
#include "latin/CellLists.h"
#include "latin/CellResults.h"

using latintest::Cell;
using latintest::Rect;
using latintest::Word;

TEST(CellBitmapTest, SetUpAndInkRows) {
  // An all-background cell reads its whole height.
  Cell blank(Rect(4, 6, '.'));
  EXPECT_EQ(LatinCell_FindInkRows(blank.get()), 6);
  EXPECT_EQ(blank->firstInkRow, 0);
  EXPECT_EQ(blank->lastInkRow, 5);
  EXPECT_EQ(blank->bodyTop, 0);

  // A reversed box gives a negative size: no bitmap.
  Cell reversed;
  reversed->box = {0, 5, 3, 2};
  reversed->rowWidth = 4;
  EXPECT_EQ(LatinCell_SetBitmap(reversed.get(), nullptr), 0);
  EXPECT_EQ(reversed->bitmap, nullptr);
  EXPECT_EQ(LatinCell_ClearBitmap(reversed.get(), nullptr), 0);

  // A caller's buffer is used, not owned.
  uint8_t buffer[12];
  Cell borrowed;
  borrowed->box = {0, 0, 3, 2};
  ASSERT_EQ(LatinCell_ClearBitmap(borrowed.get(), buffer), 1);
  EXPECT_EQ(borrowed->bitmap, buffer);
  EXPECT_FALSE(LatinCell_OwnsBitmap(borrowed.get()));
  EXPECT_EQ(borrowed->rowWidth, 4);
}

TEST(CellBitmapTest, ComponentPixelsClipToTheBoxAndFlagTheirNeighbours) {
  LatinRunContext run;
  Word word(run, 20, 10);
  LatinComponent* left = word.Add(2, 1, 7, 8);
  LatinComponent* right = word.Add(8, 3, 12, 6);  // touches left's columns 7 | 8
  Cell cell;
  ASSERT_EQ(LatinCell_CopyComponentPixels(run, cell.get(), left, nullptr), 1);
  EXPECT_EQ(cell->box.left, 2);
  EXPECT_EQ(cell->rowWidth, 6);
  EXPECT_EQ(cell.At(0, 0), 255);
  // right's runs pass the cell's box: they are clipped, nothing written past.
  cell->attributes[0] = 0x20;
  EXPECT_EQ(LatinCell_AddComponentPixels(run, cell.get(), right, 1), 1);
  EXPECT_EQ(cell->attributes[0], 0);  // nothing right of right's runs
  // Its runs end next to left's ink on their left: 0x10 only at position 0.
  EXPECT_EQ(LatinCell_AddComponentPixels(run, cell.get(), right, 0), 1);
  EXPECT_EQ(cell->attributes[0], 0x10);
  cell->attributes[0] = 0;
  EXPECT_EQ(LatinCell_AddComponentPixels(run, cell.get(), left, 0), 1);
  EXPECT_EQ(cell->attributes[0], 0x20);
  cell->attributes[0] = 0;
  EXPECT_EQ(LatinCell_AddComponentPixels(run, cell.get(), left, -1), 1);
  EXPECT_EQ(cell->attributes[0], 0);

  // Pieces: reference points relative to the component's box.
  Cell piece;
  piece->box = {0, 0, 19, 9};
  ASSERT_EQ(LatinCell_ClearBitmap(piece.get(), nullptr), 1);
  EXPECT_EQ(LatinCell_PaintFromPiece(run, piece.get(), right), 1);
  EXPECT_EQ(piece->pieceCount, 1);
  EXPECT_EQ(piece->piecePoints[3][0].x, 4);
  EXPECT_EQ(piece->piecePoints[3][0].y, 3);
  EXPECT_EQ(piece.At(8, 3), 255);
  EXPECT_EQ(piece.At(7, 3), 0);
}

TEST(CellBitmapTest, SideProfilesDownscaleAndDepth) {
  Cell cell({"..#....", ".......", "#.....#", ".......", ".......", ".......", "......#"});
  ASSERT_EQ(LatinCell_BuildSideProfiles(cell.get()), 1);
  EXPECT_EQ(cell->sideProfiles[0][0], 2);
  EXPECT_EQ(cell->sideProfiles[1][2], 6);
  EXPECT_EQ(cell->sideProfiles[0][1], 7);
  EXPECT_EQ(cell->sideProfiles[1][1], -1);

  // 7 x 7 by 3 is 3 x 3; the last block holds only the source's last pixel.
  uint8_t buffer[9];
  Cell small;
  ASSERT_EQ(LatinCell_Downscale(cell.get(), small.get(), 3, buffer), 1);
  EXPECT_EQ(small->box.right, 2);
  EXPECT_EQ(small->box.bottom, 2);
  const std::vector<uint8_t> want = {255, 0, 255, 0, 0, 0, 0, 0, 255};
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 9), want);
  EXPECT_EQ(LatinCell_Downscale(cell.get(), small.get(), 0, buffer), 0);
  EXPECT_EQ(LatinCell_Downscale(cell.get(), nullptr, 3, buffer), 0);

  // Mode 8 at width 10: two bytes a row, columns 8 and 9 in the second's top bits.
  const std::vector<uint8_t> row = {255, 0, 0, 0, 0, 0, 0, 255, 255, 255};
  int ink = -1;
  uint8_t packed[2] = {0xFF, 0xFF};
  EXPECT_EQ(Latin_ConvertBitmapDepth(8, packed, 1, row.data(), 10, &ink), packed);
  EXPECT_EQ(packed[0], 0x81);
  EXPECT_EQ(packed[1], 0xC0);
  EXPECT_EQ(ink, 4);
  uint8_t bytes[10];
  EXPECT_EQ(Latin_ConvertBitmapDepth(1, bytes, 1, packed, 10, &ink), bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10), row);
  EXPECT_EQ(ink, 4);
  EXPECT_EQ(Latin_BitsToBytes(packed, 10, 1), row);
  EXPECT_EQ(Latin_ConvertBitmapDepth(8, packed, 1, row.data(), 0, &ink), nullptr);
  EXPECT_EQ(Latin_ConvertBitmapDepth(8, packed, 0, row.data(), 10, &ink), nullptr);
  EXPECT_EQ(Latin_ConvertBitmapDepth(8, nullptr, 1, row.data(), 10, &ink), nullptr);
  EXPECT_TRUE(Latin_BitsToBytes(packed, 0, 1).empty());
  EXPECT_TRUE(Latin_BitsToBytes(nullptr, 10, 1).empty());
  EXPECT_EQ(Latin_ConvertBitmapDepth(4, bytes, 1, row.data(), 10, &ink), bytes);
}

TEST(CellComponentsTest, MarkingUsed) {
  LatinRunContext run;
  Word word(run, 20, 10);
  word.Add(0, 0, 3, 3);
  word.Add(5, 0, 8, 3);
  Cell cell(Rect(9, 4));
  EXPECT_EQ(LatinCell_MarkComponentsUsed(run, cell.get()), 0);
  ASSERT_EQ(LatinCell_CollectComponents(run, cell.get(), 1), 2);
  EXPECT_EQ(cell->membership[0], 0);
  EXPECT_EQ(cell->membership[1], 1);
  EXPECT_EQ(LatinCell_MarkComponentsUsed(run, cell.get()), 2);
  EXPECT_EQ(LatinCell_MarkComponentsUsed(run, cell.get()), -1);
  // Used components are skipped when asked.
  Cell again(Rect(9, 4));
  EXPECT_EQ(LatinCell_CollectComponents(run, again.get(), 1), -1);
  EXPECT_EQ(LatinCell_OverlapsComponent(run, again.get()), 1);
}

TEST(CellComponentsTest, CollectingMarksAndTheTallCellsSecondPass) {
  LatinRunContext run;
  {
    Word empty(run, 10, 10);
    Cell cell(Rect(3, 3));
    EXPECT_EQ(LatinCell_CollectComponents(run, cell.get(), 1), -1);
    EXPECT_EQ(LatinCell_OverlapsComponent(run, cell.get()), 0);
  }
  {
    // A dot over a stem: merged, the stem's body top kept on its image row.
    Word word(run, 10, 20);
    word.Add(4, 1, 5, 2);
    Cell stem(Rect(2, 12), 4, 6);
    ASSERT_EQ(LatinCell_CollectComponents(run, stem.get(), 1), 1);
    EXPECT_EQ(stem->box.top, 1);
    EXPECT_EQ(stem->bodyTop, 5);
    EXPECT_EQ(stem.At(0, 0), 255);
  }
  // A tall narrow cell takes a wide neighbour only in the second pass, and
  // only when nothing else merged.
  for (bool narrowMark : {false, true}) {
    Word word(run, 30, 20);
    word.Add(0, 16, 19, 19);  // wide bar under the stem's columns
    if (narrowMark) word.Add(10, 0, 11, 1);
    Cell stem(Rect(2, 12), 10, 3);
    const int merged = LatinCell_CollectComponents(run, stem.get(), 1);
    EXPECT_EQ(merged, 1) << narrowMark;
    EXPECT_EQ(stem->box.right, narrowMark ? 11 : 19) << narrowMark;
    EXPECT_EQ(stem->membership[0], narrowMark ? 1 : 0);
  }
}

TEST(CellComponentsTest, MembershipGrowsWithTheList) {
  LatinRunContext run;
  Word word(run, 40, 10);
  word.Add(0, 0, 3, 3);
  Cell cell(Rect(4, 4));
  ASSERT_EQ(LatinCell_CollectComponents(run, cell.get(), 0), 1);
  ASSERT_EQ(static_cast<int>(cell->membership.size()), 1);
  // Block recognition inserts components after the array was made.
  for (int i = 0; i < 5; ++i) word.Add(0, 5, 3, 6);
  EXPECT_EQ(LatinCell_CollectComponents(run, cell.get(), 0), 6);
  EXPECT_EQ(static_cast<int>(cell->membership.size()), 7);
  EXPECT_EQ(cell->membership[6], 5);
  Cell copy;
  LatinCell_CopyResult(run, cell.get(), copy.get());
  ASSERT_EQ(copy->membership.size(), 7u);
  EXPECT_NE(copy->membership.data(), cell->membership.data());
  EXPECT_EQ(copy->membership[6], 5);
}

TEST(CellComponentsTest, MergeAndResults) {
  Cell cell({"##", "##"}, 0, 0);
  Cell other({"#.", ".#"}, 1, 1);
  cell->candidateCount = 3;
  ASSERT_EQ(LatinCell_Merge(cell.get(), other.get()), 1);
  EXPECT_EQ(cell->box.right, 2);
  EXPECT_EQ(cell->box.bottom, 2);
  EXPECT_EQ(cell->rowWidth, 3);
  EXPECT_EQ(cell->candidateCount, 0);
  // The other's bytes replace the cell's in the overlap, background too.
  EXPECT_EQ(cell.At(1, 1), 255);
  EXPECT_EQ(cell.At(0, 1), 255);
  EXPECT_EQ(cell.At(2, 1), 0);
  EXPECT_EQ(cell.At(2, 2), 255);

  // Two pieces in all are refused, the cell as it was.
  Cell a({"#"}), b({"#"}, 3, 0);
  a->pieceCount = 1;
  b->pieceCount = 1;
  EXPECT_EQ(LatinCell_Merge(a.get(), b.get()), 0);
  EXPECT_EQ(a->box.right, 0);
  b->pieceCount = 0;
  a->piecePoints[0][0] = {0, 0};
  ASSERT_EQ(LatinCell_Merge(a.get(), b.get()), 1);
  EXPECT_EQ(a->pieceCount, 1);
  b->depth = 1;
  EXPECT_EQ(LatinCell_Merge(b.get(), a.get()), 0);

  // Export moves membership; a result without candidates reads code 0.
  cell->membership = {4, -1};
  cell->codes[0] = 'x';
  cell->score = 33;
  Cell snapshot;
  LatinCell_ExportResult(cell.get(), snapshot.get());
  EXPECT_TRUE(cell->membership.empty());
  EXPECT_EQ(snapshot->membership[0], 4);
  EXPECT_EQ(snapshot->codes[0], 0);
  EXPECT_EQ(snapshot->score, 33);
  EXPECT_EQ(snapshot->box.right, 2);
  LatinCell_MoveResult(cell.get(), snapshot.get());
  EXPECT_TRUE(snapshot->membership.empty());
  EXPECT_EQ(cell->membership[0], 4);
  EXPECT_EQ(cell->rowWidth, 3);
}

namespace {

LatinCutPath* Path(int rows, std::vector<int16_t> leftEnd, std::vector<int16_t> rightStart) {
  auto* p = new LatinCutPath{};
  Latin_InitCutPath(p, rows);
  for (int r = 0; r < rows; ++r) {
    p->leftEnd[r] = leftEnd[r];
    p->rightStart[r] = rightStart[r];
  }
  p->minRightStart = *std::min_element(rightStart.begin(), rightStart.end());
  p->maxLeftEnd = *std::max_element(leftEnd.begin(), leftEnd.end());
  return p;
}

}  // namespace

TEST(CellComponentsTest, CutBetweenPaths) {
  LatinRunContext run;
  Word word(run, 20, 12);
  Cell cell({"##..##", "##..##", "##..##", "##..##"}, 3, 0);
  cell->cutPaths = std::make_unique<LatinCutPathList>();
  cell->cutPaths->emplace_back(Path(4, {2, 2, 2, 2}, {3, 3, 3, 3}));
  // A path made before the cell grew: two rows only.
  cell->cutPaths->emplace_back(Path(2, {1, 1}, {2, 2}));

  LatinCell* whole = LatinCell_CutBetweenPaths(run, cell.get(), nullptr, -1, 2);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->box.left, 3);
  EXPECT_EQ(whole->box.right, 8);
  EXPECT_EQ(whole->bitmap[5], 255);
  LatinCell_Free(whole);

  LatinCell* right = LatinCell_CutBetweenPaths(run, cell.get(), nullptr, 0, 2);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->box.left, 6);
  EXPECT_EQ(right->rowWidth, 3);
  EXPECT_EQ(right->bitmap[0], 0);
  EXPECT_EQ(right->bitmap[1], 255);
  LatinCell_Free(right);

  LatinCell* shortPath = LatinCell_CutBetweenPaths(run, cell.get(), nullptr, -1, 1);
  ASSERT_NE(shortPath, nullptr);
  EXPECT_EQ(shortPath->firstInkRow, 0);
  EXPECT_EQ(shortPath->lastInkRow, 1);
  LatinCell_Free(shortPath);

  // Between the columns 2 and 3 nothing is inked; past the paths: null.
  EXPECT_EQ(LatinCell_CutBetweenPaths(run, cell.get(), nullptr, 0, 0), nullptr);
  EXPECT_EQ(LatinCell_CutBetweenPaths(run, cell.get(), nullptr, 5, 2), nullptr);
}

TEST(CellComponentsTest, WideFlatPieceScoresOne) {
  LatinRunContext run;
  Word word(run, 40, 20);
  run.pass.wordTopRow = 0;
  run.pass.wordBottomRow = 20;
  Cell cell(Rect(30, 9));
  LatinCell* piece = LatinCell_CutBetweenPaths(run, cell.get(), nullptr, -1, 0);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->score, 1);
  LatinCell_Free(piece);
  run.pass.wordBottomRow = 40;
  piece = LatinCell_CutBetweenPaths(run, cell.get(), nullptr, -1, 0);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->score, 10000);
  LatinCell_Free(piece);
}

TEST(CellComponentsTest, ZoneHeight) {
  LatinRunContext run;
  Word word(run, 10, 30);
  LatinPassState& s = run.pass;
  s.wordTopRow = 2;
  s.wordBottomRow = 28;
  EXPECT_EQ(Latin_ZoneHeight(run), 27);
  s.wordXLine = 10;
  s.wordBaseLine = 24;
  EXPECT_EQ(Latin_ZoneHeight(run), 15);
}

