// Stand-ins for the script regions and the Chinese pass of a line, kept
// until those are built: a line is one Chinese region, and each column piece
// is read as one glyph. A horizontal line of a Latin card goes whole to the
// Latin line recogniser.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "card/Card50.h"
#include "card/EngineState.h"
#include "linerec/LatinLineRoad.h"
#include "linerec/LineRecognition.h"
#include "linerec/chinese/Classifier.h"
#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/GlyphFeature.h"
#include "linerec/chinese/GlyphNormalise.h"

int32_t Card_FindScriptRegions(ScriptRegion* regions, int* count, const LineImage*,
                               const LinePiece*, const LinePieceSpan* span, int length,
                               int thickness, int vertical) {
  regions[0] = {0,
                0,
                static_cast<int16_t>(length - 1),
                static_cast<int16_t>(thickness - 1),
                static_cast<int16_t>(vertical),
                0,
                static_cast<int16_t>(span->pieceCount - 1),
                0};
  *count = 1;
  return 0;
}

namespace {

// The text code of a class as two bytes: an ASCII byte and 0, or GBK.
void TextCode(uint16_t cls, uint8_t* out) {
  const uint16_t v = ClassCodeTable[cls < kClassCount ? cls : kNoClass];
  const uint8_t lo = static_cast<uint8_t>(v & 0xFF), hi = static_cast<uint8_t>(v >> 8);
  if (lo == hi && lo < 0x80) {
    out[0] = lo;
    out[1] = 0;
  } else {
    out[0] = lo;
    out[1] = hi;
  }
}

uint16_t FirstDigit(const CandidateSet& cs) {
  for (uint16_t c : cs.codes)
    if (c >= AsciiClass('0') && c <= AsciiClass('9'))
      return static_cast<uint16_t>('0' + (c - AsciiClass('0')));
  return 0;
}

}  // namespace

int32_t Card_RecogniseLineRegions(CharBuffer* card, LineImage* line, int length, int thickness,
                                  const ScriptRegion*, int, CharBuffer*, SegCharResult*) {
  if (line->bits == nullptr || length < 1 || thickness < 1) return 0;
  const int vertical = line->direction != 0;
  if (Card_CardScript == 16 && !vertical) return Card_ReadLatinLine(card, *line, length, thickness);
  std::unique_ptr<LinePiece[]> pieces(new (std::nothrow) LinePiece[kPieceRoom]);
  std::unique_ptr<uint8_t[]> mask(new (std::nothrow) uint8_t[(length + 7) / 8]);
  if (!pieces || !mask) return kCardNoMemory;
  int n = 0;
  Card_CutLineByColumns(pieces.get(), &n, 0, 0, mask.get(), line->bits, length, thickness);
  const int stride = (length + 7) / 8;
  int row = card->count > 0 ? card->chars[card->count - 1].row + 1 : 0;
  int rowStart = card->count;
  const int lineStart = card->count;
  uint8_t glyph[64 * 64];
  for (int k = 0; k < n; ++k) {
    const LinePiece& p = pieces[k];
    if (Card_PrepareGlyphFromBitmap(glyph, line->bits, stride, p.left, p.right, p.top, p.bottom) != 0)
      continue;
    if (vertical) {
      uint8_t turned[64 * 64];
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) turned[x * 64 + (63 - y)] = glyph[y * 64 + x];
      std::memcpy(glyph, turned, sizeof glyph);
    }
    if (card->count >= kCharRoom) {
      Card_ToPageCoordinates(card->chars + lineStart, card->count - lineStart, *line, vertical);
      return kCardNoCharacter;
    }
    if (card->count - rowStart == 255) {
      ++row;
      rowStart = card->count;
    }
    const int i = card->count++;
    CharRecord& r = card->chars[i];
    r = CharRecord{};
    r.rowTop = 0;
    r.rowExtent = static_cast<int16_t>(thickness);
    r.row = static_cast<uint8_t>(row);
    r.indexInRow = static_cast<uint8_t>(i - rowStart);
    r.top = p.top;
    r.left = p.left;
    r.height = p.height;
    r.width = p.width;
    GlyphFeature feature{};
    Card_GlyphFeature(glyph, &feature);
    CandidateSet cs{};
    Card_ClassifyGlyph(feature, &cs);
    r.classWord = static_cast<int16_t>(cs.rawCodes[0]);
    r.digitCode = FirstDigit(cs);
    TextCode(cs.codes[0], card->codes + 2 * i);
    card->classes[i] = cs.distances[0] < 85 ? 'A' : 'D';
  }
  // Row lengths once the rows are complete.
  for (int i = lineStart; i < card->count;) {
    int j = i;
    while (j < card->count && card->chars[j].row == card->chars[i].row) ++j;
    for (int k = i; k < j; ++k) card->chars[k].rowLength = static_cast<uint8_t>(j - i);
    i = j;
  }
  Card_ToPageCoordinates(card->chars + lineStart, card->count - lineStart, *line, vertical);
  return 0;
}
