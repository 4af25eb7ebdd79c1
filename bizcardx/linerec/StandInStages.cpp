// Stand-ins for the script regions and the Latin re-reading of a line, kept
// until the script regions and Latin word spotting are built: a line is one
// region, and each Latin row of the Chinese pass, widened by a fifth of its
// height, goes to the Latin line recogniser; the line is then merged into
// the card buffer as it stands.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "card/Card50.h"
#include "card/EngineState.h"
#include "linerec/LatinLineRoad.h"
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

int32_t Card_RereadLatinWords(CharBuffer* card, LineImage* line, int length, int thickness,
                              CharBuffer* work, SegCharResult*) {
  const int stride = (length + 7) / 8;
  std::vector<CharRecord> recs;
  std::vector<uint8_t> codes, marks;
  std::unique_ptr<uint8_t[]> rowBits(
      new (std::nothrow) uint8_t[static_cast<size_t>(stride) * static_cast<size_t>(thickness)]);
  if (!rowBits) return kCardNoMemory;
  try {
    for (int k = 0; k < work->count; ++k) {
      const CharRecord& ph = work->chars[k];
      if (ph.codeWord != 0xFFFF) {
        recs.push_back(ph);
        codes.insert(codes.end(), work->codes + 2 * k, work->codes + 2 * k + 2);
        marks.push_back(work->classes[k]);
        continue;
      }
      // A Latin row, widened by a fifth of its height (half above, half
      // below), read whole by the Latin line recogniser.
      const int widen = std::max(ph.height / 10, 1);
      const int left = std::max<int>(ph.left, 0), top = std::max(ph.top - widen, 0);
      const int right = std::min(ph.left + ph.width - 1, length - 1);
      const int bottom = std::min(ph.top + ph.height - 1 + widen, thickness - 1);
      if (right < left || bottom < top) continue;
      Card_CopyBitmapRect(rowBits.get(), line->bits, length, left, right, top, bottom);
      Card_ReadLatinCutOut(rowBits.get(), right - left + 1, bottom - top + 1, left, top, ph, recs, codes, marks);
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
    // A row of more than 255 characters goes on in a new row.
    while (j < n && j - i < 255 && recs[j].row == recs[i].row) ++j;
    ++row;
    for (int k = i; k < j; ++k) {
      CharRecord& r = recs[k];
      r.row = static_cast<uint8_t>(base + row);
      r.rowLength = static_cast<uint8_t>(j - i);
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
