// Printing: a printer context that pages are started, drawn and ended on,
// made by the standard print dialog (a CUPS printer) or over a PDF file.
// Device units are the printer's pixels at its resolution, measured from the
// printable area's origin. Results follow the usual printing calls: a
// positive value (or TRUE) on success, 0 or SP_ERROR on failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// Printers by name, and the paper and orientation of one job.
constexpr DWORD PRINTER_ENUM_LOCAL = 0x2;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x4;

struct PRINTER_INFO_5W {
  std::u16string pPrinterName;
  std::u16string pPortName;
  DWORD Attributes = 0;
};

// The installed printers (CUPS queues), then the PDF printers added below,
// in enumeration order; empty when no scheduler answers.
VX_EXPORT std::vector<PRINTER_INFO_5W> EnumPrintersW(DWORD flags);

constexpr DWORD DM_ORIENTATION = 0x1;
constexpr DWORD DM_PAPERSIZE = 0x2;
constexpr DWORD DM_PAPERLENGTH = 0x4;
constexpr DWORD DM_PAPERWIDTH = 0x8;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
// Paper codes; B4 and B5 are the ISO sizes (250 x 353 and 176 x 250 mm).
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B4 = 12;
constexpr short DMPAPER_B5 = 13;

// The part of a device mode a job carries; only the fields named in
// dmFields apply, the printer's defaults stand for the rest.
struct DEVMODEW {
  DWORD dmFields = 0;
  short dmOrientation = 0;
  short dmPaperSize = 0;
  short dmPaperLength = 0;  // tenths of a millimetre; 0: the paper code's
  short dmPaperWidth = 0;
};

// A context for the printer named `device` (driver and port are ignored).
// A mode applies to the documents of this context only: the queue's shared
// defaults are never written. Null when no such printer exists or the mode
// names a paper code this layer does not know.
VX_EXPORT HPRINTDC CreateDCW(const char16_t* driver, const char16_t* device, const char16_t* port,
                             const DEVMODEW* mode);

// A printer that prints into the PDF file `path` at `dpi`, listed and
// opened by `name` like an installed one (set-ups without a print queue,
// and tests). Its default paper is A4 portrait, without margins.
VX_EXPORT void AddPdfPrinter(const std::u16string& name, const std::u16string& path, int dpi);
VX_EXPORT void RemovePdfPrinter(const std::u16string& name);

// Draws the `source` part of the image stretched over `target` on the open
// page (device pixels).
VX_EXPORT BOOL DrawImage(HPRINTDC dc, const QImage& image, const RECT& source, const RECT& target);

}  // namespace print
