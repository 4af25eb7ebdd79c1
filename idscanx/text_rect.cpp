// The entries the card front calls: a rectangle recognised into UTF-16
// lines with alternatives, field line boxes, and the result frees.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "bit_image.h"
#include "class_codes.h"
#include "engine_state.h"
#include "line_driver.h"
#include "line_split.h"
#include "post_passes.h"

namespace idscanx {
namespace {

// Characters of a line beyond this number are left out of the output.
constexpr int kMaxOutputChars = 401;

// Resetting the entry to zero makes a second call harmless, as delete[] accepts null.
void FreeLine(TextLineResult& l) {
  delete[] l.codes;
  delete[] l.distances;
  delete[] l.boxes;
  l = {};
}

// Fills a line entry from up to `count` nodes' candidate `slot`.
bool FillLine(TextLineResult& line, const std::vector<const CharNode*>& chars, int slot, bool boxes) {
  const size_t n = chars.size();
  // One element more than the characters, for the closing zero.
  line.codes = new (std::nothrow) uint16_t[n + 1];
  line.distances = new (std::nothrow) int32_t[n + 1];
  line.boxes = boxes ? new (std::nothrow) CharBox[std::max<size_t>(n, 1)] : nullptr;
  // The arrays that were allocated stay in the entry, so the caller's FreeLines releases them with
  // the rest.
  if (!line.codes || !line.distances || (boxes && !line.boxes)) return false;
  for (size_t i = 0; i < n; ++i) {
    const CharRecord& r = chars[i]->rec;
    line.codes[i] = Utf16OfCode(r.codes[slot]);
    line.distances[i] = r.distances[slot];
    // Right and bottom are inclusive: left 10 and width 5 give right 14.
    if (boxes) line.boxes[i] = {r.left, r.top, r.left + r.width - 1, r.top + r.height - 1};
  }
  line.codes[n] = 0;
  line.distances[n] = 0;
  // The count leaves out the closing zero.
  line.count = int32_t(n);
  return true;
}

// Grows a line array by one zeroed entry.
bool Append(TextLineResult*& lines, int32_t& count) {
  // The trailing parentheses zero the new entry, so it can be freed even if FillLine fails on it.
  auto* grown = new (std::nothrow) TextLineResult[size_t(count) + 1]();
  if (!grown) return false;
  // Copies the entries' pointers, not their buffers. The buffers now belong to the new array, so
  // only the old array itself is deleted.
  std::copy(lines, lines + count, grown);
  delete[] lines;
  lines = grown;
  ++count;
  return true;
}

// Leaves the array null and the count 0, so the same description can be freed again or filled
// anew.
void FreeLines(TextLineResult*& lines, int32_t& count) {
  for (int i = 0; i < count; ++i) FreeLine(lines[i]);
  delete[] lines;
  lines = nullptr;
  count = 0;
}

int BuildRegionLines(const RecognizedBlock* blocks, RegionDesc* desc, RegionDesc* work) {
  for (const RecognizedBlock* b = blocks; b; b = b->next) {
    for (const CharNode* n = b->chars; n;) {
      std::vector<const CharNode*> chars;
      const CharNode* p = n;
      // Runs on to the end of the line even when the output is full, so that the next round starts
      // at a new line and not at the leftover characters.
      for (; p && p->rec.lineIndex == n->rec.lineIndex; p = p->next)
        if (chars.size() < size_t(kMaxOutputChars)) chars.push_back(p);
      if (!Append(desc->lines, desc->lineCount)) return kErrNoMemory;
      TextLineResult& line = desc->lines[desc->lineCount - 1];
      if (!FillLine(line, chars, 0, true)) return kErrNoMemory;
      const CharRecord& first = n->rec;
      const CharRecord& last = chars.back()->rec;
      // Left, top and bottom come from the line's own box, but right is the edge of the last
      // character kept.
      line.left = first.lineLeft;
      line.top = first.lineTop;
      line.bottom = first.lineTop + first.lineHeight - 1;
      line.right = last.left + last.width - 1;
      if (work) {
        for (int slot = 1; slot <= 2; ++slot) {
          if (!Append(work->lines, work->lineCount)) return kErrNoMemory;
          if (!FillLine(work->lines[work->lineCount - 1], chars, slot, false)) return kErrNoMemory;
        }
      }
      n = p;
    }
  }
  return 0;
}

}  // namespace

// Lines are appended to whatever desc and work already hold, so both must come in with a valid
// array or with null and 0. On failure the lines of both are freed.
int RecognizeChineseRegion(const uint8_t* bits, int width, int height, RegionDesc* desc,
                           RegionDesc* work) {
  RegionNode region{desc->left, desc->top, desc->right, desc->bottom, int16_t(desc->vertical == 1),
                    int16_t(desc->singleLine == 1), nullptr};
  RecognizedBlock* blocks = nullptr;
  int rc = RecognizeRegionsInto(bits, width, height, &region, &blocks);
  if (rc == 0) {
    InsertSpaces(FixLookAlikes(blocks));
    rc = BuildRegionLines(blocks, desc, work);
  }
  // The lines hold copies of codes, distances and boxes, so the nodes can go on success as well as
  // on failure.
  FreeRecognizedBlocks(blocks);
  if (rc != 0) {
    FreeLines(desc->lines, desc->lineCount);
    if (work) FreeRegionLines(work);
  }
  return rc;
}

// On success the caller owns *out and releases it with FreeTextRectResult; once out itself is
// accepted, a failure leaves *out null.
int RecognizeTextRect(const uint8_t* bits, int imageWidth, int imageHeight, int left, int top,
                      int right, int bottom, int vertical, int singleLine, int /*reserved*/,
                      TextRectResult** out, RegionDesc* work) {
  if (!out) return kErrBadArgument;
  *out = nullptr;
  if (!Engine().ModelLoaded()) return kErrNotInitialised;
  uint8_t* raw = nullptr;
  uint16_t cw = 0, ch = 0;
  const int rc = CropBitImage(bits, imageWidth, imageHeight, left, top, right, bottom, &raw, &cw, &ch);
  if (rc != 0) return rc;
  // Takes ownership at once, so each return below releases the crop.
  const std::unique_ptr<uint8_t[]> crop(raw);
  // The crop starts at the clamped corner; coordinates are moved back by it.
  int cl = left, ct = top, cr = right, cb = bottom;
  ClampRect(imageWidth, imageHeight, cl, ct, cr, cb);
  // The region spans the whole crop, with inclusive edges.
  RegionDesc desc{nullptr, 0, 0, cw - 1, ch - 1, 0, 1, vertical, singleLine};
  const int r = RecognizeChineseRegion(crop.get(), cw, ch, &desc, work);
  if (r != 0) return r;
  // The result takes over the lines but keeps the rectangle as the caller gave it, unclamped.
  auto* result = new (std::nothrow) TextRectResult{left, top, right, bottom, vertical, 1, desc.lines,
                                                   desc.lineCount};
  if (!result) {
    FreeLines(desc.lines, desc.lineCount);
    if (work) FreeRegionLines(work);
    return kErrNoMemory;
  }
  for (int i = 0; i < result->lineCount; ++i) {
    TextLineResult& l = result->lines[i];
    // With a crop starting at x 40, a left edge of 12 becomes 52. The entries in work need no
    // shift, as they carry neither line edges nor boxes.
    l.left += cl, l.right += cl, l.top += ct, l.bottom += ct;
    for (int k = 0; k < l.count; ++k) {
      CharBox& b = l.boxes[k];
      b.left += cl, b.right += cl, b.top += ct, b.bottom += ct;
    }
  }
  *out = result;
  return 0;
}

// Sets the engine's mode for this one reading and puts it back to 0 on success and failure alike.
int RecognizeFieldText(RegionDesc* work, TextRectResult** out, int imageHeight, const uint8_t* bits,
                       int imageWidth, int left, int top, int right, int bottom, int vertical,
                       int singleLine, int reserved, int mode) {
  Engine().recognitionMode = mode;
  // Old lines in work are forgotten, not freed, so a caller that reuses work must call
  // FreeRegionLines first.
  if (work) work->lines = nullptr, work->lineCount = 0;
  int rc = RecognizeTextRect(bits, imageWidth, imageHeight, left, top, right, bottom, vertical,
                             singleLine, reserved, out, work);
  // A result without lines is skipped here, because DropShortChars would report it as a bad
  // argument.
  if (mode == 1 && rc == 0 && out && *out && (*out)->lines) rc = DropShortChars(*out);
  Engine().recognitionMode = 0;
  return rc;
}

// Removes from the first line the characters no taller than two thirds of the mean height. Heights
// 30, 30, 30 and 10 have the mean 25; the last one goes because 3 * 10 <= 2 * 25.
int DropShortChars(TextRectResult* result) {
  if (!result || !result->lines) return kErrBadArgument;
  if (result->lineCount < 1) return 0;
  TextLineResult& l = result->lines[0];
  if (l.count <= 0) return 0;  // an empty first line has no mean height
  long sum = 0;
  for (int i = 0; i < l.count; ++i) sum += l.boxes[i].bottom - l.boxes[i].top + 1;
  const long a = sum / l.count;
  int kept = 0;
  for (int i = 0; i < l.count; ++i) {
    const long h = l.boxes[i].bottom - l.boxes[i].top + 1;
    if (3 * h <= 2 * a) continue;
    // Compacts in place: kept never exceeds i, so no entry is overwritten before it is read.
    l.codes[kept] = l.codes[i];
    l.distances[kept] = l.distances[i];
    l.boxes[kept] = l.boxes[i];
    ++kept;
  }
  l.count = kept;
  // The closing zeros move up to the new end.
  l.codes[kept] = 0;
  l.distances[kept] = 0;
  return 0;
}

// Writes one box per line that holds ink, up to capacity. An empty image is a success with 0
// lines; on failure count stays 0, though boxes may already have been written to. count may be
// null.
int FindFieldLines(const uint8_t* bits, int width, int height, CharBox* boxes, int capacity,
                   int* count) {
  if (!bits) return kErrBadArgument;
  if (count) *count = 0;
  if (width <= 0 || height <= 0) return 0;
  RegionNode whole{0, 0, width - 1, height - 1, 0, 0, nullptr};
  LineBlock* blocks = nullptr;
  if (SplitRegionsIntoLines(&whole, bits, width, height, &blocks) != 0) return kErrNoMemory;
  int n = 0;
  int rc = 0;
  for (const LineBlock* b = blocks; b && rc == 0; b = b->next)
    for (const LineStrip* s = b->strips; s && n < capacity; s = s->next) {
      CharBox crop{};
      const std::unique_ptr<uint8_t[]> img = CropLineImage(*s, bits, width, height, &crop);
      if (!img) {
        rc = kErrNoMemory;
        break;
      }
      const int cw = crop.right - crop.left + 1, chh = crop.bottom - crop.top + 1;
      std::vector<int16_t> profile(static_cast<size_t>(cw));
      ColumnInkProfile(profile.data(), img.get(), cw, 0, 0, cw - 1, chh - 1);
      int first = -1, last = -1;
      for (int x = 0; x < cw; ++x)
        if (profile[size_t(x)]) {
          if (first < 0) first = x;
          last = x;
        }
      // A strip without ink gives no box and uses up no capacity.
      if (first < 0) continue;
      boxes[n++] = {std::max(first - 3, 0), crop.top, std::min(last + 3, s->right - 1), crop.bottom};
    }
  // Errors in the loop only break out of it, so the blocks are released here on both paths.
  FreeLineBlocks(blocks);
  if (rc != 0) return rc;
  // All boxes get the smallest left edge: 14, 9 and 11 all become 9.
  int minLeft = 0x7FFFFFFF;
  for (int i = 0; i < n; ++i) minLeft = std::min(minLeft, boxes[i].left);
  for (int i = 0; i < n; ++i) boxes[i].left = minLeft;
  if (count) *count = n;
  return 0;
}

// Releases the lines with their buffers before the result that points to them; null is accepted.
void FreeTextRectResult(TextRectResult* result) {
  if (!result) return;
  FreeLines(result->lines, result->lineCount);
  delete result;
}

// Frees the lines but not desc itself, which stays with the caller and is ready for reuse.
void FreeRegionLines(RegionDesc* desc) {
  if (!desc) return;
  FreeLines(desc->lines, desc->lineCount);
}

}  // namespace idscanx
