// The Chinese pass of a line: placeholders of Latin regions, the records of
// the Chinese recogniser turned into characters, underlines, joined rows.
#include <gtest/gtest.h>

#include <vector>

#include "BandFixture.h"
#include "linerec/LineRecognition.h"

namespace {

using linerectest::BandTest;

// Each test either draws ink into the fixture's line bitmap or fills work_ by hand, calls one step
// of the pass and checks what it left in work_, in its flag or in its output bytes. The steps are
// called singly and both buffers are made anew for each test, so no test depends on another.
class ChinesePass : public BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    ASSERT_EQ(Card_AllocCharBuffer(&work_, kCharRoom), 0);
    candidates_.assign(kSegResultRoom, SegCharResult{});
  }
  void TearDown() override {
    Card_FreeCharBuffer(&work_);
    BandTest::TearDown();
  }
  CharBuffer work_{};
  std::vector<SegCharResult> candidates_;
};

TEST_F(ChinesePass, LatinRegionRowIsOnePlaceholder) {
  Region(200, 30);
  Fill(10, 190, 8, 22);
  // The region covers columns 20..219 and rows 3..32 with both ends included, which matches the
  // 200 x 30 bitmap. The width expected below is therefore 219 - 20 + 1 = 200.
  const ScriptRegion region{3, 20, 219, 32, 0, 0, 0, 16};
  ASSERT_EQ(Card_ReadRegion(&band, &work_, bits_.data(), width_, height_, 16, region, candidates_.data()), 0);
  ASSERT_EQ(work_.count, 1);
  const CharRecord& r = work_.chars[0];
  EXPECT_EQ(work_.codes[0], 'i');
  EXPECT_EQ(work_.codes[1], 0);
  EXPECT_EQ(work_.classes[0], 'A');
  EXPECT_EQ(r.codeWord, 0xFFFF);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.width, 200);
  EXPECT_GE(r.top, 3);
}

TEST_F(ChinesePass, RecordsBecomeCharacters) {
  const ScriptRegion region{10, 100, 400, 50, 0, 0, 0, 0};
  auto record = [](uint16_t c0, uint16_t d0, uint16_t c1, uint16_t d1) {
    SegCharResult s{};
    s.codes[0] = s.rawCodes[0] = c0;
    s.codes[1] = s.rawCodes[1] = c1;
    s.distances[0] = d0;
    s.distances[1] = d1;
    s.codes[2] = 0xFFFF;
    s.bandCount = 1;
    s.top = 4;
    s.left = 7;
    s.width = s.height = 30;
    s.runCount = 2;
    return s;
  };
  const uint16_t levelTwo = 4000, levelOne = 100;
  // Distance alone does not decide: class 4000 at 50 loses to class 100 at 52, code 39 is doubtful
  // even at 20, and '7' stays accepted at the same 90 that makes code 200 doubtful.
  std::vector<SegCharResult> recs = {
      record(levelTwo, 50, levelOne, 52),       // the level-1 neighbour wins
      record(kNoClass, 20, 5, 40),              // no class: doubtful
      record(39, 20, 5, 40),
      record(200, 90, 300, 120),                // far: doubtful
      record(AsciiClass('7'), 90, 300, 120),    // a symbol stays accepted
      record(0xFFFF, 90, 300, 120),             // empty
  };
  recs[1].rawCodes[0] = 0xFFFF;  // replaced by a rule: class + 10000
  Card_AppendCandidates(&work_, region, recs.data(), static_cast<int>(recs.size()));
  ASSERT_EQ(work_.count, 6);
  EXPECT_EQ(work_.chars[0].classWord, levelOne);
  EXPECT_EQ(work_.classes[0], 'A');
  EXPECT_EQ(work_.classes[1], 'D');
  EXPECT_EQ(work_.chars[1].classWord, kNoClass + 10000);
  EXPECT_EQ(work_.classes[2], 'D');
  EXPECT_EQ(work_.classes[3], 'D');
  EXPECT_EQ(work_.classes[4], 'A');
  EXPECT_EQ(work_.chars[4].digitCode, '7');
  // Each character owns two code units, so those of character 4 start at 4 x 2 = 8.
  EXPECT_EQ(work_.codes[8], '7');
  EXPECT_EQ(work_.classes[5], 'D');
  // Record positions are relative to the region: 10 + 4 = 14 and 100 + 7 = 107. The row's left
  // edge stays the region's own 100.
  EXPECT_EQ(work_.chars[0].top, 14);
  EXPECT_EQ(work_.chars[0].left, 107);
  EXPECT_EQ(work_.chars[0].rowLeft, 100);
  EXPECT_EQ(work_.chars[0].codeWord, 2);
  // The line's room of 256: the row it cuts keeps its kept length.
  work_.count = 0;
  // Row 0 takes 200 of the 256 places, so row 1 keeps 56 of its 100. The shorter length has to
  // reach all its kept characters, 200 to 255; a walk by the old length would run past count.
  std::vector<SegCharResult> many(300, recs[0]);
  for (int k = 0; k < 300; ++k) {
    many[k].bandIndex = k < 200 ? 0 : 1;
    many[k].bandCount = k < 200 ? 200 : 100;
    many[k].indexInBand = static_cast<uint8_t>(k < 200 ? k : k - 200);
  }
  Card_AppendCandidates(&work_, region, many.data(), 300);
  EXPECT_EQ(work_.count, 256);
  EXPECT_EQ(work_.chars[0].rowLength, 200);
  EXPECT_EQ(work_.chars[255].rowLength, 56);
  EXPECT_EQ(work_.chars[200].rowLength, 56);
}

