// RtfA4: RTF in the letter's code page; A4 pages with each block indented and spaced to its place.
#include "RtfDocument.h"

namespace {
std::string Write(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  return formats::WriteRtf(pages, letter, formats::RtfLayout::A4);
}
}  // namespace

extern "C" VX_EXPORT int32_t RtfOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, Write);
}
