// The Chinese pass of a line: each script region cut out and read, by the
// Chinese recogniser or as placeholder rows for the Latin reader, the rows
// of neighbouring regions joined, and the line moved into the card buffer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "LineRecognition.h"
#include "Reorient.h"
#include "bizcardx/Card50.h"
#include "chinese/ClassTables.h"
#include "chinese/RegionRecognition.h"

namespace {

// Reads one text line region by region and leaves its characters as records in page coordinates.
// Card_RecogniseLineRegions drives the work: each region is cut from the line bitmap, read into
// candidates and appended to the shared work buffer, with region offsets turned into line offsets.
// Row numbers restart with each region, so rows are joined and renumbered before Latin words are
// reread. Colons are mended before page coordinates replace line coordinates. A negative status
// stops the remaining regions.
constexpr int kLineCharRoom = 256;
constexpr uint16_t kPlaceholderClass = AsciiClass('i');

// Counts whole bytes, so padding bits beyond the line's length must be clear or they count as ink.
int RowInk(const uint8_t* bits, int stride, int y) {
  int n = 0;
  for (int k = 0; k < stride; ++k) n += __builtin_popcount(bits[y * stride + k]);
  return n;
}

}  // namespace

// right and bottom are inclusive: left 3 and right 12 make 10 columns, so dstStride is (9 + 8) / 8
// = 2 bytes. Each row is cleared first, so dst may still hold an earlier region, and columns
// beyond sourceWidth stay blank.
void Card_CopyBitmapRect(uint8_t* dst, const uint8_t* src, int sourceWidth, int left, int right,
                         int top, int bottom) {
  const int srcStride = (sourceWidth + 7) / 8, dstStride = (right - left + 8) / 8;
  for (int y = top; y <= bottom; ++y) {
    uint8_t* out = dst + static_cast<ptrdiff_t>(y - top) * dstStride;
    std::memset(out, 0, static_cast<size_t>(dstStride));
    const uint8_t* row = src + static_cast<ptrdiff_t>(y) * srcStride;
    for (int x = left; x <= right && x < sourceWidth; ++x)
      if (row[x >> 3] & (0x80 >> (x & 7))) out[(x - left) >> 3] |= static_cast<uint8_t>(0x80 >> ((x - left) & 7));
  }
}

