// Stand-ins for the script regions and the Chinese pass of a line, kept
// until those are built: a line is one Chinese region, and each column piece
// is read as one glyph. On a Latin card each piece is read as a Latin cell
// (its main component with its marks), until the Latin block recognition
// and the line recogniser's entry take over.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "card/Card50.h"
#include "card/EngineState.h"
#include "latin/PieceReader.h"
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

bool Printable(uint16_t c) { return (c > 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF); }

// Reads one piece as a Latin cell: its main component with the marks over
// it, recognised; the first code, else the first printable alternative,
// else '~'; its distance decides 'A' or 'D'. rowTop and rowBottom are the
// line's rows, relative to the piece.
void ReadLatinPiece(const LineImage& line, int stride, const LinePiece& p, int rowTop, int rowBottom, CharRecord& r,
                    uint8_t* code, uint8_t* mark) {
  const int w = p.right - p.left + 1, h = p.bottom - p.top + 1;
  const int glyphStride = (w + 7) / 8;
  std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[static_cast<size_t>(glyphStride * h)]());
  LatinCell cell;
  LatinCell_Init(&cell);
  if (bits) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = p.left + x, sy = p.top + y;
        if (line.bits[sy * stride + (sx >> 3)] & (0x80 >> (sx & 7)))
          bits[y * glyphStride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    LatinPieceReader reader(bits.get(), w, h, rowTop, rowBottom);
    const int main = reader.MainComponent();
    if (main >= 0)
      reader.ReadComponent(main, true, &cell);
    else
      reader.ReadWhole(&cell);
  }
  const int n = cell.candidateCount;
  int pick = -1;
  for (int i = 0; i < n && pick < 0; ++i)
    if (Printable(cell.codes[i])) pick = i;
  const uint16_t c = pick >= 0 ? cell.codes[pick] : '~';
  code[0] = static_cast<uint8_t>(c);
  code[1] = 0;
  *mark = pick >= 0 && cell.distances[pick] <= 100 ? 'A' : 'D';
  r.classWord = c < 0x80 ? static_cast<int16_t>(AsciiClass(static_cast<char>(c))) : -1;
  for (int i = 0; i < n; ++i)
    if (cell.codes[i] >= '0' && cell.codes[i] <= '9') {
      r.digitCode = cell.codes[i];
      break;
    }
  LatinCell_Release(&cell);
}

}  // namespace

int32_t Card_RecogniseLineRegions(CharBuffer* card, LineImage* line, int length, int thickness,
                                  const ScriptRegion*, int, CharBuffer*, SegCharResult*) {
  if (line->bits == nullptr || length < 1 || thickness < 1) return 0;
  std::unique_ptr<LinePiece[]> pieces(new (std::nothrow) LinePiece[kPieceRoom]);
  std::unique_ptr<uint8_t[]> mask(new (std::nothrow) uint8_t[(length + 7) / 8]);
  if (!pieces || !mask) return kCardNoMemory;
  int n = 0;
  Card_CutLineByColumns(pieces.get(), &n, 0, 0, mask.get(), line->bits, length, thickness);
  const int vertical = line->direction != 0;
  const int stride = (length + 7) / 8;
  int row = card->count > 0 ? card->chars[card->count - 1].row + 1 : 0;
  int rowStart = card->count;
  const int lineStart = card->count;
  uint8_t glyph[64 * 64];
  for (int k = 0; k < n; ++k) {
    const LinePiece& p = pieces[k];
    const bool latin = Card_CardScript == 16 && !vertical;
    if (!latin && Card_PrepareGlyphFromBitmap(glyph, line->bits, stride, p.left, p.right, p.top, p.bottom) != 0)
      continue;
    if (!latin && vertical) {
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
    if (latin) {
      ReadLatinPiece(*line, stride, p, -p.top, thickness - 1 - p.top, r, card->codes + 2 * i, card->classes + i);
      // A gap wider than half the line's thickness ends a word.
      if (k + 1 < n && pieces[k + 1].left - p.right > thickness / 2) r.flags |= kCharSpaceAfter;
      continue;
    }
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
