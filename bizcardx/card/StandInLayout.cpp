// Stand-ins for the block finder, the line builder and the field classifier,
// kept until those stages are built: the card box (tightened to its edges)
// is one block, each row run
// of a block is a horizontal line, and each recognised line is one record of
// type 16.
#include <algorithm>
#include <cstring>

#include "card/Card50.h"
#include "card/Profiles.h"
#include "card/Stages.h"

// Layout passes from step to step as a linked list: the block finder leaves one region or none,
// and the line builder walks that list, frees it and puts its own lines in the same place. The
// block finder clears its outputs first, so a failure there leaves an empty list. The classifier
// works on recognised characters instead and starts a new record wherever the row number changes.
int32_t Layout_FindTextBlocks(const uint8_t* map, int width, int height, int scale, int hint,
                              CardBox box, LayoutRegion** blocks, int16_t* count) {
  *blocks = nullptr;
  *count = 0;
  if (map == nullptr || width < 1 || height < 1 || scale < 1) return kCardBadArgument;
  box.left = std::max<int16_t>(box.left, 0);
  box.top = std::max<int16_t>(box.top, 0);
  box.right = std::min<int>(box.right, width - 1);
  box.bottom = std::min<int>(box.bottom, height - 1);
  if (box.right < box.left || box.bottom < box.top) return 0;
  // The box's own edges: the desk and the borders stay out of the block.
  int empty = 1;
  const CardBox inked = Layout_TightenBox(map, width, box, 2, &empty);
  // With no edges found the clipped box stays, so the caller still gets a block.
  if (!empty) box = inked;
  LayoutRegion* r = Layout_NewRegion();
  if (r == nullptr) return kCardNoMemory;
  r->SetBox(box);
  r->direction = hint;
  // Layout_BuildTextLines skips regions of level 1, so the block needs another level to be read.
  r->level = 0;
  *blocks = r;
  *count = 1;
  return 0;
}

int32_t Layout_BuildTextLines(const uint8_t* rec, int width, int height, int hint,
                              LayoutRegion** list, int16_t* count) {
  if (rec == nullptr || list == nullptr || count == nullptr) return kCardBadArgument;
  LayoutRegion* lines = nullptr;
  LayoutRegion* tail = nullptr;
  int16_t n = 0;
  int32_t rc = 0;
  for (LayoutRegion* b = *list; b != nullptr && rc == 0; b = b->next) {
    if (b->level == 1) continue;
    ProfileRun* runs = nullptr;
    int16_t runCount = 0;
    rc = Layout_RowRuns(rec, width, b->Box(), 0, &runs, &runCount);
    for (ProfileRun* run = runs; run != nullptr && rc == 0; run = run->next) {
      // A run's end is one past its last row: with b->top at 100, a run from 5 to 17 covers rows
      // 105 to 116.
      CardBox box{b->left, static_cast<int16_t>(b->top + run->start), b->right,
                  static_cast<int16_t>(b->top + run->end - 1)};
      int empty = 1;
      box = Layout_TightenBox(rec, width, box, 0, &empty);
      if (empty) continue;
      LayoutRegion* line = Layout_NewRegion();
      RegionPiece* piece = line != nullptr ? Layout_NewPiece(box) : nullptr;
      if (piece == nullptr) {
        // The line is not in the list yet, so nothing else would free it when its piece could not
        // be made.
        delete line;
        rc = kCardNoMemory;
        break;
      }
      line->SetBox(box);
      line->direction = 0;
      Layout_AppendPiece(line, piece);
      line->prev = tail;
      if (tail != nullptr) {
        tail->next = line;
      } else {
        lines = line;
      }
      tail = line;
      ++n;
    }
    Layout_FreeRuns(&runs);
  }
  // The blocks are freed after a failure too; the caller then gets the lines built so far along
  // with the error code.
  Layout_FreeRegionList(list);
  *list = lines;
  *count = n;
  return rc;
}

int32_t Card_ClassifyFields(CharBuffer* result, CardField* fields, uint16_t* count,
                            const CardBox* rect, int16_t width, int16_t height) {
  if (result == nullptr || width < 1 || height < 1) return kCardBadArgument;
  if (count == nullptr || fields == nullptr) return kCardBadArgument;
  *count = 0;
  if (result->chars == nullptr || result->codes == nullptr) return 0;
  int written = 0;
  int i = 0;
  while (i < result->count && written < kCardMaxFields) {
    // Characters of one line must stand next to each other: rows 0 0 0 1 1 give records of 3 and 2
    // characters.
    int j = i + 1;
    while (j < result->count && result->chars[j].row == result->chars[i].row) ++j;
    Card_FillRecordFromChars(&fields[written++], *result, i, j - i);
    i = j;
  }
  *count = static_cast<uint16_t>(written);
  return 0;
}
