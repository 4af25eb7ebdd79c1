// Result text assembly. For now the results are only acknowledged: the
// buffers stay empty, so a page carries no text yet.
#include "text/ResultText.h"

namespace ocr {

void LoadLineResults(COCREngine& engine, const _regioninfo* /*regions*/) {
  engine.FreeResults();
  engine.resultsLoaded = true;
}

void LoadEnglishResults(COCREngine& engine, const _regioninfoeng* /*regions*/) {
  engine.FreeResults();
  engine.resultsLoaded = true;
}

void MergeEnglishResults(const _regioninfoeng* /*regions*/, COCREngine& /*engine*/) {}

void AssembleText(COCREngine& /*engine*/) {}

void AssembleEnglishText(COCREngine& /*engine*/) {}

}  // namespace ocr
