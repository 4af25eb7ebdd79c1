// The output of settled ring slots: characters, spaces, line text and the
// hand-over to the waiting line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RingTestSupport.h"
#include "recog/CharOutput.h"
#include "recog/ResultNodes.h"

namespace {

using sylla32_test::Fill;
using sylla32_test::Piece;
using sylla32_test::Syllable;

// The progress callback is a plain function that receives nothing but the text, so its reports go
// to a global, which SetUp clears for each test.
std::vector<std::string> g_reports;
void Capture(char* text) { g_reports.emplace_back(text); }

// Emits through slot 0 with a non-zero piece counter, since a counter of 0 makes the emission do
// nothing. Characters end up either on the line or in the pending chain, so TearDown frees both.
struct Output : ::testing::Test {
  void SetUp() override {
    g_reports.clear();
    ctx->pieceCounter = 5;
    ctx->progress = Capture;
  }
  void TearDown() override {
    sylla32::FreeResultChars(line.first);
    sylla32::FreeResultChars(ctx->pendingFirst);
  }
  const ResultChar& Emit(int gapClass, std::initializer_list<int> codes, int dist, sylla32::PieceRecord r) {
    sylla32::RingSlot& slot = ctx->ring[0];
    Fill(slot, codes, dist, r);
    slot.gapClass = gapClass;
    EXPECT_EQ(sylla32::EmitRingChar(0, ctx.get()), 1);
    // A null pendingLast means the hand-over has taken place, and the newest character is then the
    // tail of the line's chain. The reference holds until TearDown.
    const ResultChar* last = ctx->pendingLast;
    if (last == nullptr)  // handed to the line
      for (last = line.first; last->next != nullptr; last = last->next) {
      }
    return *last;
  }
  std::unique_ptr<sylla32::WorkContext> ctx = sylla32_test::NewContext();
  ResultLine line{};
};

TEST_F(Output, SpacesByGapClass) {
  EXPECT_EQ(Emit(0, {0}, 50, Syllable(0)).spaces, 0);
  EXPECT_EQ(Emit(1, {0}, 50, Syllable(30)).spaces, 1);
  EXPECT_EQ(Emit(1, {7302}, 50, Piece(60, 4, 120, 4)).spaces, 0);     // a mark takes no word space
  EXPECT_EQ(Emit(1, {7302}, 1050, Piece(70, 4, 120, 4)).spaces, 1);   // unless it is doubtful
  EXPECT_EQ(Emit(1, {7238}, 50, Piece(80, 14, 100, 30)).spaces, 1);   // digits do
  EXPECT_EQ(Emit(2, {7302}, 50, Piece(100, 4, 120, 4)).spaces, 2);
  EXPECT_EQ(Emit(4, {0}, 50, Syllable(110)).spaces, 4);
  // Gap classes 2 and 4 are kept as numbers in spaces but add a single blank to the text.
  EXPECT_EQ(ctx->lineText, std::string("\xB0\xA1 \xB0\xA1\xA3\xAC \xA3\xAC 0 \xA3\xAC \xB0\xA1"));
}

TEST_F(Output, CharacterFields) {
  const ResultChar& c = Emit(0, {0, 1, 0, 2}, 1234, Piece(40, 20, 110, 10, 2, 0x24));
  EXPECT_EQ(c.left, 40);
  EXPECT_EQ(c.right, 59);
  EXPECT_EQ(c.top, 110);
  EXPECT_EQ(c.bottom, 119);
  EXPECT_EQ(c.flags, 0x200u);
  // The flags byte 0x24 comes with 2000 added here, and 0xC0 with 3000 in the vertical piece
  // below.
  EXPECT_EQ(c.distance, 1234 + 2000);
  EXPECT_EQ(c.distance2, 244);  // 1244 mod 1000
  // The third list entry has distance 1254, giving 254. The value goes by list position, although
  // that entry's repeated code is dropped.
  EXPECT_EQ(c.distance3, 254);
  EXPECT_EQ(c.candidateCount, 3);  // the repeated first code is no alternate
  EXPECT_EQ(c.codes[1], 0xA2B0);
  EXPECT_EQ(c.codes[2], 0xA3B0);
  // With bit 7 set the along values become top and bottom, 40 to 40 + 20 - 1. The across start is
  // the right edge, so left is 119 - 10 + 1 = 110.
  const ResultChar& v = Emit(0, {0}, 10, Piece(40, 20, 119, 10, 2, 0xC0));
  EXPECT_EQ(v.top, 40);
  EXPECT_EQ(v.bottom, 59);
  EXPECT_EQ(v.right, 119);
  EXPECT_EQ(v.left, 110);
  EXPECT_EQ(v.distance, 3010);
}

TEST_F(Output, PieceWithoutCandidatesIsADoubtfulCodeZero) {
  const ResultChar& c = Emit(1, {}, 0, Syllable(0));
  EXPECT_EQ(c.codes[0], 0);
  EXPECT_EQ(c.candidateCount, 1);
  EXPECT_EQ(c.distance, 1000);
  // Gap class 1 gives no space here, as there is no character to put it before.
  EXPECT_EQ(c.spaces, 0);
  EXPECT_TRUE(ctx->lineText.empty());
}

TEST_F(Output, LineStartReportsTheTextBeforeIt) {
  Emit(0, {0}, 50, Syllable(0));
  ctx->waitingLine = &line;
  // Set ahead of Emit, so Fill has to leave lineStart as it is.
  ctx->ring[0].lineStart = 1;
  Emit(0, {1}, 50, Syllable(0));
  EXPECT_EQ(g_reports, (std::vector<std::string>{"\xB0\xA1", "\n"}));
  EXPECT_EQ(ctx->lineText, "\xB0\xA2");
  // The character pending from before and the one that starts the line both move to the waiting
  // line, which is then let go.
  ASSERT_EQ(line.charCount, 2);
  EXPECT_EQ(line.first->flags & 0xFF, static_cast<uint32_t>('S'));
  EXPECT_EQ(ctx->waitingLine, nullptr);
  EXPECT_EQ(ctx->pendingFirst, nullptr);
}

TEST_F(Output, NothingForTheEmptySlotOfACallWithoutPieces) {
  ctx->pieceCounter = 0;
  EXPECT_EQ(sylla32::EmitRingChar(1, ctx.get()), 1);
  EXPECT_EQ(ctx->pendingFirst, nullptr);
}

TEST_F(Output, NoMemoryFreesThePendingCharacters) {
  Emit(0, {0}, 50, Syllable(0));
  sylla32::SetResultNodeAllocationLimit(0);
  EXPECT_EQ(sylla32::EmitRingChar(0, ctx.get()), -1);
  // The limit is not part of the context, so leaving it at 0 would fail allocations in later
  // tests.
  sylla32::SetResultNodeAllocationLimit(-1);
  EXPECT_EQ(ctx->pendingFirst, nullptr);
  EXPECT_TRUE(ctx->failed);
}

}  // namespace
