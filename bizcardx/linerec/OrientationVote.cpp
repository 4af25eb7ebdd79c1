// The orientation vote over the card's lines, and the classification of one
// piece in its quarter turns.
#include "OrientationVote.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Classifier.h"
#include "EngineState.h"
#include "LineRecognition.h"
#include "Reorient.h"
#include "bizcardx/Card50.h"
#include "chinese/ClassTables.h"
#include "chinese/Classifier.h"
#include "chinese/GlyphFeature.h"
#include "chinese/GlyphNormalise.h"

namespace {

// The largest 16-bit value, so a turn without a reading never beats one that has a smaller
// distance.
constexpr uint16_t kUnread = 0xFFFF;

void ClassifyHanziGlyph(const uint8_t* glyph, uint16_t* cls, uint16_t* distance) {
  GlyphFeature feature{};
  Card_GlyphFeature(glyph, &feature);
  CandidateSet cs{};
  if (Card_ClassifyHanzi(cs.codes, cs.rawCodes, feature, cs.distances) != 0) {
    *cls = kNoClass;
    *distance = kUnread;
    return;
  }
  // The priors work on the distances, so they come before the sort; entry 0 is what the caller
  // gets.
  Card_ApplyCodePriors(cs.distances, cs.codes, cs.rawCodes);
  Card_SortCandidates(cs.codes, cs.rawCodes, cs.distances);
  *cls = cs.codes[0];
  *distance = cs.distances[0];
}

// The Latin classifier trims its input in place: it reads a copy, so the
// piece can still be given its half turn.
void ClassifyLatinPiece(LatinRunContext& run, const uint8_t* bits, int width, int height, uint16_t* code,
                        uint16_t* distance) {
  // The copy has a fixed size; Card_CopyPieceBitmap refuses pieces above the same limit.
  uint8_t copy[kLatinPieceRoom];
  std::memcpy(copy, bits, static_cast<size_t>((width + 7) / 8 * height));
  uint16_t codes[10] = {}, distances[10] = {}, attributes[10] = {};
  uint8_t features[64];
  const int n = Latin_DecodeClassString(run, copy, width, height, codes, distances, attributes, features);
  *code = n > 0 ? codes[0] : 0;
  *distance = n > 0 ? distances[0] : kUnread;
}

// kNoClass is included, so a failed reading is not taken for a Hanzi.
bool IsAsciiOrSymbol(int cls) { return cls >= kAsciiFirstClass && cls <= kNoClass; }

}  // namespace

OrientationClassifiers Card_DefaultOrientationClassifiers() {
  return {&ClassifyHanziGlyph, &ClassifyLatinPiece};
}

OrientationClassifiers& Card_OrientationClassifiers() {
  static OrientationClassifiers table = Card_DefaultOrientationClassifiers();
  return table;
}

// Tells whether a letter counts as evidence for a turn. For kind 0 the class is shifted so that
// kAsciiFirstClass becomes 0x21: kAsciiFirstClass + 32 gives 0x41, 'A', and the answer 1. Letters
// such as H, O and X, which look the same upside down, are absent. The c > 0 test matters because
// strchr would also find the terminating zero.
int Card_IsTurnTellingLetter(int cls, int kind) {
  const int c = kind == 0 ? cls - (kAsciiFirstClass - 0x21) : cls;
  return c > 0 && c < 0x80 && std::strchr("3457ACFGJKLQRTacejkrt", c) != nullptr ? 1 : 0;
}

// These four classes end the turning in Card_ClassifyTurnsChinese and keep a piece from voting.
int Card_IsTurnBlindHanzi(int cls) {
  return cls == 2308 || cls == 3245 || cls == 3619 || cls == 935 ? 1 : 0;
}

// Turns the glyph clockwise, one byte per pixel: row 0, column 0 moves to row 0, column 63.
// Without the copy, pixels would be overwritten before they are read.
void Card_TurnGlyphQuarter(uint8_t* glyph) {
  uint8_t old[64 * 64];
  std::memcpy(old, glyph, sizeof old);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) glyph[r * 64 + c] = old[(63 - c) * 64 + r];
}

// The bounds are inclusive. No bitmap height is passed in, so the caller must keep bottom inside
// the bitmap.
int32_t Card_CopyPieceBitmap(uint8_t* room, const uint8_t* bitmap, int stride, int left, int right,
                             int top, int bottom) {
  if (left < 0 || right < left || top < 0 || bottom < top || right >= 8 * stride)
    return kCardBadArgument;
  // Equals (width + 7) / 8: nine columns need (8 + 8) / 8 = 2 bytes.
  const int outStride = (right - left + 8) / 8;
  if (outStride * (bottom - top + 1) > kLatinPieceRoom) return kCardBadArgument;
  std::memset(room, 0, static_cast<size_t>(outStride * (bottom - top + 1)));
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* src = bitmap + static_cast<size_t>(y) * stride;
    uint8_t* dst = room + (y - top) * outStride;
    for (int x = left; x <= right; ++x)
      if ((src[x >> 3] >> (7 - (x & 7))) & 1) dst[(x - left) >> 3] |= 0x80 >> ((x - left) & 7);
  }
  return 0;
}

