// The package around a WordprocessingML body: content types, the package
// relationship and word/document.xml, zipped in memory through libzip.
// Shared by the DocxOut format library and the Word stand-in.
#pragma once

#include <string>

namespace formats {

// The .docx bytes for a complete word/document.xml; empty when zipping fails.
std::string PackDocx(const std::string& documentXml);

}  // namespace formats
