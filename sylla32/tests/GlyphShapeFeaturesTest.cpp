// Glyph normalisation, reduction, run statistics and profiles of a piece.
#include <gtest/gtest.h>

#include <memory>

#include "ScriptedGlyphk.h"
#include "SegmentationBuilder.h"
#include "glyph/GlyphShapeFeatures.h"
#include "recog/WorkContext.h"

namespace {

using sylla32::GlyphFeatureRecord;
using sylla32_test::Page;

// Runs the four measuring steps in their required order: the 32 x 32 glyph is reduced from the
// normalised 64 x 64 one, and the runs and profiles are measured after both exist. The context is
// large, with a bitmap of 80007 bytes among its arrays, so it lives on the heap; rec() refers into
// it and is valid as long as the Glyph.
struct Glyph {
  std::unique_ptr<sylla32::WorkContext> ctx = std::make_unique<sylla32::WorkContext>();
  GlyphFeatureRecord& rec() { return ctx->feature; }
  explicit Glyph(Page& p) {
    sylla32::NormalizeGlyph64(p.data(), &rec(), p.width, p.height);
    sylla32::ReduceGlyph32(&rec());
    sylla32::MeasureGlyphRuns(&rec(), ctx.get());
    sylla32::MeasureGlyphProfiles(rec(), ctx.get());
  }
};

TEST(GlyphShapeFeatures, InkInTheUpperHalfOnlyIsSqueezedUp) {
  Page p(10, 20);
  p.Fill(0, 0, 9, 4);
  Glyph g(p);
  // The expected rows fit source = r * (height - 1) / 62: 16 * 19 / 62 is 4, still ink, and 17 *
  // 19 / 62 is 5, paper. The scale comes from the full 20 rows, so the ink is not stretched to
  // fill the glyph.
  EXPECT_EQ(g.rec().glyph64[16][32], 1);  // source row 4
  EXPECT_EQ(g.rec().glyph64[17][32], 0);
  EXPECT_EQ(g.rec().glyph64[62][32], 0);
  EXPECT_EQ(g.rec().BandCount, 1);
}

TEST(GlyphShapeFeatures, InkOnlyInColumnZeroSamplesTheWholeWidth) {
  Page p(10, 10);
  p.Fill(0, 0, 0, 9);
  Glyph g(p);
  for (int r = 1; r <= 62; ++r) {
    // Column 0 is border and stays blank. By the same scale, 6 * 9 / 62 is 0, the inked source
    // column, and 7 * 9 / 62 is 1.
    EXPECT_EQ(g.rec().glyph64[r][0], 0);
    EXPECT_EQ(g.rec().glyph64[r][1], 1);
    EXPECT_EQ(g.rec().glyph64[r][6], 1);
    EXPECT_EQ(g.rec().glyph64[r][7], 0);
  }
  EXPECT_EQ(g.rec().RowLeft[30], 1);
  EXPECT_EQ(g.rec().RowFirstRunEnd[30], 6);
}

TEST(GlyphShapeFeatures, EmptyPiece) {
  Page p(12, 12);
  Glyph g(p);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) ASSERT_EQ(g.rec().glyph64[r][c], 0);
  for (int r = 0; r < 32; ++r) {
    EXPECT_EQ(g.ctx->profiles.RowLeftMargin[r], 32);
    EXPECT_EQ(g.ctx->profiles.ColBottomMargin[r], 32);
    EXPECT_EQ(g.ctx->profiles.ColBottomRun[r], 0);
    for (int c = 0; c < 32; ++c) ASSERT_EQ(g.rec().glyph32[r][c], 0);
  }
  // The ink count starts from 1, so a blank piece does not give 0.
  EXPECT_EQ(g.ctx->inkCount, 1);
  // -1 marks a row or column without ink, as 0 would be a real position.
  EXPECT_EQ(g.rec().ColTop[10], -1);
  EXPECT_EQ(g.rec().ColFirstRunEnd[10], -1);
  EXPECT_EQ(g.rec().RowLeft[10], -1);
  EXPECT_EQ(g.rec().RowFirstRunEnd[10], -1);
  EXPECT_EQ(g.rec().BandCount, 0);
  // The run histogram covers 61 rows, one fewer than the 62 inside the border; the two-bar test
  // sees the same total.
  EXPECT_EQ(g.rec().RowRunHistogram[0], 61);
}

