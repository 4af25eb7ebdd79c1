// pdfmaker: the PDF format library of DocWriter. One export, looked up by
// name: the page records become a PDF 1.3 file with the page images (bilevel
// as CCITT G4, colour as JPEG), the recognised text as a positioned CID text
// layer and the table borders and cell text.
#pragma once

#include <cstdint>

#include "records/docpage.h"
#include "win/types.h"

extern "C" {
// 1 when the file was written, 0 otherwise (after a message box). 0 also
// when the file was written without a picture whose file is missing or no
// picture that can be read. The page records stay the caller's; a few
// layout results are written back.
VX_EXPORT int32_t PdfMaker(DocPage* pages, const char* fileName, int32_t letter);
using PdfMakerProc = int32_t (*)(DocPage*, const char*, int32_t);
}
