// Document pages. Pages are not built yet: a recognised page yields none.
#include "docpage/DocPageBuild.h"

namespace ocr {

DocPage* BuildDocPage(COCREngine& /*engine*/, int /*typeCode*/) {
  return nullptr;
}

void DocPageFree(DocPage* page) {
  while (page != nullptr) {
    DocPage* next = page->next;
    delete page;
    page = next;
  }
}

}  // namespace ocr
