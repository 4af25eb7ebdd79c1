// RTF in the letter's code page (\ansicpg with a matching font charset):
// every character outside ASCII is written as its code-page bytes, preceded
// by its Unicode value for readers that prefer it. The four RTF libraries
// differ only in how they lay the text out.
#pragma once

#include "FlowDocument.h"

namespace formats {

enum class RtfLayout {
  Standard,  // blocks as paragraphs keeping their lines, tables as tables
  Plain,     // text only: every line a paragraph, table rows tab-separated
  Flow,      // each block one flowing paragraph, tables as tables
  A4,        // A4 pages, each block indented and spaced to its place on the page
};

std::string WriteRtf(const std::vector<FlowPage>& pages, int32_t letter, RtfLayout layout);

}  // namespace formats
