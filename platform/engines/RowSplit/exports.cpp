// RowSplit's exports on Tesseract's chi_sim and chi_tra models.
#include "RowSplit.h"

#include <atomic>

#include "ColumnCells.h"
#include "LineLists.h"
#include "ReaderPool.h"

namespace {

tesslines::ReaderPool& Pool() {
  static tesslines::ReaderPool pool;
  return pool;
}

// The segmentation call is not told which Chinese it reads: it reads with
// the model of the last recognition call (simplified before the first), and
// a recognition that asks for the other one reads those blocks again.
std::atomic<bool>& LastTraditional() {
  static std::atomic<bool> traditional = false;
  return traditional;
}

// Vertical columns are read cell by cell with the horizontal models, which
// read Chinese much better than the vertical ones; the vertical models'
// surer ideographs replace theirs, and the other script's model gives the
// characters of the page's script that its own model lacks (see
// ColumnCells.h).
tesslines::CjkModels Models(bool traditional) {
  return tesslines::CjkModels{.horizontal = traditional ? "chi_tra" : "chi_sim",
                              .vertical = traditional ? "chi_tra_vert" : "chi_sim_vert",
                              .verticalByCells = true,
                              .otherScript = traditional ? "chi_sim" : "chi_tra",
                              .ownCells = traditional ? tesslines::InTraditionalSet : tesslines::InSimplifiedSet,
                              .ownForm = traditional ? tesslines::TraditionalForm : tesslines::SimplifiedForm,
                              .shapeFaces = tesslines::ReferenceFaces(traditional),
                              .fullWidthMarks = true};
}

unsigned CodePageOf(char letter) {
  switch (letter) {
    case 'B': return 950;
    case 'J': return 932;
    case 'H': return 949;
    default: return 936;
  }
}

}  // namespace

int TQ_CHN40_Init(char* /*dataFolder*/) {
  try {
    return Pool().Preload("chi_sim") ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void TQ_CHN40_Term() {
  Pool().Clear();
}

_seg_regioninfo* TQ_CHN40_SegImg(HGLOBAL image, short width, short height, _recblock* blocks,
                                 char* /*dataFolder*/) {
  tesslines::ReaderPool::Lease lease(Pool());
  return tesslines::SegmentCjk(lease.Readers(), Models(LastTraditional()), image, width, height, blocks);
}

_regioninfo* TQ_CHN40_Recog(_seg_regioninfo* seg, HGLOBAL image, short width, short height,
                            char* /*dataFolder*/, char letter, int traditional, int /*reserved*/,
                            LineProgressProc /*progress*/, LineCancelProc /*cancel*/) {
  LastTraditional() = traditional != 0;
  tesslines::ReaderPool::Lease lease(Pool());
  return tesslines::RecognizeCjk(lease.Readers(), Models(traditional != 0), seg, image, width, height,
                                 CodePageOf(letter));
}

void TQ_CHN40_FreeSegInfo(_seg_regioninfo* seg) {
  tesslines::FreeSegRegions(seg);
}

void TQ_CHN40_FreeRgnInfo(_regioninfo* regions) {
  tesslines::FreeRegions(regions);
}
