#include "print/print.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace print {

class PrinterContext {
 public:
  explicit PrinterContext(std::unique_ptr<QPrinter> printer) : printer(std::move(printer)) {}
  ~PrinterContext() {
    if (painter.isActive()) Abort();
  }

  void Abort() {
    if (painter.isActive()) {
      printer->abort();
      painter.end();
    }
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
      QFile::remove(printer->outputFileName());
    docOpen = pageOpen = false;
  }

  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  bool docOpen = false;
  bool pageOpen = false;
  int pagesStarted = 0;
  int pagesEnded = 0;
};

namespace {

std::function<HPRINTDC(QWidget*)>& DialogHook() {
  static std::function<HPRINTDC(QWidget*)> hook;
  return hook;
}

QString Q(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

}  // namespace

HPRINTDC PrintDlgW(QWidget* parent) {
  if (DialogHook()) return DialogHook()(parent);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setPrintRange(QAbstractPrintDialog::AllPages);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return new PrinterContext(std::move(printer));
}

HPRINTDC CreatePdfDC(const std::u16string& path, int dpi) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdU16String(path));
  printer->setResolution(dpi);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  printer->setFullPage(true);
  return new PrinterContext(std::move(printer));
}

int GetDeviceCaps(HPRINTDC dc, int index) {
  if (!dc) return 0;
  QPrinter& p = *dc->printer;
  switch (index) {
    case HORZSIZE: return p.widthMM();
    case VERTSIZE: return p.heightMM();
    case HORZRES: return p.width();
    case VERTRES: return p.height();
    case LOGPIXELSX: return p.logicalDpiX();
    case LOGPIXELSY: return p.logicalDpiY();
    case PHYSICALWIDTH: return p.paperRect(QPrinter::DevicePixel).toRect().width();
    case PHYSICALHEIGHT: return p.paperRect(QPrinter::DevicePixel).toRect().height();
    case PHYSICALOFFSETX: return p.pageRect(QPrinter::DevicePixel).toRect().left();
    case PHYSICALOFFSETY: return p.pageRect(QPrinter::DevicePixel).toRect().top();
    default: return 0;
  }
}

int StartDocW(HPRINTDC dc, const DOCINFOW* info) {
  if (!dc || dc->docOpen) return SP_ERROR;
  QPrinter& p = *dc->printer;
  if (info && info->lpszOutput) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(Q(info->lpszOutput));
  }
  if (info) p.setDocName(Q(info->lpszDocName));
  // A file that cannot be written fails here, before any page is drawn.
  if (p.outputFormat() == QPrinter::PdfFormat) {
    QFile probe(p.outputFileName());
    if (p.outputFileName().isEmpty() || !probe.open(QIODevice::WriteOnly)) return SP_ERROR;
  }
  dc->docOpen = true;
  dc->pagesStarted = dc->pagesEnded = 0;
  return 1;
}

int StartPage(HPRINTDC dc) {
  if (!dc || !dc->docOpen || dc->pageOpen) return SP_ERROR;
  // The painter opens the device with the first page; later ones are new pages.
  if (!dc->painter.isActive()) {
    if (!dc->painter.begin(dc->printer.get())) return SP_ERROR;
  } else if (!dc->printer->newPage()) {
    return SP_ERROR;
  }
  dc->pageOpen = true;
  ++dc->pagesStarted;
  return 1;
}

int EndPage(HPRINTDC dc) {
  if (!dc || !dc->pageOpen) return SP_ERROR;
  dc->pageOpen = false;
  ++dc->pagesEnded;
  return 1;
}

int EndDoc(HPRINTDC dc) {
  if (!dc || !dc->docOpen) return SP_ERROR;
  if (dc->pageOpen) EndPage(dc);
  if (dc->pagesStarted == 0) {
    // A document without sheets prints nothing; drop the probed file.
    dc->Abort();
    return 1;
  }
  const bool ok = dc->painter.end();
  dc->docOpen = false;
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HPRINTDC dc) {
  if (!dc || !dc->docOpen) return SP_ERROR;
  dc->Abort();
  return 1;
}

BOOL DeleteDC(HPRINTDC dc) {
  if (!dc) return FALSE;
  delete dc;
  return TRUE;
}

