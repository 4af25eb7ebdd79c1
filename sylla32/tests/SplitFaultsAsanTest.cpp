// Splitting and re-scoring on input that walks to the ends of their arrays,
// under AddressSanitizer and UndefinedBehaviorSanitizer: a full line whose
// every box splits, glyphs and profiles with ink at their ends, components
// that make the merge scan run off its list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "SplitTestSupport.h"
#include "recog/JamoStructure.h"
#include "recog/ShapeRules.h"
#include "recog/SyllableKeyTables.h"
#include "recog/TouchingSplit.h"
#include "sylla32/sylla32.h"

namespace {

using sylla32_test::Page;
using sylla32_test::ScriptedGlyphk;

int WholePoorPartsGood(int ordinal, int, int, int, GlyphCandidates* out) {
  return ScriptedGlyphk::One(out, ordinal == 4 || ordinal == 8 ? 1 : 0, ordinal == 4 || ordinal == 8 ? 30 : 300);
}

TEST(SplitFaults, FullLineOfSplittingBoxesKeepsToTheCommittedRoom) {
  ScriptedGlyphk glyphk(WholePoorPartsGood);
  constexpr int kBoxes = 255, kW = 27, kGap = 10;
  Page page(20 + kBoxes * (kW + kGap), 60);
  for (int b = 0; b < kBoxes; ++b)
    for (int s = 0; s < 3; ++s) {
      const int x = 10 + b * (kW + kGap) + 12 * s;
      page.Fill(x, 10, x + 2, 39);  // three strokes with blank columns between
    }
  sylla32_test::SegmentationBuilder seg;
  seg.AddRow(kBoxes, 10, 10, kW, 30, kGap);
  std::string folder;
  _regioninfo* out = TQ_SYLLA32_RecogIdx_NODYNAMIC(page.data(), page.width, page.height, seg.head(), 0,
                                                   folder.data(), nullptr, nullptr, nullptr);
  ASSERT_NE(out, nullptr);
  int chars = 0;
  for (const ResultLine* l = out->first; l != nullptr; l = l->next)
    for (const ResultChar* c = l->first; c != nullptr; c = c->next) ++chars;
  // 170 boxes split into three fill 510 of the 512 records; the rest stay whole.
  EXPECT_EQ(chars, 170 * 3 + (kBoxes - 170));
  TQ_SYLLA32_FreeInfo(out);
}

// Profiles and glyphs with ink at their first and last rows and columns.
void ExtremeProfiles(sylla32::GlyphProfiles& p, int value) {
  for (auto* a : {p.RowLeftRun, p.RowRightRun, p.RowRightRun2, p.RowLeftMargin, p.ColBottomRun, p.ColBottomMargin})
    std::fill(a, a + 32, value);
}

TEST(SplitFaults, JamoChecksStayInsideTheProfiles) {
  auto ctx = std::make_unique<sylla32::WorkContext>();
  auto record = std::make_unique<sylla32::GlyphFeatureRecord>();
  for (int fill : {0, 1}) {
    for (auto& row : record->glyph32) std::fill(std::begin(row), std::end(row), fill);
    for (auto& row : record->glyph64) std::fill(std::begin(row), std::end(row), fill);
    for (int value : {0, 8, 10, 29, 31, 32}) {
      ExtremeProfiles(ctx->profiles, value);
      for (int cls = 0; cls < sylla32::kSyllableCount; ++cls) {
        int32_t codes[16] = {cls, -1};
        int32_t dists[16] = {100};
        sylla32::RescoreByJamoStructure(codes, dists, *record, ctx.get());
      }
    }
  }
  // Alternating rows: edges everywhere, up to the last row.
  for (int r = 0; r < 32; ++r) {
    ctx->profiles.RowRightRun[r] = ctx->profiles.RowRightRun2[r] = ctx->profiles.RowLeftRun[r] = r % 2 ? 31 : 0;
    ctx->profiles.ColBottomRun[r] = r % 2 ? 31 : 0;
  }
  std::fill(std::begin(ctx->profiles.RowLeftRun) + 12, std::end(ctx->profiles.RowLeftRun), 31);
  for (int cls = 0; cls < sylla32::kSyllableCount; ++cls) {
    int32_t codes[16] = {cls, -1};
    int32_t dists[16] = {100};
    sylla32::RescoreByJamoStructure(codes, dists, *record, ctx.get());
  }
}

TEST(SplitFaults, ShapeRulesWalkWithinTheRecord) {
  auto ctx = std::make_unique<sylla32::WorkContext>();
  auto record = std::make_unique<sylla32::GlyphFeatureRecord>();
  sylla32::LineSizes sizes{};
  sizes.refAlong = sizes.refAcross = 30;
  sizes.halfAcross = sizes.halfAlong = 15;
  sizes.twoThirdsAcross = 20;
  for (int pattern = 0; pattern < 4; ++pattern) {
    for (int k = 0; k < 64; ++k) {
      const int v = pattern == 0 ? 0 : pattern == 1 ? 62 : pattern == 2 ? (k % 2) * 62 : k;
      record->RowCount[k] = record->ColCount[k] = v;
      record->RowRunCount[k] = record->ColRunCount[k] = pattern == 3 ? k % 8 : v % 7;
      record->ColTop[k] = record->RowLeft[k] = pattern == 0 ? -1 : v == 0 ? -1 : 63 - v / 2;
      record->ColFirstRunEnd[k] = record->RowFirstRunEnd[k] = pattern == 0 ? -1 : 63;
    }
    for (int b = 0; b < 16; ++b) record->RowRunHistogram[b] = record->ColRunHistogram[b] = pattern * 20;
    ctx->vertical = pattern % 2;
    for (int first = 0; first < 7479; first += 1) {
      int32_t codes[16] = {first, (first + 1) % 7479, 7302, 7420, 2342, 1107, 7351, 7341, 7349, 1603, -1};
      int32_t dists[16] = {120, 110, 100, 90, 80, 70, 60, 50, 40, 30};
      sylla32::RescoreByShape(codes, dists, sizes, *record, 10 + pattern * 10, 40 - pattern * 5, ctx.get());
    }
  }
}

TEST(SplitFaults, StackedComponentsRunTheMergeScanToTheListEnd) {
  // Components sharing their columns: the ordering scan never finds one
  // starting right of the first and reaches the end of the list.
  Page p(40, 60);
  p.Fill(0, 40, 39, 44);
  p.Fill(5, 0, 30, 10);
  p.Fill(8, 20, 25, 30);
  p.Fill(0, 50, 10, 59);
  ScriptedGlyphk glyphk(sylla32_test::PartDistances(std::vector<int>(50, 200)));
  auto ctx = sylla32_test::SplitContext();
  std::vector<sylla32::PartRecord> parts(500);
  sylla32::SplitTouchingPiece(p.data(), 40, 60, 0, parts.data(), sylla32_test::Piece(0, 40, 0, 60), ctx.get());
  // CheckVowelO on a glyph without any component reads no component record.
  auto blank = std::make_unique<sylla32::GlyphFeatureRecord>();
  ctx->jamoRecord = blank.get();
  ExtremeProfiles(ctx->profiles, 31);
  EXPECT_EQ(sylla32::CheckVowelO(0, ctx.get()), 0);
}

}  // namespace
