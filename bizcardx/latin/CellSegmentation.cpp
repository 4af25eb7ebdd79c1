/*
 * Segments one touching cell by building its side profiles, tracing its contours and searching
 * them for cuts. The contour lists live only for the search, and columns stay relative to the cell
 * until the end, when box.left is added to cuts and profiles.
 */
#include "CellSegmentation.h"

#include <algorithm>
#include <cstdlib>

#include "CellBitmap.h"
#include "CellComponents.h"
#include "CellContours.h"
#include "CutPaths.h"

int LatinCell_SegmentTouching(LatinRunContext& run, LatinCell* cell, int searchCuts) {
  if (LatinCell_BuildSideProfiles(cell) == 0) return 0;
  const int w = cell->box.right - cell->box.left + 1, h = cell->box.bottom - cell->box.top + 1;
  // The product is formed in 64 bits so a large box cannot overflow before the cap: 10 x 20 gives
  // 200, 100 x 100 gives 7000.
  const int room = static_cast<int>(std::min<long long>(static_cast<long long>(w) * h, kLatinContourCap));
  LatinCell_MakeContourLists(cell, room);
  cell->cutPaths = std::make_unique<LatinCutPathList>();
  LatinCell_TraceContours(cell);
  if (searchCuts != 0) Latin_FindCutPaths(run, cell, 1);
  LatinCell_FreeContourLists(cell);
  if (cell->cutPaths->empty()) {
    cell->cutPaths.reset();
  } else {
    for (const auto& cut : *cell->cutPaths) {
      for (int r = 0; r < cut->rowCount; ++r) {
        cut->leftEnd[r] = static_cast<int16_t>(cut->leftEnd[r] + cell->box.left);
        cut->rightStart[r] = static_cast<int16_t>(cut->rightStart[r] + cell->box.left);
      }
      Latin_CutPathExtremes(cut.get());
    }
  }
  for (auto& profile : cell->sideProfiles)
    for (int r = 0; r < h; ++r) profile[r] = static_cast<int16_t>(profile[r] + cell->box.left);
  return 1;
}
