/*
 * Takes a classified piece from raw candidates to the ring, either whole or as several parts.
 * Candidates are re-scored and sorted first, because the split decision looks only at the head.
 * The current lists in ctx are the working buffers throughout: a split overwrites them with the
 * candidates of one part after another, and each part is committed under its own piece number.
 */
#include "recog/PieceCandidates.h"

#include <atomic>

#include "recog/CandidateRing.h"
#include "recog/ClassSets.h"
#include "recog/ShapeRules.h"
#include "recog/TouchingSplit.h"

namespace sylla32 {
namespace {

std::atomic<bool> gSplitting{true};
std::atomic<bool> gRescoring{true};

constexpr int kGlyphInside = 62 * 62;

void Rescore(int W, int H, const GlyphFeatureRecord& record, WorkContext* ctx) {
  if (gRescoring) RescoreByShape(ctx->codes, ctx->dists, ctx->sizes, record, W, H, ctx);
  // Re-scoring can change the order, and the callers take entry 0 as the best candidate.
  SortCandidates(ctx->codes, ctx->dists, 10);
}

void CommitWhole(WorkContext* ctx) {
  // With committed full, the box record is left out, but the candidates still go to the ring and
  // the counter still advances.
  if (ctx->committedCount < kMaxCommittedPieces) ctx->committed[ctx->committedCount++] = ctx->current;
  CommitCandidates(ctx->codes, ctx->dists, ctx->pieceCounter, 10, ctx);
  ++ctx->pieceCounter;
}

}  // namespace

void SetPieceSplitting(bool enabled) { gSplitting = enabled; }
void SetShapeRescoring(bool enabled) { gRescoring = enabled; }

bool DecideSplit(int c, int d, int W, int H, const WorkContext& ctx, int* hint) {
  bool split = false;
  *hint = 0;
  // Order matters from here on, since later rules override earlier ones. Code 7369 at 14 x 15 is
  // first set to split and then cleared by the size rule; its hint stays 2, but the caller reads
  // it only on true.
  if ((d > 105 && c < 2350) || (d > 85 && c >= 2350 && c <= 7478)) split = true;
  if (c >= 7238 && c < 7300 && d > 85) split = true;
  if (d < 115 && IsClassChe(c)) split = false;
  if (c == 7291 && H > W) split = false;
  if (2 * H < W) split = false;
  if (c == 7369) {
    split = true;
    *hint = 2;
  }
  if (c == 7294 && ctx.type >= 2) split = true;
  if (W < 16 && H < 16) split = false;
  // Dense glyphs stay whole; of the 3844 inner pixels, 2307 are enough to reach 60 percent.
  if (ctx.inkCount * 100 / kGlyphInside >= 60) split = false;
  if ((c == 297 || c == 7420 || c == 7421) && d < 120) split = false;
  if ((ctx.current.flags & 0x20) != 0) split = false;
  return split;
}

void ProcessPieceCandidates(int count, const GlyphFeatureRecord& record, WorkContext* ctx) {
  // An empty list is committed too, so the piece keeps its place in the numbering.
  if (count <= 0 || ctx->codes[0] == -1) {
    CommitWhole(ctx);
    return;
  }
  Rescore(ctx->width, ctx->height, record, ctx);
  const int c = ctx->codes[0], d = ctx->dists[0];
  int hint = 0;
  if (c == -1 || !gSplitting || !DecideSplit(c, d, ctx->width, ctx->height, *ctx, &hint)) {
    CommitWhole(ctx);
    return;
  }
  ctx->bestUnsplit = d;
  ctx->splitAcross = ctx->current.lineAcrossExtent;
  ctx->forcedMiddle = hint;
  const PieceRecord box = ctx->current;
  const int n = SplitTouchingPiece(ctx->pieceBits, box.alongExtent, box.acrossExtent, ctx->vertical, ctx->parts,
                                   box, ctx);
  // Parts that would not fit the line's committed records leave the box whole.
  if (n <= 1 || ctx->committedCount + n > kMaxCommittedPieces) {
    CommitWhole(ctx);
    return;
  }
  for (int j = 0; j < n; ++j) {
    const PartRecord& part = ctx->parts[j];
    const int m = part.box.subCount;
    for (int i = 0; i < m; ++i) {
      ctx->codes[i] = part.codes[i];
      ctx->dists[i] = part.dists[i];
    }
    // The end mark must be set before re-scoring, or entries of the previous list would follow the
    // part's own.
    ctx->codes[m] = -1;
    ctx->width = part.box.alongExtent;
    ctx->height = part.box.acrossExtent;
    Rescore(ctx->width, ctx->height, record, ctx);
    ctx->committed[ctx->committedCount++] = part.box;
    CommitCandidates(ctx->codes, ctx->dists, ctx->pieceCounter, 9, ctx);
    ++ctx->pieceCounter;
    // Clears the slot of the following piece, so that old gap and line-start values aren't read
    // there: a counter now at 5 selects slot 2.
    RingSlot& next = ctx->ring[ctx->pieceCounter % 3];
    next.gapClass = 0;
    next.lineStart = 0;
  }
}

}  // namespace sylla32
