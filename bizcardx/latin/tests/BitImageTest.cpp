// Bit-rectangle primitives, the line image with its stroke traces, and the
// bar-below-a-gap test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LatinFixtures.h"
#include "latin/BitRect.h"
#include "latin/LineImage.h"
#include "latin/MarkBox.h"

using latintest::Glyph;

namespace {

std::vector<std::string> Blank(int w, int h) { return std::vector<std::string>(h, std::string(w, '.')); }

// Both bounds are inclusive, rows come before columns, and nothing is clipped, so the rectangle
// must lie inside rows.
void Fill(std::vector<std::string>& rows, int top, int bottom, int left, int right) {
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) rows[y][x] = '#';
}

// Rows are packed one bit per pixel and start on a byte edge, so width only serves to find the row
// stride; x is not checked against it.
bool Bit(const uint8_t* image, int width, int y, int x) {
  return Latin_BitAt(image + static_cast<size_t>(y) * Latin_BytesPerRow(width), x);
}

}  // namespace

TEST(BitRectTest, CopyClearsBitsOutsideTheColumns) {
  const auto img = latintest::Block(24, 2);
  uint8_t out[6] = {};
  EXPECT_EQ(Latin_CopyBitRect(img.data(), 24, Latin_PackPair(0, 1), Latin_PackPair(3, 18), out), 3);
  // Columns 3..18 touch bytes 0..2, so each output row takes 3 bytes: 0x1F keeps columns 3..7,
  // 0xFF is 8..15 and 0xE0 keeps 16..18.
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(out[r * 3], 0x1F);
    EXPECT_EQ(out[r * 3 + 1], 0xFF);
    EXPECT_EQ(out[r * 3 + 2], 0xE0);
  }
  // The bounds go in as 3..18 and come back widened to the byte edges 0..23, yet the pixels equal
  // the masked copy above: the added columns hold no ink.
  int left = 3, right = 18;
  const std::vector<uint8_t> cut = Latin_CutAlignedColumns(img.data(), 24, 2, &left, &right);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 23);
  EXPECT_EQ(cut, std::vector<uint8_t>(out, out + 6));
}

TEST(BitRectTest, OrShiftsIntoTheDestination) {
  const auto src = Glyph({"##.#", ".##."});
  std::vector<uint8_t> dst(2 * 3, 0);
  // Source column 0 lands on column 6, so the four columns straddle the byte edge between 7 and 8.
  // The destination range is wider than the source; columns 10..19 must stay blank.
  EXPECT_EQ(Latin_OrBitRect(src.data(), 4, Latin_PackPair(0, 1), Latin_PackPair(0, 3), dst.data(), 20,
                            Latin_PackPair(0, 1), Latin_PackPair(6, 19)),
            2);
  const std::string want[2] = {"##.#", ".##."};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(Bit(dst.data(), 20, y, x), x >= 6 && x < 10 && want[y][x - 6] == '#') << y << "," << x;
}

