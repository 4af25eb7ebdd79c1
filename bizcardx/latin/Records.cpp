#include "Records.h"

#include <cstdlib>
#include <cstring>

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
  cell->membership = nullptr;
  cell->membershipSize = 0;
  cell->bitmap = nullptr;
  cell->rowWidth = 0;
  cell->depth = 8;
  cell->depthValue = -1;
  cell->ownsBitmap = 1;
  cell->flags = 0;
  cell->pieceCount = 0;
  for (auto& list : cell->contourLists) list = nullptr;
  cell->cutPaths = nullptr;
  cell->sideProfiles[0] = cell->sideProfiles[1] = nullptr;
}

void LatinCell_Release(LatinCell* cell) {
  if (cell == nullptr) return;
  if (cell->ownsBitmap != 0) std::free(cell->bitmap);
  cell->bitmap = nullptr;
  for (auto& list : cell->contourLists) {
    Latin_FreePairArray(list);
    list = nullptr;
  }
  Latin_FreeCutPathList(cell->cutPaths);
  cell->cutPaths = nullptr;
  for (auto& profile : cell->sideProfiles) {
    std::free(profile);
    profile = nullptr;
  }
  std::free(cell->membership);
  cell->membership = nullptr;
  cell->membershipSize = 0;
}

void LatinCell_Free(LatinCell* cell) {
  if (cell == nullptr) return;
  LatinCell_Release(cell);
  std::free(cell);
}

int Latin_InitCutPath(LatinCutPath* path, int32_t rows) {
  path->rightStart = nullptr;
  path->rowCount = 0;
  const size_t bytes = static_cast<size_t>(rows > 0 ? rows : 1) * sizeof(int16_t);
  path->leftEnd = rows >= 0 ? static_cast<int16_t*>(std::malloc(bytes)) : nullptr;
  if (path->leftEnd != nullptr) path->rightStart = static_cast<int16_t*>(std::malloc(bytes));
  if (path->leftEnd == nullptr || path->rightStart == nullptr) {
    std::free(path->leftEnd);
    path->leftEnd = nullptr;
    return 0;
  }
  path->rowCount = rows;
  path->flags = 0;
  path->upperRow = path->lowerRow = 0;
  std::memset(path->inkCounters, 0, sizeof path->inkCounters);
  return 1;
}

void Latin_FreeCutPath(LatinCutPath* path) {
  if (path == nullptr) return;
  std::free(path->leftEnd);
  std::free(path->rightStart);
  std::free(path);
}

void Latin_ClearCutPathList(PtrArray* list) {
  if (list == nullptr) return;
  if (list->items != nullptr)
    for (int32_t i = 0; i < list->count; ++i) Latin_FreeCutPath(static_cast<LatinCutPath*>(list->items[i]));
  list->count = 0;
}

void Latin_FreeCutPathList(PtrArray* list) {
  if (list == nullptr) return;
  Latin_ClearCutPathList(list);
  std::free(list->items);
  std::free(list);
}

void Latin_FreeCandidateList(LatinLineResult* list) {
  while (list != nullptr) {
    LatinLineResult* next = list->next;
    Latin_FreeWordSlots(list->lines);
    list->lines = nullptr;
    std::free(list);
    list = next;
  }
}

void Latin_FreeWordSlots(LatinWordSlot* list) {
  while (list != nullptr) {
    LatinWordSlot* next = list->next;
    Latin_FreeWordCands(list->words);
    std::free(list);
    list = next;
  }
}

void Latin_FreeWordCands(LatinWordCand* list) {
  while (list != nullptr) {
    LatinWordCand* next = list->next;
    if (list->chars != nullptr) {
      Latin_TruncateAlternatives(list->chars);
      std::free(list->chars);
    }
    std::free(list);
    list = next;
  }
}

void Latin_TruncateAlternatives(LatinChar* ch) {
  if (ch == nullptr) return;
  for (LatinChar* c = ch->next; c != nullptr;) {
    LatinChar* next = c->next;
    std::free(c);
    c = next;
  }
  ch->next = nullptr;
}

void Latin_FreeTextBlocks(LatinTextBlock* block) {
  while (block != nullptr) {
    LatinTextBlock* next = block->next;
    std::free(block);
    block = next;
  }
}