TEST_F(ChinesePass, UnderlineIsClearedBelowItsGap) {
  // Text rows 4..27, a gap, an underline over the whole length at 33..35.
  Region(240, 40);
  for (int x = 10; x < 230; x += 20) Fill(x, x + 12, 4, 27);
  Fill(0, 239, 33, 35);
  int cleared = 0;
  ASSERT_EQ(Card_ClearUnderline(&cleared, bits_.data(), width_, height_), 0);
  EXPECT_EQ(cleared, 1);
  for (int y = 31; y < 40; ++y)
    for (int k = 0; k < 30; ++k) ASSERT_EQ(bits_[y * 30 + k], 0) << y;
  // Byte 1 of row 10 holds columns 8..15 and with them part of the first bar, which has to survive
  // the clearing.
  EXPECT_NE(bits_[10 * 30 + 1], 0);
  // Without an underline nothing goes.
  Region(240, 40);
  Fill(10, 30, 4, 27);
  // The flag still holds 1 from the first call, so the 0 shows that it is written when nothing is
  // found, too.
  ASSERT_EQ(Card_ClearUnderline(&cleared, bits_.data(), width_, height_), 0);
  EXPECT_EQ(cleared, 0);
}

TEST_F(ChinesePass, FirstRowsOfNeighbouringRegionsJoin) {
  auto put = [&](int at, int row, int length, int left, int top) {
    CharRecord& r = work_.chars[at];
    r = CharRecord{};
    r.row = static_cast<uint8_t>(row);
    r.rowLength = static_cast<uint8_t>(length);
    r.left = r.rowLeft = static_cast<int16_t>(left);
    r.width = 20;
    r.rowTop = static_cast<int16_t>(top);
    r.rowExtent = 30;
  };
  put(0, 0, 2, 0, 5);
  put(1, 0, 2, 25, 5);
  put(2, 0, 1, 60, 3);  // the next region's first row
  put(3, 1, 1, 60, 40);  // its second row
  work_.count = 4;
  // The 2 is the index of the new region's first character. The joined row runs from the higher
  // top, 3, to the lower bottom, 5 + 30 = 35, hence the extent of 32.
  ASSERT_EQ(Card_JoinRegionRows(&work_, 2), 0);
  EXPECT_EQ(work_.chars[2].row, 0);
  EXPECT_EQ(work_.chars[2].rowLength, 3);
  EXPECT_EQ(work_.chars[2].indexInRow, 2);
  EXPECT_EQ(work_.chars[0].rowTop, 3);
  EXPECT_EQ(work_.chars[0].rowExtent, 32);
  EXPECT_EQ(work_.chars[3].row, 1);
  EXPECT_EQ(work_.chars[3].indexInRow, 0);
}

TEST_F(ChinesePass, CopyBitmapRectShiftsToItsFirstColumn) {
  Region(40, 4);
  Fill(13, 20, 1, 2);
  // Columns 12..21 need ten bits, two bytes a row. Starting from 0xFF shows that the unused low
  // bits of the second byte are cleared as well.
  std::vector<uint8_t> out(2 * 2, 0xFF);
  Card_CopyBitmapRect(out.data(), bits_.data(), 40, 12, 21, 1, 2);
  // Column 12 is white and becomes the top bit, 13..19 fill the other seven, and column 20 opens
  // the second byte as 0x80.
  EXPECT_EQ(out[0], 0x7F);
  EXPECT_EQ(out[1], 0x80);
  // Bits past the source row read as 0.
  Card_CopyBitmapRect(out.data(), bits_.data(), 40, 32, 44, 1, 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
}

}  // namespace