// Reads the glyph in up to four quarter turns, turning it in place, and returns the number of
// readings. A vertical line's glyph gets an extra quarter first, so there index 3 is the glyph as
// stored and 1 its half turn, the same numbering as in Card_ClassifyTurnsLatin.
int Card_ClassifyTurnsChinese(uint8_t* glyph, int vertical, TurnResult* result) {
  const OrientationClassifiers& classify = Card_OrientationClassifiers();
  result->kind = 0;
  result->best = 0;
  std::fill(std::begin(result->distance), std::end(result->distance), kUnread);
  if (vertical) Card_TurnGlyphQuarter(glyph);
  uint16_t smallest = kUnread;
  for (int t = 0; t < 4; ++t) {
    uint16_t c = 0, d = kUnread;
    classify.hanzi(glyph, &c, &d);
    result->cls[t] = c;
    result->distance[t] = d;
    if (d < smallest) smallest = d, result->best = static_cast<uint16_t>(t);
    const bool symbol = c >= kAsciiFirstClass && c < kNoClass;
    const bool sideways = vertical ? (t == 1 || t == 3) : (t == 0 || t == 2);
    // Three readings end the search: a turn-blind class, a Hanzi under 200 on the first try, and a
    // symbol under 200 that tells no turn, met in the stored position or its half turn. Turns not
    // tried keep kUnread.
    if (Card_IsTurnBlindHanzi(c) || (t == 0 && d < 200 && !IsAsciiOrSymbol(c)) ||
        (symbol && d < 200 && !Card_IsTurnTellingLetter(c, 0) && sideways))
      return t + 1;
    if (t < 3) Card_TurnGlyphQuarter(glyph);
  }
  return 4;
}

int Card_ClassifyTurnsLatin(LatinRunContext& run, TurnResult* result, uint8_t* pieceBitmap, int vertical) {
  const OrientationClassifiers& classify = Card_OrientationClassifiers();
  result->kind = 16;
  std::fill(std::begin(result->distance), std::end(result->distance), kUnread);
  const int first = vertical ? 3 : 0, half = vertical ? 1 : 2;
  result->best = static_cast<uint16_t>(first);
  classify.latin(run, pieceBitmap, result->width, result->height, &result->cls[first], &result->distance[first]);
  // A close reading as a letter that tells no turn gets no vote, so the half turn is not read.
  if (result->distance[first] < 100 && !Card_IsTurnTellingLetter(result->cls[first], 16)) return 1;
  Card_TurnBitmapHalf(pieceBitmap, result->width, result->height, (result->width + 7) / 8);
  classify.latin(run, pieceBitmap, result->width, result->height, &result->cls[half], &result->distance[half]);
  if (result->distance[half] < result->distance[first]) result->best = static_cast<uint16_t>(half);
  return 2;
}

namespace {

// Whether the reading of a piece votes; may switch the line's mode.
bool Votes(const TurnResult& t, int32_t script, int* mode) {
  const int c = t.cls[t.best], d = t.distance[t.best];
  if (t.kind == 16) return d < 400 && Card_IsTurnTellingLetter(c, 16);
  const bool symbol = IsAsciiOrSymbol(c);
  if ((!symbol && d >= 300) || Card_IsTurnBlindHanzi(c)) return false;
  // The switch to Latin holds for the rest of the line even if this piece casts no vote, since
  // Latin pieces return above before the mode is touched.
  if (symbol) {
    *mode = 16;
    return d < 400 && Card_IsTurnTellingLetter(c, 0);
  }
  if (script != 16) *mode = 255;
  return true;
}

}  // namespace