// Two vertical bars: every row of the glyph has two runs. A row of glyph32
// whose first ink lies past column 22 has no left run.
TEST(GlyphShapeFeatures, RunsAndProfilesOfTwoBars) {
  // At 32 pixels the scale is c * 31 / 62 = c / 2, so source columns 0 to 7 fill glyph columns 1
  // to 15, and 24 to 31 fill 48 to 62.
  Page p(32, 32);
  p.Fill(0, 0, 7, 31);
  p.Fill(24, 0, 31, 31);
  Glyph g(p);
  EXPECT_EQ(g.rec().RowRunCount[30], 2);
  EXPECT_EQ(g.rec().RowRunHistogram[2], 61);
  EXPECT_EQ(g.rec().ColRunCount[5], 1);
  EXPECT_EQ(g.rec().ColTop[5], 1);
  EXPECT_EQ(g.rec().ColFirstRunEnd[5], 62);
  EXPECT_EQ(g.rec().CornerSum, 4);
  EXPECT_EQ(g.rec().BandCount, 1);
  EXPECT_EQ(g.ctx->inkCount, 1 + 62 * 30);  // columns 1..15 and 48..62 of rows 1..62
  const sylla32::GlyphProfiles& pr = g.ctx->profiles;
  EXPECT_EQ(pr.RowLeftMargin[10], 0);
  // Cell 0 covers glyph columns 0 and 1, of which column 1 is ink. Two pixels of four are enough,
  // so the left bar is 8 cells wide and starts at the edge.
  EXPECT_EQ(pr.RowLeftRun[10], 8);
  EXPECT_EQ(pr.RowRightRun[10], 8);
  EXPECT_EQ(pr.RowRightRun2[10], 0);  // the left bar ends at column 7, not past 9
  EXPECT_EQ(pr.ColBottomMargin[3], 0);
  EXPECT_EQ(pr.ColBottomRun[3], 32);
  EXPECT_EQ(pr.ColBottomMargin[16], 32);

  Page right(32, 32);
  // Source column 30 begins at glyph column 60, which is cell 30, past the limit of 22; the run is
  // then 0 although the row has ink.
  right.Fill(30, 0, 31, 31);
  right.Fill(0, 0, 0, 0);  // keeps the sampled box the whole width
  Glyph r(right);
  EXPECT_GE(r.ctx->profiles.RowLeftMargin[10], 22);
  EXPECT_EQ(r.ctx->profiles.RowLeftRun[10], 0);
}

TEST(GlyphShapeFeatures, ReductionNeedsTwoOfFourPixels) {
  // make_unique clears the context, so the pixels set below are the sole ink.
  auto ctx = std::make_unique<sylla32::WorkContext>();
  GlyphFeatureRecord& rec = ctx->feature;
  rec.glyph64[10][10] = 1;
  // Both pixels fall in cell (10, 10), since 20 / 2 and 21 / 2 are both 10; being diagonal does
  // not matter.
  rec.glyph64[20][20] = rec.glyph64[21][21] = 1;
  sylla32::ReduceGlyph32(&rec);
  EXPECT_EQ(rec.glyph32[5][5], 0);
  EXPECT_EQ(rec.glyph32[10][10], 1);
}

TEST(GlyphShapeFeatures, EightBitEntryByPartWidth) {
  sylla32_test::ScriptedGlyphk glyphk;
  auto ctx = std::make_unique<sylla32::WorkContext>();
  // At a line thickness of 30 the choice of entry changes between part widths 9 and 10. The part
  // width selects the entry alone: the image passed on stays 64 wide.
  ctx->splitAcross = 30;
  GlyphCandidates out{};
  sylla32::ClassifyGlyph64(&ctx->feature.glyph64[0][0], 9, 30, &out, ctx.get());
  sylla32::ClassifyGlyph64(&ctx->feature.glyph64[0][0], 10, 30, &out, ctx.get());
  ASSERT_EQ(glyphk.calls.size(), 2u);
  EXPECT_EQ(glyphk.calls[0].ordinal, 8);
  EXPECT_EQ(glyphk.calls[1].ordinal, 4);
  EXPECT_EQ(glyphk.calls[1].w, 64);
  EXPECT_EQ(glyphk.calls[1].mode, 72);
}

}  // namespace
