/*
 * Brings cells, cut paths and word records to known starting values and lets go of what they hold.
 * A heap cell pairs LatinCell_New with LatinCell_Free; a cell on the stack pairs LatinCell_Init
 * with LatinCell_Release, which drops the buffers but leaves codes, counts and flags as they were.
 * A released cell therefore needs LatinCell_Init before it serves again.
 */
#include "Records.h"

#include <cstring>

// distances, box and piecePoints are not set here: LatinCell_New has zeroed them through
// LatinCell{}, but in a cell on the stack they are indeterminate until written.
void LatinCell_Init(LatinCell* cell) {
  std::memset(cell->codes, 0, sizeof cell->codes);
  std::memset(cell->attributes, 0, sizeof cell->attributes);
  cell->score = 10000;
  std::memset(cell->zoneBlock, 0, sizeof cell->zoneBlock);
  cell->candidateCount = 0;
  cell->firstInkRow = -1;
  cell->lastInkRow = -1;
  cell->hasMarks = 0;
  cell->bodyTop = -1;
  cell->membership.clear();
  cell->bitmap = nullptr;
  cell->ownedBitmap = {};
  cell->rowWidth = 0;
  cell->depth = 8;
  cell->depthValue = -1;
  cell->flags = 0;
  cell->pieceCount = 0;
  for (auto& list : cell->contourLists) list = {};
  cell->cutPaths = nullptr;
  for (auto& profile : cell->sideProfiles) profile.clear();
}

void LatinCell_Release(LatinCell* cell) {
  if (cell == nullptr) return;
  // The buffer may be borrowed, so the pointer is only dropped; owned pixels go with ownedBitmap.
  cell->bitmap = nullptr;
  cell->ownedBitmap = {};
  for (auto& list : cell->contourLists) list = {};
  cell->cutPaths.reset();
  for (auto& profile : cell->sideProfiles) profile = {};
  cell->membership = {};
}

uint8_t* LatinCell_OwnBitmap(LatinCell* cell, size_t bytes) {
  // assign may move the storage, so a pointer from an earlier call is void.
  cell->ownedBitmap.assign(bytes, 0);
  cell->bitmap = cell->ownedBitmap.data();
  return cell->bitmap;
}

LatinCell* LatinCell_New() {
  auto* cell = new LatinCell{};
  LatinCell_Init(cell);
  return cell;
}

void LatinCell_Free(LatinCell* cell) {
  if (cell == nullptr) return;
  LatinCell_Release(cell);
  delete cell;
}

int Latin_InitCutPath(LatinCutPath* path, int32_t rows) {
  if (rows < 0) {
    path->leftEnd.clear();
    path->rightStart.clear();
    path->rowCount = 0;
    return 0;
  }
  const size_t entries = static_cast<size_t>(rows > 0 ? rows : 1);
  path->leftEnd.assign(entries, 0);
  path->rightStart.assign(entries, 0);
  path->rowCount = rows;
  path->flags = 0;
  path->upperRow = path->lowerRow = 0;
  std::memset(path->inkCounters, 0, sizeof path->inkCounters);
  return 1;
}

LatinWordCand Latin_WordFields(const LatinWordCand& word) {
  return LatinWordCand{.charCount = word.charCount,
                       .chars = nullptr,
                       .attrMajority = word.attrMajority,
                       .spacesBefore = word.spacesBefore,
                       .flags = word.flags,
                       .top = word.top,
                       .bottom = word.bottom,
                       .left = word.left,
                       .right = word.right,
                       .next = nullptr};
}