void Card_AppendCandidates(CharBuffer* work, const ScriptRegion& region, const SegCharResult* recs,
                           int n) {
  const int first = work->count;
  int k = 0;
  for (; k < n && work->count < kLineCharRoom; ++k) {
    SegCharResult s = recs[k];
    const int i = work->count;
    CharRecord& r = work->chars[i];
    r = CharRecord{};
    r.rowTop = static_cast<int16_t>(region.top + s.bandTop);
    r.rowExtent = static_cast<int16_t>(s.bandHeight);
    r.row = s.bandIndex;
    r.rowLength = s.bandCount;
    r.indexInRow = s.indexInBand;
    r.flags = static_cast<uint8_t>(s.turnedFlag & 0xFF);
    r.top = static_cast<int16_t>(region.top + s.top);
    r.left = static_cast<int16_t>(region.left + s.left);
    r.height = static_cast<int16_t>(s.height);
    r.width = static_cast<int16_t>(s.width);
    r.rowLeft = static_cast<int16_t>(region.left + s.rowLeft);
    const bool empty = static_cast<int16_t>(s.codes[0]) < 0;
    if (empty) s.codes[0] = kNoClass;
    // Later tests override earlier ones, so their order matters: a first distance of 90 gives 'D',
    // a missing second candidate turns it back to 'A', and class 39 or no class ends as 'D'
    // regardless.
    uint8_t mark = 'A';
    if (!empty && s.distances[0] >= 85) mark = 'D';
    if (s.codes[1] == kNoCandidate) mark = 'A';
    if ((s.codes[0] >= kAsciiFirstClass && s.codes[0] <= 9747) || s.codes[0] == 3222) mark = 'A';
    if (s.codes[0] == 39 || s.codes[0] == kNoClass) mark = 'D';
    // A level-two first choice gives way to a lower-class second choice less than 3 worse:
    // distances 40 and 42 replace it, 40 and 43 do not. The mark still reflects the original
    // choice; classWord and the text bytes use the replacement.
    if (s.distances[1] < s.distances[0] + 3 && s.codes[1] < kLevelTwoFirstClass &&
        s.codes[0] >= kLevelTwoFirstClass && s.codes[0] < kMainClassCount) {
      s.codes[0] = s.codes[1];
      s.rawCodes[0] = s.rawCodes[1];
    }
    for (int c = 0; c < 10 && s.codes[c] != kNoCandidate; ++c)
      if (s.codes[c] >= AsciiClass('0') && s.codes[c] <= AsciiClass('9')) {
        r.digitCode = static_cast<uint16_t>('0' + (s.codes[c] - AsciiClass('0')));
        break;
      }
    r.classWord = static_cast<int16_t>(s.rawCodes[0] == kNoCandidate ? s.codes[0] + 10000 : s.rawCodes[0]);
    r.codeWord = static_cast<uint16_t>(s.runCount & 0xFFFF);
    // The low byte is the first text byte. Below 0x80 the second byte is 0, which
    // CharView::SingleByte relies on; a class outside the table becomes a single space.
    const uint16_t v = s.codes[0] < kClassCount ? ClassCodeTable[s.codes[0]] : 0x2020;
    work->codes[2 * i] = static_cast<uint8_t>(v & 0xFF);
    work->codes[2 * i + 1] = (v & 0xFF) < 0x80 ? 0 : static_cast<uint8_t>(v >> 8);
    if (s.codes[0] >= kClassCount) work->codes[2 * i] = 0x20;
    work->classes[i] = mark;
    ++work->count;
  }
  // A row cut by the line's room keeps the length it has.
  if (k < n && work->count > first) {
    const int last = work->count - 1;
    // The search stops at first because an earlier region may use the same row number. If 10 of a
    // row's 30 characters fitted, they get rowLength 10.
    int start = last;
    while (start > first && work->chars[start - 1].row == work->chars[last].row) --start;
    for (int j = start; j <= last; ++j) work->chars[j].rowLength = static_cast<uint8_t>(last - start + 1);
  }
}

// Kinds 0, 5 and 255 go to the Chinese recogniser, whose result -1 falls through to the
// placeholder path that kind 16 takes directly. Other kinds add nothing and return 0, as does a
// recogniser kind wider than 8000 columns.
int32_t Card_ReadRegion(ChineseBandState* band, CharBuffer* work, const uint8_t* bitmap, int w, int h, int kind,
                        const ScriptRegion& region, SegCharResult* candidates) {
  const char letter = region.vertical == 1 ? 'V' : 'H';
  if (kind == 0 || kind == 5 || kind == 255) {
    const int n = w <= 8000 ? Card_RecogniseChineseRegion(band, h, bitmap, w, candidates, letter) : 0;
    if (n != -1) {
      Card_AppendCandidates(work, region, candidates, n);
      return 0;
    }
  } else if (kind != 16) {
    return 0;
  }
  TextRowBox rows[kTextRowRoom];
  int count = 0;
  if (int32_t rc = Card_SplitTextRows(rows, &count, kTextRowRoom, bitmap, w, h); rc < 0) return rc;
  // Each text row becomes one record as wide as the region, in a row of its own. runCount 0xFFFF
  // arrives unchanged in codeWord.
  auto placeholder = [&](int top, int height, int index) {
    SegCharResult& s = candidates[index];
    s = SegCharResult{};
    s.bandTop = s.top = static_cast<uint16_t>(top);
    s.bandHeight = s.height = static_cast<uint16_t>(height);
    s.width = static_cast<uint16_t>(w);
    s.bandIndex = static_cast<uint8_t>(index);
    s.bandCount = 1;
    s.runCount = 0xFFFF;
    s.codes[0] = kPlaceholderClass;
    s.codes[1] = kNoCandidate;
    s.rawCodes[0] = kNoCandidate;
    s.distances[0] = 36;
  };
  if (count == 0) {
    placeholder(0, h, 0);
    count = 1;
  } else {
    for (int k = 0; k < count; ++k) placeholder(rows[k].top, rows[k].bottom - rows[k].top + 1, k);
  }
  Card_AppendCandidates(work, region, candidates, count);
  return 0;
}

