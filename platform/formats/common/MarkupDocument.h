// The two further formats, UomlOut and DolOut, have no fixed layout: both
// write a small UTF-8 XML document of pages, text blocks (one element a
// line) and tables (rows of cells), under the given root element.
#pragma once

#include "FlowDocument.h"

namespace formats {

std::string WriteMarkup(const std::vector<FlowPage>& pages, int32_t letter, const char* root);

}  // namespace formats
