/*
 * Holds each piece back until its successor is known. Committing piece k fills one ring slot, then
 * sorts, decides and emits piece k - 1, so pieces must arrive with consecutive k. The calls share
 * the ring, the piece counter and the committed records of the work context.
 */
#include "recog/CandidateRing.h"

#include <algorithm>
#include <utility>

#include "recog/CharOutput.h"
#include "recog/ClassCodes.h"
#include "recog/ShapeRules.h"
#include "recog/SymbolContext.h"

namespace sylla32 {

void InitWorkContext(WorkContext* ctx) {
  if (ctx == nullptr) return;
  ctx->waitingLine = nullptr;
  ctx->pendingFirst = nullptr;
  ctx->pendingLast = nullptr;
  ctx->dict = nullptr;
  ctx->pieceCounter = 0;
  ctx->noDictionary = 0;
  ctx->modeLetter = 'H';
  ctx->classifier = nullptr;
  for (RingSlot& slot : ctx->ring) {
    std::fill_n(slot.codes, 10, -1);
    std::fill_n(slot.committedCodes, 10, -1);
    slot.gapClass = 0;
    slot.lineStart = 0;
  }
}

// The inner loop looks past n as far as the end mark, so a better entry behind the limit still
// moves forward: distances 30, 10, 20 with n = 2 become 10, 20 and the 30 is cut off.
int SortCandidates(int32_t* codes, int32_t* distances, int n) {
  int i = 0;
  for (; i < n && codes[i] != -1; ++i)
    for (int j = i + 1; j < kMaxCandidates && codes[j] != -1; ++j)
      if (distances[j] < distances[i]) {
        std::swap(codes[i], codes[j]);
        std::swap(distances[i], distances[j]);
      }
  if (i < kMaxCandidates) codes[i] = -1;
  return i;
}

int CommitCandidates(const int32_t* codes, const int32_t* distances, int k, int n, WorkContext* ctx) {
  RingSlot& slot = ctx->ring[k % 3];
  n = std::clamp(n, 0, kMaxCandidates - 1);
  int c = 0;
  for (; c < n && codes[c] != -1; ++c) {
    slot.codes[c] = slot.committedCodes[c] = codes[c];
    slot.dists[c] = slot.committedDists[c] = distances[c];
    slot.aux[c] = 0;
  }
  slot.codes[c] = slot.committedCodes[c] = -1;
  slot.record = ctx->committedCount > 0 ? ctx->committed[ctx->committedCount - 1] : ctx->current;
  if (k == 0) return 1;
  // Adding 2 steps back one slot without going negative: k = 4 fills slot 1 and settles slot 0,
  // which holds piece 3.
  RingSlot& previous = ctx->ring[(k + 2) % 3];
  SortCandidates(previous.codes, previous.dists, n);
  DecideSymbolByContext(k, ctx);
  EmitRingChar((k + 2) % 3, ctx);
  return 1;
}

void CommitSymbolPiece(char ch, WorkContext* ctx) {
  int cls = -1;
  // Finds digits and letters, whose lead byte is the character itself; the punctuation below has
  // two-byte outputs and needs fixed classes.
  for (int c = kFirstDigit; c <= 7447 && cls < 0; ++c)
    if (LeadByte(c) == static_cast<unsigned char>(ch)) cls = c;
  switch (ch) {
    case '%': cls = 7381; break;
    case ':': cls = 7305; break;
    case ';': cls = 7306; break;
    case '.': cls = 7303; break;
    case '/': cls = 7329; break;
    case '\\': cls = 7330; break;
    default:
      if (cls < 0) cls = kFirstSymbol;
  }
  ctx->codes[0] = cls;
  ctx->dists[0] = 0;
  ctx->codes[1] = -1;
  // The record goes in first because CommitCandidates copies the last committed one into the slot.
  if (ctx->committedCount < kMaxCommittedPieces) ctx->committed[ctx->committedCount++] = ctx->current;
  CommitCandidates(ctx->codes, ctx->dists, ctx->pieceCounter, 10, ctx);
  ++ctx->pieceCounter;
}

void RerankCandidates(uint16_t* codes16, uint16_t* distances16, LineSizes sizes, const GlyphFeatureRecord& record,
                      int width, int height, int count, WorkContext* ctx) {
  if (count < 1) return;
  const int n = std::min(count, 10);
  int32_t codes[kMaxCandidates], dists[kMaxCandidates];
  // Widened to 32 bits so that -1 can end the list.
  for (int i = 0; i < n; ++i) {
    codes[i] = codes16[i];
    dists[i] = distances16[i];
  }
  codes[n] = -1;
  RescoreByShape(codes, dists, sizes, record, width, height, ctx);
  SortCandidates(codes, dists, n);
  for (int i = 0; i < n; ++i) {
    codes16[i] = static_cast<uint16_t>(codes[i]);
    distances16[i] = static_cast<uint16_t>(dists[i]);
  }
}

}  // namespace sylla32
