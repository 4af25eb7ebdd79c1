// Westrec's exports on Tesseract's eng model.
#include "Westrec.h"

#include "LineLists.h"
#include "ReaderPool.h"

namespace {

tesslines::ReaderPool& Pool() {
  // Built on the first call, so loading the library constructs no pool; later calls share it.
  static tesslines::ReaderPool pool;
  return pool;
}

}  // namespace

_regioninfoeng* TQ_WESTREC_RECOGIMG_ENGSTR(unsigned char* bits, short width, short height,
                                          _recblockeng* blocks, LineProgressProc /*progress*/,
                                          LineCancelProc /*cancel*/) {
  // A named local, so the lease lasts until RecognizeEnglish has returned; a temporary would end
  // before its readers were used.
  tesslines::ReaderPool::Lease lease(Pool());
  return tesslines::RecognizeEnglish(lease.Readers(), bits, width, height, blocks);
}

void TQ_WESTREC_FREERGNINFO_ENGSTR(_regioninfoeng* regions) {
  tesslines::FreeEnglishRegions(regions);
}
