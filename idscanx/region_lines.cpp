// Regions to character lists: regions split into line strips, each strip's
// line image recognised, its records moved to image coordinates and the
// per-line Latin fixes run.
#include <memory>
#include <new>

#include "bit_image.h"
#include "engine_state.h"
#include "line_driver.h"
#include "line_split.h"
#include "post_passes.h"

namespace idscanx {

// Turns page regions into linked lists of character records, one list per block, in page
// coordinates. RecognizeRegionsInto splits the regions, then hands each block to
// RecognizeBlockLines, which crops and reads its strips in order. One workspace serves all lines:
// each line's records are copied out of it into nodes before the next line is read. Nodes are
// linked as soon as they exist, so after a failure the partial lists can still be reached and
// freed.
int RecognizeBlockLines(SegmentWorkspace& ws, const LineBlock& block, const uint8_t* bits, int width,
                        int height, CharNode** out) {
  *out = nullptr;
  CharNode** tail = out;
  int ordinal = 0;
  for (const LineStrip* strip = block.strips; strip; strip = strip->next) {
    CharBox crop{};
    const std::unique_ptr<uint8_t[]> image = CropLineImage(*strip, bits, width, height, &crop);
    if (!image) {
      // An empty crop reads nothing; a failed allocation ends the block.
      int l = strip->left, t = strip->top, r = strip->right, b = strip->bottom;
      // Tells the two null causes apart: if part of the strip lies inside the image, the crop was
      // not empty, so the allocation failed.
      if (ClampRect(width, height, l, t, r, b)) return kErrNoMemory;
      continue;
    }
    // Edges are inclusive: columns 10 to 41 make a width of 32.
    const int cropWidth = crop.right - crop.left + 1;
    const int n = cropWidth <= 8000
                      ? RecognizeLineImage(crop.bottom - crop.top + 1, &ws, image.get(), cropWidth)
                      : 0;
    ++ws.linesDone;
    CharNode* first = nullptr;
    for (int i = 0; i < n; ++i) {
      CharRecord r = ws.records[i];
      r.lineTop = uint16_t(strip->top);
      r.lineHeight = uint16_t(strip->bottom - strip->top + 1);
      r.lineLeft = uint16_t(strip->left);
      // The record's position is relative to the crop, so the crop's origin is added: left 5 in a
      // crop starting at column 120 becomes 125.
      r.left = uint16_t(r.left + crop.left);
      r.top = uint16_t(r.top + crop.top);
      r.lineIndex = uint8_t(ordinal);
      r.index = uint8_t(i);
      r.lineCount = uint8_t(n);
      auto* node = new (std::nothrow) CharNode{r, nullptr};
      if (!node) return kErrNoMemory;
      *tail = node;
      tail = &node->next;
      if (!first) first = node;
    }
    if (n > 0) {
      // Only lines that gave records take a number: lines with 4, 0 and 3 records leave indexes 0
      // and 1.
      ++ordinal;
      if (Engine().recognitionMode != 1) {
        // The list still ends with this line here, so the fixes start at its first node and meet
        // no later line.
        FixLatinCase(first);
        FixDigitLetterPairs(first);
        FixDigitRuns(first);
      }
    }
  }
  return 0;
}

int RecognizeRegionsInto(const uint8_t* bits, int width, int height, const RegionNode* regions,
                         RecognizedBlock** out) {
  *out = nullptr;
  // Unusable input counts as success with an empty result, not as an error.
  if (!bits || width > 3992) return 0;
  std::unique_ptr<SegmentWorkspace> ws(new (std::nothrow) SegmentWorkspace);
  if (!ws) return kErrNoMemory;
  LineBlock* blocks = nullptr;
  if (SplitRegionsIntoLines(regions, bits, width, height, &blocks) != 0) return kErrNoMemory;
  ws->linesTotal = 0;
  for (const LineBlock* b = blocks; b; b = b->next)
    for (const LineStrip* s = b->strips; s; s = s->next) ++ws->linesTotal;
  RecognizedBlock** tail = out;
  int rc = 0;
  for (const LineBlock* b = blocks; b; b = b->next) {
    auto* rb = new (std::nothrow) RecognizedBlock{b->ordinal, b->vertical, nullptr, nullptr};
    if (!rb) {
      rc = kErrNoMemory;
      break;
    }
    *tail = rb;
    // Linked before its lines are read, so the cleanup below also frees a half-filled block.
    tail = &rb->next;
    rc = RecognizeBlockLines(*ws, *b, bits, width, height, &rb->chars);
    if (rc != 0) break;
  }
  FreeLineBlocks(blocks);
  // All or nothing: an error in a late block discards the earlier ones too.
  if (rc != 0) {
    FreeRecognizedBlocks(*out);
    *out = nullptr;
  }
  return rc;
}

// Drops the error code, so null means either failure or nothing to read. The caller releases the
// result with FreeRecognizedBlocks.
RecognizedBlock* RecognizeRegions(const uint8_t* bits, int width, int height,
                                  const RegionNode* regions) {
  RecognizedBlock* out = nullptr;
  RecognizeRegionsInto(bits, width, height, regions, &out);
  return out;
}

void FreeCharNodes(CharNode* nodes) {
  while (nodes) {
    CharNode* next = nodes->next;
    delete nodes;
    nodes = next;
  }
}

void FreeRecognizedBlocks(RecognizedBlock* blocks) {
  while (blocks) {
    RecognizedBlock* next = blocks->next;
    FreeCharNodes(blocks->chars);
    delete blocks;
    blocks = next;
  }
}

void FreeRegionNodes(RegionNode* regions) {
  while (regions) {
    RegionNode* next = regions->next;
    delete regions;
    regions = next;
  }
}

}  // namespace idscanx
