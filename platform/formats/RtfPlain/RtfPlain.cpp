// RtfPlain: RTF in the letter's code page; plain text, every line a paragraph and table rows tab-separated.
#include "RtfDocument.h"

namespace {
std::string Write(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  return formats::WriteRtf(pages, letter, formats::RtfLayout::Plain);
}
}  // namespace

extern "C" VX_EXPORT int32_t RtfOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, Write);
}
