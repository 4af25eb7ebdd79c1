// RtfOut: RTF in the letter's code page; blocks as paragraphs that keep their lines, tables as tables.
#include "RtfDocument.h"

namespace {
std::string Write(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  return formats::WriteRtf(pages, letter, formats::RtfLayout::Standard);
}
}  // namespace

extern "C" VX_EXPORT int32_t RtfOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, Write);
}
