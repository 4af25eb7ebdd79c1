/*
 * Cuts one box out of the page bitmap, derives its glyph features and obtains candidates for it.
 * ExtractPieceBits fills ctx->pieceBits, which both the feature steps and the recognizer calls
 * then read. The features stay in record and ctx for later re-scoring, whichever recognizer
 * answers.
 */
#include "recog/PieceClassifier.h"

#include <cstring>

#include "recog/ClassCodes.h"
#include "recog/GlyphkEntries.h"

namespace sylla32 {
namespace {

inline constexpr int kPieceAreaLimit = 80000;
inline constexpr int kAcceptedDistance = 100;

}  // namespace

void ExtractPieceBits(const uint8_t* image, int pageWidth, int pageHeight, int left, int top, int right,
                      int bottom, uint8_t* dest) {
  // Rounds the pixel count up to whole bytes: left 3 and right 12 are 10 pixels, and 17 / 8 gives
  // 2 bytes.
  const int outBytes = (right - left + 8) / 8;
  const size_t srcBytes = (static_cast<size_t>(pageWidth) + 7) / 8;
  const int x0 = left < 0 ? 0 : left;
  const int x1 = right >= pageWidth ? pageWidth - 1 : right;
  for (int y = top; y <= bottom; ++y) {
    uint8_t* out = dest + static_cast<size_t>(y - top) * outBytes;
    std::memset(out, 0, outBytes);
    if (y < 0 || y >= pageHeight) continue;
    const uint8_t* src = image + static_cast<size_t>(y) * srcBytes;
    // Whole bytes can be copied only if the box starts on a byte boundary and lies within the
    // page's columns; otherwise bits are moved one by one.
    if ((left & 7) == 0 && left >= 0 && x1 == right) {
      std::memcpy(out, src + (left >> 3), static_cast<size_t>(outBytes));
    } else {
      for (int x = x0; x <= x1; ++x)
        if ((src[x >> 3] >> (7 - (x & 7))) & 1) out[(x - left) >> 3] |= static_cast<uint8_t>(0x80 >> ((x - left) & 7));
    }
    const int tail = (right - left + 1) & 7;
    // The byte copy can bring in pixels beyond the right bound. For 10 columns tail is 2 and the
    // mask 0xC0 keeps the top two bits.
    if (tail != 0) out[outBytes - 1] &= static_cast<uint8_t>(0xFF00 >> tail);
  }
}

int ClassifyPiece(const uint8_t* image, int pageWidth, int pageHeight, int a1, int a2, int b1, int b2,
                  int refAlong, int refAcross, GlyphFeatureRecord* record, GlyphCandidates* result, int mode,
                  int jamoAllowed, WorkContext* ctx) {
  const int along = a2 - a1 + 1, across = b2 - b1 + 1;
  ctx->width = along;
  ctx->height = across;
  if (along <= 0 || across <= 0) return 0;
  // The low three bits of the area are ignored, so 80007 still passes and 80008 is refused.
  if (((along * across) & ~7) > kPieceAreaLimit) return 0;

  int left = a1, top = b1, right = a2, bottom = b2;
  if (mode != kModeHorizontal) {
    left = b1;
    top = a1;
    right = b2;
    bottom = a2;
  }
  const int w = right - left + 1, h = bottom - top + 1;
  ExtractPieceBits(image, pageWidth, pageHeight, left, top, right, bottom, ctx->pieceBits);

  // The 32 x 32 reduction works from the record alone, so normalisation has to fill it first.
  NormalizeGlyph64(ctx->pieceBits, record, w, h);
  ReduceGlyph32(record);
  MeasureGlyphRuns(record, ctx);
  MeasureGlyphProfiles(*record, ctx);

  auto* handle = static_cast<GlyphkHandle*>(ctx->classifier);
  // Long thin boxes count as odd: 40 x 14 just qualifies, since 42 >= 42. A 12 x 6 box fails that
  // test but passes the second one.
  const bool odd = along + 2 >= 3 * across || (across < 8 && along >= 2 * across) || across + 2 >= 3 * along;
  const bool small = !odd && (2 * along < refAlong || 2 * across < refAcross);
  if (odd || small) {
    const int n = Glyphk().recgC(handle, ctx->pieceBits, w, h, result, mode);
    // This answer stands only if it is close enough and is no jamo where jamo are barred;
    // otherwise the call below receives the same result buffer.
    if (n >= 1 && result->dist[0] <= kAcceptedDistance && (result->code[0] < kFirstJamo || jamoAllowed != 0))
      return n;
  }
  // Only the exact value 1 selects recgA, although the test above accepts any nonzero jamoAllowed.
  const int n = jamoAllowed == 1 ? Glyphk().recgA(handle, ctx->pieceBits, w, h, result, mode)
                                 : Glyphk().recgD(handle, ctx->pieceBits, w, h, result, mode);
  return n < 0 ? 0 : n;
}

}  // namespace sylla32
