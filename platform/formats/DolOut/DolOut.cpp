// DolOut: the minimal XML document of MarkupDocument.h with the root "dol".
#include "MarkupDocument.h"

namespace {
std::string Write(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  return formats::WriteMarkup(pages, letter, "dol");
}
}  // namespace

extern "C" VX_EXPORT int32_t DolOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, Write);
}
