// Westrec's exports on Tesseract's eng model.
#include "Westrec.h"

#include "LineLists.h"

namespace {

tesslines::ReaderSet& Readers() {
  static tesslines::ReaderSet readers;
  return readers;
}

}  // namespace

_regioninfoeng* TQ_WESTREC_RECOGIMG_ENGSTR(unsigned char* bits, short width, short height,
                                          _recblockeng* blocks, LineProgressProc /*progress*/,
                                          LineCancelProc /*cancel*/) {
  return tesslines::RecognizeEnglish(Readers(), bits, width, height, blocks);
}

void TQ_WESTREC_FREERGNINFO_ENGSTR(_regioninfoeng* regions) {
  tesslines::FreeEnglishRegions(regions);
}