TEST(BitRectTest, CountsClearsAndPacks) {
  const auto img = Glyph({"#..#######..", "#...#.....#.", "#..........."});
  uint16_t counts[12];
  // A null image and an empty column range (5 down to 4) both answer 0. counts is uninitialised,
  // so it is read only after the call that must answer 1.
  EXPECT_EQ(Latin_ColumnCounts(nullptr, 12, Latin_PackPair(0, 11), Latin_PackPair(0, 2), counts), 0);
  EXPECT_EQ(Latin_ColumnCounts(img.data(), 12, Latin_PackPair(5, 4), Latin_PackPair(0, 2), counts), 0);
  ASSERT_EQ(Latin_ColumnCounts(img.data(), 12, Latin_PackPair(0, 11), Latin_PackPair(0, 2), counts), 1);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[4], 2);
  EXPECT_EQ(counts[10], 1);
  EXPECT_EQ(counts[11], 0);

  uint8_t packed[3 * 1];
  // The second argument here is the row stride in bytes (12 columns take 2), not the width in
  // columns. Column 3 moves to the top bit, so row 1 with ink at 4 and 10 gives 0x40 + 0x01 =
  // 0x41.
  Latin_RectToBits(img.data(), 2, Latin_PackPair(0, 2), Latin_PackPair(3, 10), packed);
  EXPECT_EQ(packed[0], 0xFE);
  EXPECT_EQ(packed[1], 0x41);
  EXPECT_EQ(packed[2], 0x00);

  auto cleared = img;
  Latin_ClearBitRect(cleared.data(), 12, Latin_PackPair(0, 1), Latin_PackPair(4, 9));
  EXPECT_EQ(cleared[0], 0x90);  // #..# kept, 4..7 cleared
  EXPECT_EQ(cleared[1], 0x00);  // 8, 9 cleared
  EXPECT_EQ(cleared[3], 0x20);  // column 10 of row 1 kept
  uint8_t row[3] = {0xFF, 0xFF, 0xFF};
  Latin_ClearBitSpan(row, 2, 5);  // inside one byte
  EXPECT_EQ(row[0], 0xC3);
  // The span 6..17 takes the last two bits of byte 0, all of byte 1 and the first two bits of byte
  // 2, which covers both partial ends and a whole byte between them.
  Latin_ClearBitSpan(row, 6, 17);
  EXPECT_EQ(row[0], 0xC0);
  EXPECT_EQ(row[1], 0x00);
  EXPECT_EQ(row[2], 0x3F);
}

TEST(BitRectTest, OccupancyFillsShortEmptyRuns) {
  // Ink at 10, 13 and 25 of columns 9..28 at height 12 (quarter 3): the runs
  // of 1 and 2 columns are filled, those of 11 and 3 columns are not.
  auto rows = Blank(32, 2);
  // The ink is spread over both rows, so a column counts as occupied when either row has a pixel
  // in it.
  rows[0][10] = rows[1][13] = rows[0][25] = '#';
  const auto img = Glyph(rows);
  // Prefilled with 9, which is neither answer, so an entry the call left unwritten cannot pass as
  // 0 or 1.
  std::vector<uint8_t> flags(32, 9);
  ASSERT_EQ(Latin_ColumnOccupancy(img.data(), 32, 12, Latin_PackPair(0, 1), Latin_PackPair(9, 28), flags.data()), 1);
  // flags[0] is column 8.
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);  // column 9: a run of one, filled
  for (int x = 10; x <= 13; ++x) EXPECT_EQ(flags[x - 8], 1) << x;
  for (int x = 14; x <= 24; ++x) EXPECT_EQ(flags[x - 8], 0) << x;
  EXPECT_EQ(flags[25 - 8], 1);
  for (int x = 26; x <= 28; ++x) EXPECT_EQ(flags[x - 8], 0) << x;  // 3 columns: not under 3
}

// The upper line is given by its characters and the lower one by its word box alone. A column with
// nothing above gets 0, one with nothing below gets the last row, 49.
TEST(LineGapProfilesTest, CharactersAboveAndWordsBelow) {
  LatinWordSlot upper{};
  upper.words = std::make_unique<LatinWordCand>();
  upper.words->chars = std::make_unique<LatinChar>();
  LatinChar& c1 = *upper.words->chars;
  c1.left = 2, c1.right = 4, c1.bottom = 10;
  c1.next = std::make_unique<LatinChar>();
  LatinChar& c2 = *c1.next;
  // Column 4 belongs to both characters; the expected 13 there is one row under this lower bottom
  // of 12, not the 11 of its neighbour.
  c2.left = 4, c2.right = 6, c2.bottom = 12;
  LatinWordSlot lower{};
  lower.words = std::make_unique<LatinWordCand>();
  LatinWordCand& lowerWord = *lower.words;
  // The box runs on to column 20 while the profiles have only 10 entries, so it must be cut off at
  // column 9; its top of 30 gives 29.
  lowerWord.left = 5, lowerWord.right = 20, lowerWord.top = 30;
  int16_t lo[10], up[10];
  Latin_LineGapProfiles(&upper, lo, up, &lower, 50, 10);
  const int16_t wantLo[10] = {0, 0, 11, 11, 13, 13, 13, 0, 0, 0};
  const int16_t wantUp[10] = {49, 49, 49, 49, 49, 29, 29, 29, 29, 29};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(lo[x], wantLo[x]) << x;
    EXPECT_EQ(up[x], wantUp[x]) << x;
  }
}

