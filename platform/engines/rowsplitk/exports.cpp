// rowsplitk's exports on Tesseract's kor and kor_vert models.
#include "rowsplitk.h"

#include "LineLists.h"
#include "ReaderPool.h"

namespace {

tesslines::ReaderPool& Pool() {
  static tesslines::ReaderPool pool;
  return pool;
}

const tesslines::CjkModels kModels{"kor", "kor_vert", true};

}  // namespace

_seg_regioninfo* TQ_KR40_SegImg(HGLOBAL image, short width, short height, _recblock* blocks,
                                char* /*dataFolder*/) {
  tesslines::ReaderPool::Lease lease(Pool());
  return tesslines::SegmentCjk(lease.Readers(), kModels, image, width, height, blocks);
}

_regioninfo* TQ_KR40_Recog(_seg_regioninfo* seg, HGLOBAL image, short width, short height,
                           char* /*dataFolder*/, char /*letter*/, int /*traditional*/,
                           int /*reserved*/, LineProgressProc /*progress*/,
                           LineCancelProc /*cancel*/) {
  tesslines::ReaderPool::Lease lease(Pool());
  return tesslines::RecognizeCjk(lease.Readers(), kModels, seg, image, width, height, 949);
}

void TQ_KR40_FreeSegInfo(_seg_regioninfo* seg) {
  tesslines::FreeSegRegions(seg);
}

void TQ_KR40_FREERGNINFO(_regioninfo* regions) {
  tesslines::FreeRegions(regions);
}
