#include "Records.h"

#include <cstring>
#include <new>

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
  cell->bitmap = nullptr;
  cell->ownedBitmap = {};
  for (auto& list : cell->contourLists) list = {};
  cell->cutPaths.reset();
  for (auto& profile : cell->sideProfiles) profile = {};
  cell->membership = {};
}

uint8_t* LatinCell_OwnBitmap(LatinCell* cell, size_t bytes) {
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

LatinChar* Latin_NewChar() { return new (std::nothrow) LatinChar{}; }
void Latin_DeleteChar(LatinChar* ch) { delete ch; }
LatinWordCand* Latin_NewWordCand() { return new (std::nothrow) LatinWordCand{}; }
void Latin_DeleteWordCand(LatinWordCand* word) { delete word; }
LatinWordSlot* Latin_NewWordSlot() { return new (std::nothrow) LatinWordSlot{}; }
LatinLineResult* Latin_NewLineResult() { return new (std::nothrow) LatinLineResult{}; }

void Latin_FreeCandidateList(LatinLineResult* list) {
  while (list != nullptr) {
    LatinLineResult* next = list->next;
    Latin_FreeWordSlots(list->lines);
    list->lines = nullptr;
    delete list;
    list = next;
  }
}

void Latin_FreeWordSlots(LatinWordSlot* list) {
  while (list != nullptr) {
    LatinWordSlot* next = list->next;
    Latin_FreeWordCands(list->words);
    delete list;
    list = next;
  }
}

void Latin_FreeWordCands(LatinWordCand* list) {
  while (list != nullptr) {
    LatinWordCand* next = list->next;
    if (list->chars != nullptr) {
      Latin_TruncateAlternatives(list->chars);
      delete list->chars;
    }
    delete list;
    list = next;
  }
}

void Latin_TruncateAlternatives(LatinChar* ch) {
  if (ch == nullptr) return;
  for (LatinChar* c = ch->next; c != nullptr;) {
    LatinChar* next = c->next;
    delete c;
    c = next;
  }
  ch->next = nullptr;
}
