// RtfFlow: RTF in the letter's code page; each block one flowing paragraph, tables as tables.
#include "RtfDocument.h"

namespace {
std::string Write(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  return formats::WriteRtf(pages, letter, formats::RtfLayout::Flow);
}
}  // namespace

extern "C" VX_EXPORT int32_t RtfOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, Write);
}