int32_t Card_ClearUnderline(int* cleared, uint8_t* bitmap, int length, int thickness) {
  *cleared = 0;
  const int stride = (length + 7) / 8, q = thickness / 4;
  if (q < 1) return 0;
  const int first = thickness - q;
  int peak = first, best = -1;
  for (int y = first; y < thickness; ++y) {
    const int n = RowInk(bitmap, stride, y);
    if (n >= best) {
      best = n;
      peak = y;
    }
  }
  std::unique_ptr<uint8_t[]> covered(new (std::nothrow) uint8_t[static_cast<size_t>(stride)]());
  if (!covered) return kCardNoMemory;
  auto cover = [&](int y) {
    for (int k = 0; k < stride; ++k) covered[k] |= bitmap[y * stride + k];
  };
  const int strong = length / 4;
  // Strong rows next to the peak are united by column, so a slightly tilted or broken rule can
  // still count as covering the line.
  for (int y = peak; y < thickness && RowInk(bitmap, stride, y) >= strong; ++y) cover(y);
  for (int y = peak - 1; y >= 0 && RowInk(bitmap, stride, y) >= strong; --y) cover(y);
  int c = 0;
  for (int k = 0; k < stride; ++k) c += __builtin_popcount(covered[k]);
  // Meeting either limit is enough: with length 400 and thickness 40, 320 covered columns pass;
  // with 100 and 30, 70 pass.
  if (c < length - thickness && 5 * c < 4 * length) return 0;
  // With thickness 40 and the peak at row 36, rows 36 up to 30 are searched for a gap. For length
  // 400 it must hold under 67 pixels. A gap at row 34 clears rows 35 to 39; without one the bitmap
  // stays unchanged.
  for (int y = peak; y >= std::max(first, peak - thickness / 6); --y) {
    if (y == thickness - 1) continue;
    const int n = RowInk(bitmap, stride, y);
    const bool belowAbove = y == first || n <= RowInk(bitmap, stride, y - 1);
    if (n < length / 6 + 1 && belowAbove && n < RowInk(bitmap, stride, y + 1)) {
      std::memset(bitmap + static_cast<ptrdiff_t>(y + 1) * stride, 0,
                  static_cast<size_t>(stride) * static_cast<size_t>(thickness - y - 1));
      *cleared = 1;
      return 0;
    }
  }
  return 0;
}

int32_t Card_JoinRegionRows(CharBuffer* work, int) {
  struct Row {
    int first, count;
  };
  std::vector<Row> rows;
  try {
    for (int k = 0; k < work->count;) {
      const int n = std::clamp<int>(work->chars[k].rowLength, 1, work->count - k);
      rows.push_back({k, n});
      k += n;
    }
  } catch (...) {
    return kCardNoMemory;
  }
  CharRecord* c = work->chars;
  auto bottom = [&](const Row& r) { return c[r.first].rowTop + c[r.first].rowExtent - 1; };
  // Both rows must be numbered 0. The row after them prevents joining if it starts left of the
  // second row's end and above the first row's bottom: a row spanning 0 to 40 beside rows 0 to 18
  // and 21 to 39 stays separate.
  auto joinable = [&](size_t g) {
    if (g + 1 >= rows.size() || c[rows[g].first].row != 0 || c[rows[g + 1].first].row != 0)
      return false;
    if (g + 2 < rows.size()) {
      const CharRecord& last = c[rows[g + 1].first + rows[g + 1].count - 1];
      const CharRecord& next = c[rows[g + 2].first];
      if (next.rowLeft < last.left + last.width - 1 && next.rowTop < bottom(rows[g])) return false;
    }
    return true;
  };
  int number = 0;
  for (size_t g = 0; g < rows.size(); ++number) {
    size_t e = g;
    while (joinable(e)) ++e;
    // The extent is gathered before any record is rewritten, because bottom reads those same
    // records. Rows 5 to 30 and 8 to 36 give rowTop 5 and rowExtent 32.
    int top = c[rows[g].first].rowTop, low = bottom(rows[g]);
    for (size_t k = g; k <= e; ++k) {
      top = std::min<int>(top, c[rows[k].first].rowTop);
      low = std::max(low, bottom(rows[k]));
    }
    const int first = rows[g].first, n = rows[e].first + rows[e].count - first;
    const int16_t rowLeft = c[first].rowLeft;
    for (int k = 0; k < n; ++k) {
      CharRecord& r = c[first + k];
      if (e > g) {
        r.rowTop = static_cast<int16_t>(top);
        r.rowExtent = static_cast<int16_t>(low - top + 1);
        r.rowLeft = rowLeft;
      }
      r.row = static_cast<uint8_t>(number);
      r.rowLength = static_cast<uint8_t>(std::min(n, 255));
      r.indexInRow = static_cast<uint8_t>(k);
    }
    g = e + 1;
  }
  return 0;
}

