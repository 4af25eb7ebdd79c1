// pdfraster: renders PDF pages into packed device-independent bitmaps for
// ocrcore's PDF reader. Entries are looked up by name and called in the order
// start-up, open, page count, render, close, shut-down.
#pragma once

#include <cstdint>

#include "win/globalmem.h"

extern "C" {

// Status values of process5 and process7.
enum PdfRasterStatus : int32_t {
  kPdfRasterOk = 0,
  kPdfRasterLocked = 2,   // the document needs a password
  kPdfRasterFailed = 7,   // missing, unreadable or not a PDF
};

// Start-up.
VX_EXPORT void process6();
// Opens a document; `status` receives a PdfRasterStatus. The handle, or null
// on failure (status kPdfRasterFailed).
VX_EXPORT void* process5(const char* path, int32_t* status, int32_t reserved, int32_t reserved2);
// Number of pages, 0 for a null handle.
VX_EXPORT int32_t process2(void* document);
// Renders page `page` (from 1) at 300 dots per inch, or lower for pages too
// large to render at that resolution, into a movable global-memory handle of
// a 24-bit bitmap that the caller owns. Null (status kPdfRasterFailed) when
// the page cannot be rendered.
VX_EXPORT HGLOBAL process7(void* document, int32_t page, int32_t, int32_t, int32_t, int32_t,
                           int32_t* status);
// Closes a document.
VX_EXPORT void process4(void* document);
// Shut-down.
VX_EXPORT void process3();

using PdfStartProc = void (*)();
using PdfOpenProc = void* (*)(const char*, int32_t*, int32_t, int32_t);
using PdfPageCountProc = int32_t (*)(void*);
using PdfRenderProc = HGLOBAL (*)(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*);
using PdfCloseProc = void (*)(void*);
using PdfShutdownProc = void (*)();

}  // extern "C"