namespace {

// Two 20 x 20 letters at columns 0..19 and 40..59, rows 5..24, in a 64 x 40
// image; extras are drawn on top.
struct Extracted {
  std::vector<uint8_t> image;
  std::vector<uint8_t> out;
  // Inclusive ranges of the source image that out covers, each packed as a low and high pair. Ink
  // takes source coordinates and subtracts the low ends, so tests can use the positions they drew
  // at; these must lie inside the ranges.
  uint32_t rows = 0, cols = 0;
  int width() const { return Latin_PairHigh(cols) - Latin_PairLow(cols) + 1; }
  bool Ink(int y, int x) const {
    return Bit(out.data(), width(), y - Latin_PairLow(rows), x - Latin_PairLow(cols));
  }
};

// The result goes through a reference because ASSERT_EQ needs a function returning void. The word
// box holds just the two letters, so whatever a test draws above or below them lies outside it.
void ExtractTwoLetters(Extracted& e, const std::vector<std::string>& rows) {
  e.image = Glyph(rows);
  LatinWordCand word{};
  word.top = 5, word.bottom = 24, word.left = 0, word.right = 59;
  ASSERT_EQ(Latin_ExtractLineImage(e.image.data(), 64, 40, &word, &e.out, &e.rows, &e.cols, nullptr, nullptr,
                                   Latin_PackPair(5, 24), Latin_PackPair(0, 59), Latin_PackPair(0, 39)),
            1);
}

// Columns 20..39 stay free as the gap between the letters, and rows 0..4 and 25..39 for strokes
// and bars.
std::vector<std::string> TwoLetters() {
  auto rows = Blank(64, 40);
  Fill(rows, 5, 24, 0, 19);
  Fill(rows, 5, 24, 40, 59);
  return rows;
}

}  // namespace

TEST(LineImageTest, OutBoxHasQuarterMarginsAndByteColumns) {
  Extracted e;
  ExtractTwoLetters(e, TwoLetters());
  EXPECT_EQ(Latin_PairLow(e.rows), 0);  // 5 - min(5, 5)
  // The letters are 20 rows high, a quarter of that is 5, and 24 + 5 = 29. The columns 0..59 are
  // only widened to the byte edge at 63.
  EXPECT_EQ(Latin_PairHigh(e.rows), 29);
  EXPECT_EQ(Latin_PairLow(e.cols), 0);
  EXPECT_EQ(Latin_PairHigh(e.cols), 63);
  EXPECT_TRUE(e.Ink(5, 0));
  EXPECT_TRUE(e.Ink(24, 59));
  EXPECT_FALSE(e.Ink(24, 30));
}