int32_t Card_RecogniseLineRegions(CardRun& run, ChineseBandState* band, CharBuffer* card, LineImage* line, int length, int thickness,
                                  ScriptRegion* regions, int regionCount, CharBuffer* work, SegCharResult* candidates) {
  const int before = card->count;
  work->count = 0;
  if (line->bits == nullptr || length < 1 || thickness < 1) return 0;
  const size_t room = static_cast<size_t>((length + 7) / 8) * static_cast<size_t>(thickness);
  std::unique_ptr<uint8_t[]> cut(new (std::nothrow) uint8_t[room]);
  if (!cut) return kCardNoMemory;
  int32_t status = 0;
  int productive = 0;
  for (int k = 0; k < regionCount && status >= 0; ++k) {
    ScriptRegion& r = regions[k];
    // Rows 10 to 30 become 8 to 32 where the line allows. The clamped box is written back to the
    // caller's regions, so the cut and the offsets added to its records share one origin, and the
    // cut fits its buffer.
    r.top = static_cast<int16_t>(std::max(r.top - 2, 0));
    r.bottom = static_cast<int16_t>(std::min(r.bottom + 2, thickness - 1));
    r.left = static_cast<int16_t>(std::max<int>(r.left, 0));
    r.right = static_cast<int16_t>(std::min(r.right, static_cast<int16_t>(length - 1)));
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    if (w < 1 || h < 1) continue;
    const int had = work->count;
    Card_CopyBitmapRect(cut.get(), line->bits, length, r.left, r.right, r.top, r.bottom);
    status = Card_ReadRegion(band, work, cut.get(), w, h, r.kind, r, candidates);
    // Only a lone region that gave nothing is retried; 200 by 40 qualifies, 70 by 40 does not. The
    // underline is erased in line->bits itself, so the region must be cut again, and later steps
    // see the changed bitmap.
    if (status >= 0 && work->count == 0 && regionCount == 1 && w > 2 * h && h > 16) {
      int cleared = 0;
      status = Card_ClearUnderline(&cleared, line->bits, length, thickness);
      if (status >= 0 && cleared) {
        Card_CopyBitmapRect(cut.get(), line->bits, length, r.left, r.right, r.top, r.bottom);
        status = Card_ReadRegion(band, work, cut.get(), w, h, r.kind, r, candidates);
      }
    }
    if (work->count > had) ++productive;
  }
  if (status >= 0 && work->count > 0) {
    if (productive > 1) status = Card_JoinRegionRows(work, productive);
    if (status >= 0) status = Card_RereadLatinWords(run, band, card, line, length, thickness, work, candidates);
    // This must precede the page conversion, while the records still match line->bits. Records in
    // card before this call are left out of the conversion by the offset before.
    if (status >= 0 && line->direction == 0) Card_MendColons(card, before, line->bits, length, thickness);
    // Rows kept before a full card buffer are placed on the page too.
    if (card->count > before)
      Card_ToPageCoordinates(card->chars + before, card->count - before, *line, line->direction != 0);
  }
  return status;
}
