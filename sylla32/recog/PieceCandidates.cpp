// Stand-ins until the shape rules and the splitting of touching pieces
// arrive: the list is committed as the classifier ranked it.
#include "recog/PieceCandidates.h"

#include "recog/CandidateRing.h"

namespace sylla32 {

void RescoreByShape(int32_t*, int32_t*, LineSizes, const GlyphFeatureRecord&, int, int, WorkContext*) {
  // Stand-in: the list stays as it is.
}

void ProcessPieceCandidates(int, const GlyphFeatureRecord&, WorkContext* ctx) {
  // Stand-in: no re-scoring and no split; the box is committed whole.
  if (ctx->committedCount < kMaxCommittedPieces) ctx->committed[ctx->committedCount++] = ctx->current;
  CommitCandidates(ctx->codes, ctx->dists, ctx->pieceCounter, 10, ctx);
  ++ctx->pieceCounter;
}

}  // namespace sylla32
