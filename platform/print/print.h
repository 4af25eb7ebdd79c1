// Printing: a printer context that pages are started, drawn and ended on,
// made by the standard print dialog (a CUPS printer) or over a PDF file.
// Device units are the printer's pixels at its resolution, measured from the
// printable area's origin. Results follow the usual printing calls: a
// positive value (or TRUE) on success, 0 or SP_ERROR on failure.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

class QImage;
class QWidget;

namespace print {

constexpr int SP_ERROR = -1;

// GetDeviceCaps indices.
constexpr int HORZSIZE = 4;    // printable width, mm
constexpr int VERTSIZE = 6;    // printable height, mm
constexpr int HORZRES = 8;     // printable width, device pixels
constexpr int VERTRES = 10;    // printable height, device pixels
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

struct DOCINFOW {
  int cbSize = sizeof(DOCINFOW);
  const char16_t* lpszDocName = nullptr;
  const char16_t* lpszOutput = nullptr;  // a file to print into; null: the device
  const char16_t* lpszDatatype = nullptr;
  DWORD fwType = 0;
};

class PrinterContext;
using HPRINTDC = PrinterContext*;

// The standard print dialog (all pages, no page numbers, no selection, no
// print-to-file, copies and collation kept by the printer's settings). A
// printer context for the chosen printer, or null when cancelled.
VX_EXPORT HPRINTDC PrintDlgW(QWidget* parent);
// A context that prints A4 sheets into a PDF file at `dpi`.
VX_EXPORT HPRINTDC CreatePdfDC(const std::u16string& path, int dpi);

VX_EXPORT int GetDeviceCaps(HPRINTDC dc, int index);
// Starts a document; a job number > 0, or SP_ERROR (nothing was started).
VX_EXPORT int StartDocW(HPRINTDC dc, const DOCINFOW* info);
VX_EXPORT int StartPage(HPRINTDC dc);
VX_EXPORT int EndPage(HPRINTDC dc);
// Ends the document: the printed sheets go out.
VX_EXPORT int EndDoc(HPRINTDC dc);
// Drops the document: nothing goes out (a PDF file is removed).
VX_EXPORT int AbortDoc(HPRINTDC dc);
// Frees the context, ending a document still open as an abort.
VX_EXPORT BOOL DeleteDC(HPRINTDC dc);
// Draws the image stretched over `target` (device pixels) on the open
// page, blended when it carries transparency.
VX_EXPORT BOOL DrawImage(HPRINTDC dc, const QImage& image, const RECT& target);

// Sheets ended in the current or last document.
VX_EXPORT int PagesPrinted(HPRINTDC dc);

// Replaces the print dialog (tests); an empty function restores it.
VX_EXPORT void SetPrintDialogHook(std::function<HPRINTDC(QWidget*)> hook);

}  // namespace print
