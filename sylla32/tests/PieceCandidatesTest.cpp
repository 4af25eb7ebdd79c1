// The piece step after classification: the split decision rule by rule and
// the sub-pieces of a split entering the ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "SplitTestSupport.h"
#include "recog/PieceCandidates.h"
#include "recog/ResultNodes.h"

namespace {

using sylla32_test::ScriptedGlyphk;

// The rows sit on either side of a limit where there is one, so an off-by-one shows up by name:
// code 0 is kept whole at 105 and split at 106, code 2350 is split from 86. Shape can overrule
// distance: at 500 a piece 57 x 28 stays whole, since 57 exceeds 2 x 28, while 56 x 28 is split.
TEST(PieceCandidates, SplitDecisionRulesInOrder) {
  struct Case {
    const char* name;
    int code, d, W, H;
    // ink is not counted over W x H: 2306 is more than 28 x 28 = 784 and still passes as a share
    // of 59.
    int type, ink, flags;
    bool split;
    // Differs from 0 only for code 7369, and there even when no split follows, as on the 15 x 15
    // piece.
    int hint;
  };
  const Case cases[] = {
      {"syllable at 105", 0, 105, 28, 28, 0, 1000, 0, false, 0},
      {"syllable at 106", 0, 106, 28, 28, 0, 1000, 0, true, 0},
      {"hanja at 85", 2350, 85, 28, 28, 0, 1000, 0, false, 0},
      {"hanja at 86", 2350, 86, 28, 28, 0, 1000, 0, true, 0},
      {"digit at 86", 7238, 86, 28, 28, 0, 1000, 0, true, 0},
      {"jamo at 86", 7478, 86, 28, 28, 0, 1000, 0, true, 0},
      {"che below 115", 1813, 114, 28, 28, 0, 1000, 0, false, 0},
      {"che at 115", 1813, 115, 28, 28, 0, 1000, 0, true, 0},
      {"r taller than wide", 7291, 200, 20, 28, 0, 1000, 0, false, 0},
      {"r square", 7291, 200, 28, 28, 0, 1000, 0, true, 0},
      {"wide piece", 0, 500, 57, 28, 0, 1000, 0, false, 0},
      {"twice as wide", 0, 500, 56, 28, 0, 1000, 0, true, 0},
      {"infinity on a wide piece", 7369, 0, 57, 28, 0, 1000, 0, true, 2},
      {"u of box type 2", 7294, 0, 28, 28, 2, 1000, 0, true, 0},
      {"u of box type 1", 7294, 0, 28, 28, 1, 1000, 0, false, 0},
      {"small piece", 0, 200, 15, 15, 0, 1000, 0, false, 0},
      {"infinity on a small piece", 7369, 0, 15, 15, 0, 1000, 0, false, 2},
      {"small across only", 0, 200, 16, 15, 0, 1000, 0, true, 0},
      {"ink share 59", 0, 200, 28, 28, 0, 2306, 0, true, 0},
      {"ink share 60", 0, 200, 28, 28, 0, 2307, 0, false, 0},
      {"nak below 120", 297, 119, 28, 28, 0, 1000, 0, false, 0},
      {"nak at 120", 297, 120, 28, 28, 0, 1000, 0, true, 0},
      {"double bracket below 120", 7421, 119, 28, 28, 0, 1000, 0, false, 0},
      {"flag 0x20", 0, 500, 28, 28, 0, 1000, 0x20, false, 0},
  };
  for (const Case& c : cases) {
    auto ctx = sylla32_test::NewContext();
    ctx->type = c.type;
    ctx->inkCount = c.ink;
    ctx->current.flags = static_cast<uint8_t>(c.flags);
    // No row expects -1, so a call that leaves hint unwritten fails even where 0 is due.
    int hint = -1;
    EXPECT_EQ(sylla32::DecideSplit(c.code, c.d, c.W, c.H, *ctx, &hint), c.split) << c.name;
    EXPECT_EQ(hint, c.hint) << c.name;
  }
}

// Ten part candidates each; the whole piece read at distance 300.
struct SplitPiece {
  std::unique_ptr<sylla32::WorkContext> ctx = sylla32_test::SplitContext();
  explicit SplitPiece(int along) {
    // Columns 18..21 between the two blocks are empty. The piece starts at 100, so with along = 40
    // the parts are expected at 100 and 122.
    sylla32_test::Page p = sylla32_test::Blocks(along, 30, {{0, 17}, {22, along - 1}});
    std::copy(p.bits.begin(), p.bits.end(), ctx->pieceBits);
    ctx->current = sylla32_test::Piece(100, along, 100, 30);
    ctx->width = along;
    ctx->height = 30;
    ctx->inkCount = 100;
    // Code 0 at 300 is well over its limit of 105 and the ink is low, so neither keeps the piece
    // whole; width, room and the switch are left to the tests.
    ctx->codes[0] = 0;
    ctx->dists[0] = 300;
    ctx->codes[1] = -1;
    ctx->ring[0].gapClass = 1;
    // Preset to 1 so that the test can see the slots after the first being cleared.
    for (int k = 1; k < 3; ++k) ctx->ring[k].gapClass = ctx->ring[k].lineStart = 1;
  }
  // The body runs before the member ctx is destroyed, so the pending list can still be reached.
  ~SplitPiece() { sylla32::FreeResultChars(ctx->pendingFirst); }
};

// Answers 4 and 8 carry ten candidates, 2400..2409 at distances 40..49; the others are code 0
// alone at 50. The ring test expects 2400 first in both parts, so it depends on the order of the
// glyphk calls.
int TenParts(int ordinal, int, int, int, GlyphCandidates* out) {
  if (ordinal != 4 && ordinal != 8) return ScriptedGlyphk::One(out, 0, 50);
  for (int i = 0; i < 10; ++i) {
    out->code[i] = static_cast<uint16_t>(2400 + i);
    out->dist[i] = static_cast<uint16_t>(40 + i);
  }
  return 10;
}

TEST(PieceCandidates, SubPiecesEnterTheRingInOrder) {
  ScriptedGlyphk glyphk(TenParts);
  SplitPiece s(40);
  sylla32::ProcessPieceCandidates(1, s.ctx->feature, s.ctx.get());
  ASSERT_EQ(s.ctx->pieceCounter, 2);
  ASSERT_EQ(s.ctx->committedCount, 2);
  EXPECT_EQ(s.ctx->committed[0].alongStart, 100);
  EXPECT_EQ(s.ctx->committed[1].alongStart, 122);
  for (int k = 0; k < 2; ++k) {
    const auto& slot = s.ctx->ring[k];
    EXPECT_EQ(slot.committedCodes[0], 2400) << k;
    EXPECT_EQ(slot.committedCodes[8], 2408) << k;
    EXPECT_EQ(slot.committedCodes[9], -1) << k;  // at most 9
  }
  EXPECT_EQ(s.ctx->ring[0].gapClass, 1);  // the space stays with the first
  EXPECT_EQ(s.ctx->ring[1].gapClass, 0);
  EXPECT_EQ(s.ctx->ring[1].lineStart, 0);
  EXPECT_EQ(s.ctx->ring[2].gapClass, 0);
}

TEST(PieceCandidates, WholePieceWhenSplittingIsOffTooWideOrOutOfRoom) {
  ScriptedGlyphk glyphk(TenParts);
  {
    SplitPiece wide(61);  // 2 x 30 < 61
    sylla32::ProcessPieceCandidates(1, wide.ctx->feature, wide.ctx.get());
    EXPECT_EQ(wide.ctx->pieceCounter, 1);
    EXPECT_TRUE(glyphk.calls.empty());
  }
  {
    SplitPiece full(40);
    full.ctx->committedCount = sylla32::kMaxCommittedPieces - 1;  // room for one part only
    sylla32::ProcessPieceCandidates(1, full.ctx->feature, full.ctx.get());
    EXPECT_EQ(full.ctx->pieceCounter, 1);
    EXPECT_EQ(full.ctx->committedCount, sylla32::kMaxCommittedPieces);
    EXPECT_EQ(full.ctx->committed[sylla32::kMaxCommittedPieces - 1].alongExtent, 40);
  }
  {
    // The switch is set without a context and outlives this block, so it must go back on for the
    // tests that run later.
    sylla32::SetPieceSplitting(false);
    SplitPiece off(40);
    sylla32::ProcessPieceCandidates(1, off.ctx->feature, off.ctx.get());
    sylla32::SetPieceSplitting(true);
    EXPECT_EQ(off.ctx->pieceCounter, 1);
  }
}

}  // namespace
