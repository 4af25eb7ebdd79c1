// rowsplitk's exports on Tesseract's kor and kor_vert models, with eng for
// the Latin words inside Korean lines.
#include "rowsplitk.h"

#include "LineLists.h"
#include "ReaderPool.h"
#include "WordSpaces.h"

namespace {

tesslines::ReaderPool& Pool() {
  static tesslines::ReaderPool pool;
  return pool;
}

// Latin words inside the lines are read again with the English model.
const tesslines::CjkModels kModels{
    .horizontal = "kor", .vertical = "kor_vert", .latin = "eng", .own = tesslines::IsHangulSyllable};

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
  _regioninfo* result = tesslines::RecognizeCjk(lease.Readers(), kModels, seg, image, width, height, 949);
  if (result != nullptr) {
    win::GlobalLockGuard lock(image);
    rowsplitk::SetWordSpaces(result, lock.as<unsigned char>(), width, height);
  }
  return result;
}

void TQ_KR40_FreeSegInfo(_seg_regioninfo* seg) {
  tesslines::FreeSegRegions(seg);
}

void TQ_KR40_FREERGNINFO(_regioninfo* regions) {
  tesslines::FreeRegions(regions);
}
