// rowsplitj's exports on Tesseract's jpn and jpn_vert models.
#include "rowsplitj.h"

#include "LineLists.h"
#include "ReaderPool.h"

namespace {

// Segments a page's blocks into lines, then recognises their text from that segmentation; both
// steps use the same Japanese models and lease readers from one pool, built on first use, and each
// result list has its own free function.
tesslines::ReaderPool& Pool() {
  static tesslines::ReaderPool pool;
  return pool;
}

const tesslines::CjkModels kModels{.horizontal = "jpn", .vertical = "jpn_vert", .fullWidthMarks = true};

}  // namespace

_seg_regioninfo* TQ_JPN40_SegImg(HGLOBAL image, short width, short height, _recblock* blocks,
                                char* /*dataFolder*/) {
  // A named local, so the lease lasts until SegmentCjk has finished with its readers.
  tesslines::ReaderPool::Lease lease(Pool());
  return tesslines::SegmentCjk(lease.Readers(), kModels, image, width, height, blocks);
}

_regioninfo* TQ_JPN40_Recog(_seg_regioninfo* seg, HGLOBAL image, short width, short height,
                           char* /*dataFolder*/, char /*letter*/, int /*traditional*/,
                           int /*reserved*/, LineProgressProc /*progress*/,
                           LineCancelProc /*cancel*/) {
  tesslines::ReaderPool::Lease lease(Pool());
  // 932 is the Windows code page for Japanese (Shift-JIS).
  return tesslines::RecognizeCjk(lease.Readers(), kModels, seg, image, width, height, 932);
}

void TQ_JPN40_FreeSegInfo(_seg_regioninfo* seg) {
  tesslines::FreeSegRegions(seg);
}

void TQ_JPN40_FREERGNINFO(_regioninfo* regions) {
  tesslines::FreeRegions(regions);
}