TEST(LineImageTest, BarBelowAGap) {
  struct Case {
    const char* name;
    int barLeft, barRight, barTop, barBottom;
    bool added;
  };
  // Each bar starts at row 26, leaving row 25 blank, so it never touches a letter and cannot come
  // in as a stroke traced from one. The second bar runs 15 columns past the gap on both sides, the
  // third 6 columns on the left only, and the last ends on row 29, the bottom row of the out box.
  const Case cases[] = {
      {"bar under the gap", 20, 39, 26, 27, true},
      {"bar running on under both letters", 5, 54, 26, 27, false},
      {"bar on one side only runs on less than its width", 14, 39, 26, 27, true},
      {"bar reaching the box bottom", 20, 39, 26, 29, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rows = TwoLetters();
    Fill(rows, c.barTop, c.barBottom, c.barLeft, c.barRight);
    Extracted e;
    ExtractTwoLetters(e, rows);
    // Column 30 lies inside the gap 20..39, column 10 under the first letter.
    EXPECT_EQ(e.Ink(c.barTop, 30), c.added);
    EXPECT_FALSE(e.Ink(c.barTop, 10));  // never anything outside the gap's columns
  }
}

TEST(LineImageTest, StrokesLeavingTheWordBoxAreTraced) {
  // A stroke rising from the first letter's top and a tail hanging from the
  // second letter's bottom; a separate speck above is not traced.
  auto rows = TwoLetters();
  Fill(rows, 1, 4, 8, 9);
  Fill(rows, 25, 28, 45, 45);
  // Row 1 is inside the out box (rows 0..29), so the speck is absent because it touches no letter,
  // not because it was cut off by the margin.
  rows[1][30] = '#';
  Extracted e;
  ExtractTwoLetters(e, rows);
  EXPECT_TRUE(e.Ink(1, 8));
  EXPECT_TRUE(e.Ink(4, 9));
  EXPECT_TRUE(e.Ink(28, 45));
  EXPECT_FALSE(e.Ink(1, 30));
}

TEST(MarkBoxTest, RefusedShapes) {
  // Gap inside one byte: never a piece.
  auto rows = Blank(32, 12);
  // Columns 17..22 all fall in byte 2, which spans 16..23.
  Fill(rows, 3, 4, 17, 22);
  const auto oneByte = Glyph(rows);
  uint32_t box = Latin_PackPair(0, 8);
  EXPECT_EQ(Latin_AcceptMarkBox(oneByte.data(), 32, 12, &box, Latin_PackPair(17, 22)), 0);
  // The same bar wider, over byte edges: accepted; the bottom stays.
  rows = Blank(32, 12);
  Fill(rows, 3, 4, 4, 27);
  const auto wide = Glyph(rows);
  // The box is a packed top and bottom row that the call may change, so it is set afresh before
  // each call.
  box = Latin_PackPair(0, 8);
  EXPECT_EQ(Latin_AcceptMarkBox(wide.data(), 32, 12, &box, Latin_PackPair(4, 27)), 1);
  // The gap 4..27 reaches over bytes 0..3, so its inner bytes are 1 and 2, columns 8..23. The ink
  // added to row 8 at columns 10..19 lies wholly in them and moves the bottom from 8 to 7.
  EXPECT_EQ(Latin_PairHigh(box), 8);
  // Ink in the bottom row's inner bytes raises the bottom above it.
  rows[8].replace(10, 10, std::string(10, '#'));
  const auto raised = Glyph(rows);
  box = Latin_PackPair(0, 8);
  EXPECT_EQ(Latin_AcceptMarkBox(raised.data(), 32, 12, &box, Latin_PackPair(4, 27)), 1);
  EXPECT_EQ(Latin_PairHigh(box), 7);
  // No heavy row (thin marks only): refused.
  rows = Blank(32, 12);
  rows[3][5] = rows[3][15] = rows[3][25] = '#';
  const auto thin = Glyph(rows);
  box = Latin_PackPair(0, 8);
  EXPECT_EQ(Latin_AcceptMarkBox(thin.data(), 32, 12, &box, Latin_PackPair(4, 27)), 0);
}

TEST(MarkBoxTest, TracesStopAtTheImageEdges) {
  // The bar touches column 0 and the last column and runs on: the traces read
  // nothing outside the image (checked under AddressSanitizer).
  auto rows = Blank(30, 10);
  Fill(rows, 3, 4, 0, 29);
  const auto img = Glyph(rows);
  uint32_t box = Latin_PackPair(0, 7);
  // The gap is the full image width here, so there is no column on either side for the bar to run
  // on into.
  EXPECT_EQ(Latin_AcceptMarkBox(img.data(), 30, 10, &box, Latin_PackPair(0, 29)), 1);
  box = Latin_PackPair(0, 7);
  EXPECT_EQ(Latin_AcceptMarkBox(img.data(), 30, 10, &box, Latin_PackPair(1, 28)), 1);  // 1 + 1 <= 28
  box = Latin_PackPair(0, 7);
  // Columns 10..19 span two bytes, so the one-byte rule does not apply; the refusal comes from the
  // bar running on too far on both sides of a gap only 10 columns wide.
  EXPECT_EQ(Latin_AcceptMarkBox(img.data(), 30, 10, &box, Latin_PackPair(10, 19)), 0);  // 9 + 10 > 10
}