BOOL DrawImage(HPRINTDC dc, const QImage& image, const RECT& target) {
  if (!dc || !dc->pageOpen || image.isNull()) return FALSE;
  const QRect r(target.left, target.top, target.right - target.left, target.bottom - target.top);
  if (r.isEmpty()) return FALSE;
  dc->painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc->painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  dc->painter.drawImage(r, image, image.rect());
  return TRUE;
}

int PagesPrinted(HPRINTDC dc) { return dc ? dc->pagesEnded : 0; }

void SetPrintDialogHook(std::function<HPRINTDC(QWidget*)> hook) { DialogHook() = std::move(hook); }

namespace {

struct PdfPrinter {
  std::u16string path;
  int dpi = 600;
};

std::vector<std::pair<std::u16string, PdfPrinter>>& PdfPrinters() {
  static std::vector<std::pair<std::u16string, PdfPrinter>> printers;
  return printers;
}

const PdfPrinter* FindPdfPrinter(const std::u16string& name) {
  for (const auto& [n, p] : PdfPrinters())
    if (n == name) return &p;
  return nullptr;
}

std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

bool PaperFromCode(short code, QPageSize::PageSizeId* out) {
  switch (code) {
    case DMPAPER_A3: *out = QPageSize::A3; return true;
    case DMPAPER_A4: *out = QPageSize::A4; return true;
    case DMPAPER_A5: *out = QPageSize::A5; return true;
    case DMPAPER_B4: *out = QPageSize::B4; return true;
    case DMPAPER_B5: *out = QPageSize::B5; return true;
    default: return false;
  }
}

// The mode's paper and orientation on the printer: Qt hands them to CUPS
// as options of the job.
bool ApplyMode(QPrinter& printer, const DEVMODEW* mode) {
  if (!mode) return true;
  if (mode->dmFields & DM_PAPERSIZE) {
    QPageSize::PageSizeId id{};
    if (!PaperFromCode(mode->dmPaperSize, &id)) return false;
    printer.setPageSize(QPageSize(id));
  }
  if (mode->dmFields & DM_ORIENTATION) {
    if (mode->dmOrientation != DMORIENT_PORTRAIT && mode->dmOrientation != DMORIENT_LANDSCAPE) return false;
    printer.setPageOrientation(mode->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
  }
  return true;
}

}  // namespace

std::vector<PRINTER_INFO_5W> EnumPrintersW(DWORD flags) {
  std::vector<PRINTER_INFO_5W> out;
  if (!(flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS))) return out;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    PRINTER_INFO_5W p;
    p.pPrinterName = U(info.printerName());
    out.push_back(std::move(p));
  }
  for (const auto& [name, pdf] : PdfPrinters()) {
    PRINTER_INFO_5W p;
    p.pPrinterName = name;
    p.pPortName = pdf.path;
    out.push_back(std::move(p));
  }
  return out;
}

HPRINTDC CreateDCW(const char16_t*, const char16_t* device, const char16_t*, const DEVMODEW* mode) {
  if (!device || !*device) return nullptr;
  const std::u16string name(device);
  std::unique_ptr<QPrinter> printer;
  if (const PdfPrinter* pdf = FindPdfPrinter(name)) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdU16String(pdf->path));
    printer->setResolution(pdf->dpi);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setFullPage(true);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdU16String(name));
    if (info.isNull()) return nullptr;
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid()) return nullptr;
  }
  if (!ApplyMode(*printer, mode)) return nullptr;
  return new PrinterContext(std::move(printer));
}

void AddPdfPrinter(const std::u16string& name, const std::u16string& path, int dpi) {
  RemovePdfPrinter(name);
  PdfPrinters().push_back({name, PdfPrinter{path, dpi}});
}

void RemovePdfPrinter(const std::u16string& name) {
  auto& list = PdfPrinters();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->first == name) {
      list.erase(it);
      return;
    }
  }
}

BOOL DrawImage(HPRINTDC dc, const QImage& image, const RECT& source, const RECT& target) {
  if (!dc || !dc->pageOpen || image.isNull()) return FALSE;
  const QRect s(source.left, source.top, source.right - source.left, source.bottom - source.top);
  const QRect t(target.left, target.top, target.right - target.left, target.bottom - target.top);
  if (s.isEmpty() || t.isEmpty()) return FALSE;
  dc->painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc->painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  dc->painter.drawImage(t, image, s);
  return TRUE;
}

}  // namespace print