// Adds up votes for the four turns across the lines, in reading order, until one turn wins. A
// return of 0 with orientation 255 means that none did.
int32_t Card_VoteOrientation(CardRun& run, LineImage* lines, const int32_t* order, int lineCount,
                             LinePiece* pieces, const LinePieceSpan* spans, uint8_t* orientation) {
  *orientation = 255;
  if (lineCount == 1) {
    *orientation = 0;
    return 0;
  }
  int most = 0;
  for (int k = 0; k < lineCount; ++k) most = std::max<int>(most, spans[k].pieceCount);
  std::unique_ptr<uint8_t[]> glyph(new (std::nothrow) uint8_t[64 * 64]);
  std::unique_ptr<uint8_t[]> latinRoom(new (std::nothrow) uint8_t[kLatinPieceRoom]);
  std::unique_ptr<uint16_t[]> pieceOrder(new (std::nothrow) uint16_t[std::max(most, 1)]);
  if (!glyph || !latinRoom || !pieceOrder) return kCardNoMemory;
  int votes[4] = {0, 0, 0, 0};
  TextRowBox rows[kTextRowRoom];
  for (int k = 0; k < lineCount; ++k) {
    const LineImage& line = lines[order[k]];
    const LinePieceSpan& span = spans[order[k]];
    if (line.bits == nullptr) continue;
    const int v = line.direction != 0 ? 1 : 0;
    int length, thickness;
    Card_LineExtent(line, &length, &thickness);
    const int stride = (length + 7) / 8;
    int rowCount = 0;
    const int32_t split = Card_SplitTextRows(rows, &rowCount, kTextRowRoom, line.bits, length,
                                             thickness);
    if (split < 0) return split;
    // Lines of several rows sit out, as do those with fewer than two pieces, for which the picker
    // would find nothing.
    if (rowCount != 1 || span.pieceCount < 2) continue;
    const int rowHeight = rows[0].bottom - rows[0].top + 1;
    LinePiece* own = pieces + span.firstPiece;
    const int n = span.pieceCount;
    const int typicalHeight = Card_TypicalPieceHeight(own, n);
    int typicalWidth = -1;
    const int32_t widthStatus = Card_TypicalPieceWidth(&typicalWidth, own, n, rowHeight);
    if (widthStatus < 0) return widthStatus;
    if (typicalHeight < 10 || typicalHeight > 100 || typicalWidth < 10 || typicalWidth > 100)
      continue;
    Card_OrderPiecesByDensity(pieceOrder.get(), own, n);
    int mode = run.script == 16 || run.settings.scriptMode == 16 ? 16 : 255;
    int votesCast = 0;
    // weight counts classifier readings: a piece read in all four turns costs 4, so four such
    // pieces use up the line. Skipped pieces cost nothing, but the picker has marked them as
    // tested, so the loop still ends.
    for (int weight = 0; weight < 16;) {
      const int k2 = Card_PickOrientationPiece(pieceOrder.get(), own, n, mode, typicalHeight,
                                               typicalWidth, votesCast);
      if (k2 < 0) break;
      const LinePiece& p = own[k2];
      TurnResult turn{};
      int classified;
      if (mode == 16) {
        turn.width = static_cast<uint16_t>(p.right - p.left + 1);
        turn.height = static_cast<uint16_t>(p.bottom - p.top + 1);
        // A piece that does not fit the room is skipped, as one that cannot be normalised.
        if (Card_CopyPieceBitmap(latinRoom.get(), line.bits, stride, p.left, p.right, p.top,
                                 p.bottom) != 0)
          continue;
        classified = Card_ClassifyTurnsLatin(run.latin, &turn, latinRoom.get(), v);
      } else {
        const int32_t prepared = Card_PrepareGlyphFromBitmap(glyph.get(), line.bits, stride, p.left,
                                                             p.right, p.top, p.bottom);
        if (prepared == kCardNoMemory) return prepared;
        if (prepared != 0) continue;
        classified = Card_ClassifyTurnsChinese(glyph.get(), v, &turn);
      }
      weight += classified;
      if (!Votes(turn, run.script, &mode)) continue;
      const int r = turn.best, d = turn.distance[r];
      int second = 0xFFFF, other = INT32_MIN;
      for (int t = 0; t < 4; ++t)
        if (t != r) second = std::min<int>(second, turn.distance[t]);
      // A distance of 150 against 260 earns 4, while 250 against 360 has the same margin of 110
      // but earns 2. Untried turns stand at 0xFFFF, so a good reading that stopped the search on
      // its first try earns 4.
      const int w = second - d >= 200 || (second - d >= 100 && d < 200) ? 4 : 2;
      votes[r] += w;
      ++votesCast;
      for (int t = 0; t < 4; ++t)
        if (t != r) other = std::max(other, votes[t]);
      // Two votes of 4 for one turn and none elsewhere decide it; 10 against 4 leads by just 6, so
      // the vote goes on. At 16 the lead no longer matters.
      if ((votes[r] >= 8 && votes[r] - other >= 8) || votes[r] >= 16) {
        *orientation = static_cast<uint8_t>(r);
        return 0;
      }
    }
  }
  return 0;
}
