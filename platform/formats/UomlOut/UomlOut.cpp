// UomlOut: the minimal XML document of MarkupDocument.h with the root "uoml".
#include "MarkupDocument.h"

namespace {
std::string Write(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  return formats::WriteMarkup(pages, letter, "uoml");
}
}  // namespace

extern "C" VX_EXPORT int32_t UomlOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, Write);
}
