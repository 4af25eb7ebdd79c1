// Stand-ins for the script regions and the Latin re-reading of a line, kept
// until the script regions and Latin word spotting are built: a line is one
// region, and the Latin rows of the Chinese pass are read piece by piece,
// each piece as a Latin cell (its main component with its marks), the line
// then merged into the card buffer as it stands.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "card/Card50.h"
#include "card/EngineState.h"
#include "latin/PieceReader.h"
#include "linerec/LineRecognition.h"
#include "linerec/chinese/ClassTables.h"

int32_t Card_FindScriptRegions(ScriptRegion* regions, int* count, const LineImage*,
                               const LinePiece*, const LinePieceSpan* span, int length,
                               int thickness, int vertical) {
  int16_t kind = 0;
  if ((Card_CardScript == 16 && vertical == 0) || Card_ScriptMode == 16)
    kind = span->density > 400 && Card_ScriptMode != 16 ? 5 : 16;
  regions[0] = {0,
                0,
                static_cast<int16_t>(length - 1),
                static_cast<int16_t>(thickness - 1),
                static_cast<int16_t>(vertical),
                0,
                static_cast<int16_t>(span->pieceCount - 1),
                kind};
  *count = 1;
  return 0;
}

namespace {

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


int32_t Card_RereadLatinWords(CharBuffer* card, LineImage* line, int length, int thickness,
                              CharBuffer* work, SegCharResult*) {
  const int stride = (length + 7) / 8;
  std::vector<CharRecord> recs;
  std::vector<uint8_t> codes, marks;
  std::unique_ptr<LinePiece[]> pieces(new (std::nothrow) LinePiece[kPieceRoom]);
  std::unique_ptr<uint8_t[]> mask(new (std::nothrow) uint8_t[static_cast<size_t>(stride)]);
  std::unique_ptr<uint8_t[]> rowBits(
      new (std::nothrow) uint8_t[static_cast<size_t>(stride) * static_cast<size_t>(thickness)]);
  if (!pieces || !mask || !rowBits) return kCardNoMemory;
  try {
    for (int k = 0; k < work->count; ++k) {
      const CharRecord& ph = work->chars[k];
      if (ph.codeWord != 0xFFFF) {
        recs.push_back(ph);
        codes.insert(codes.end(), work->codes + 2 * k, work->codes + 2 * k + 2);
        marks.push_back(work->classes[k]);
        continue;
      }
      // A Latin row: its pieces read one by one.
      const int left = std::max<int>(ph.left, 0), top = std::max<int>(ph.top, 0);
      const int right = std::min(ph.left + ph.width - 1, length - 1);
      const int bottom = std::min(ph.top + ph.height - 1, thickness - 1);
      if (right < left || bottom < top) continue;
      Card_CopyBitmapRect(rowBits.get(), line->bits, length, left, right, top, bottom);
      int n = 0;
      Card_CutLineByColumns(pieces.get(), &n, 0, 0, mask.get(), rowBits.get(), right - left + 1,
                            bottom - top + 1);
      for (int p = 0; p < n; ++p) {
        LinePiece piece = pieces[p];
        piece.left = static_cast<int16_t>(piece.left + left);
        piece.right = static_cast<int16_t>(piece.right + left);
        piece.top = static_cast<int16_t>(piece.top + top);
        piece.bottom = static_cast<int16_t>(piece.bottom + top);
        CharRecord r = ph;
        r.codeWord = 0;
        r.top = piece.top;
        r.left = piece.left;
        r.height = static_cast<int16_t>(piece.bottom - piece.top + 1);
        r.width = static_cast<int16_t>(piece.right - piece.left + 1);
        uint8_t code[2], mark;
        ReadLatinPiece(*line, stride, piece, top - piece.top, bottom - piece.top, r, code, &mark);
        // A gap wider than half the row's height ends a word.
        if (p + 1 < n && pieces[p + 1].left - pieces[p].right > (bottom - top + 1) / 2)
          r.flags |= kCharSpaceAfter;
        recs.push_back(r);
        codes.insert(codes.end(), code, code + 2);
        marks.push_back(mark);
      }
    }
  } catch (...) {
    return kCardNoMemory;
  }
  const int n = static_cast<int>(recs.size());
  if (card->count + n > kCharRoom) return kCardNoCharacter;
  // Rows renumbered from the card's next row, lengths from what they hold.
  const int base = card->count > 0 ? card->chars[card->count - 1].row + 1 : 0;
  int row = -1;
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && recs[j].row == recs[i].row) ++j;
    ++row;
    for (int k = i; k < j; ++k) {
      CharRecord& r = recs[k];
      r.row = static_cast<uint8_t>(base + row);
      r.rowLength = static_cast<uint8_t>(std::min(j - i, 255));
      r.indexInRow = static_cast<uint8_t>(k - i);
      r.codeWord = 0;
    }
    i = j;
  }
  for (int k = 0; k < n; ++k) {
    const int at = card->count + k;
    card->chars[at] = recs[k];
    card->codes[2 * at] = codes[2 * k];
    card->codes[2 * at + 1] = codes[2 * k + 1];
    card->classes[at] = marks[k];
  }
  card->count = static_cast<uint16_t>(card->count + n);
  return 0;
}
