#include "CellSegmentation.h"

#include <algorithm>
#include <cstdlib>

#include "CellBitmap.h"
#include "CellComponents.h"
#include "CellContours.h"
#include "CutPaths.h"

int LatinCell_SegmentTouching(LatinCell* cell, int searchCuts) {
  if (LatinCell_BuildSideProfiles(cell) == 0) return 0;
  const int w = cell->box.right - cell->box.left + 1, h = cell->box.bottom - cell->box.top + 1;
  const int room = static_cast<int>(std::min<long long>(static_cast<long long>(w) * h, kLatinContourCap));
  bool ok = true;
  for (auto& list : cell->contourLists) {
    list = static_cast<LatinPairArray*>(std::malloc(sizeof(LatinPairArray)));
    if (list == nullptr || Latin_InitPairArray(list, room) == 0) {
      std::free(list);
      list = nullptr;
      ok = false;
    }
  }
  if (ok) {
    Latin_FreeCutPathList(cell->cutPaths);
    cell->cutPaths = static_cast<PtrArray*>(std::malloc(sizeof(PtrArray)));
    ok = cell->cutPaths != nullptr && Latin_PtrArrayInit(cell->cutPaths) != 0;
    if (!ok) {
      std::free(cell->cutPaths);
      cell->cutPaths = nullptr;
    }
  }
  if (ok) {
    LatinCell_TraceContours(cell);
    if (searchCuts != 0) Latin_FindCutPaths(cell, 1);
  }
  for (auto& list : cell->contourLists) {
    Latin_FreePairArray(list);
    list = nullptr;
  }
  if (!ok) {
    for (auto& profile : cell->sideProfiles) {
      std::free(profile);
      profile = nullptr;
    }
    return 0;
  }
  if (cell->cutPaths->count == 0) {
    Latin_FreeCutPathList(cell->cutPaths);
    cell->cutPaths = nullptr;
  } else {
    for (int i = 0; i < cell->cutPaths->count; ++i) {
      auto* cut = static_cast<LatinCutPath*>(cell->cutPaths->items[i]);
      for (int r = 0; r < cut->rowCount; ++r) {
        cut->leftEnd[r] = static_cast<int16_t>(cut->leftEnd[r] + cell->box.left);
        cut->rightStart[r] = static_cast<int16_t>(cut->rightStart[r] + cell->box.left);
      }
      Latin_CutPathExtremes(cut);
    }
  }
  for (auto* profile : cell->sideProfiles)
    for (int r = 0; r < h; ++r) profile[r] = static_cast<int16_t>(profile[r] + cell->box.left);
  return 1;
}
