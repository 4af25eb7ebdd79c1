/*
 * A printer handle pairs a QPrinter with the QPainter that draws on it, and free functions drive
 * it through document and page states. A handle comes from PrintDlgW or CreatePdfDC; StartDocW,
 * StartPage, DrawImage and EndPage follow in that order, and EndDoc or AbortDoc closes the
 * document. The docOpen and pageOpen flags guard that order, so a call out of turn fails without
 * touching the printer. The caller owns the handle until DeleteDC.
 */
#include "print/print.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace print {

class PrinterContext {
 public:
  explicit PrinterContext(std::unique_ptr<QPrinter> printer) : printer(std::move(printer)) {}
  ~PrinterContext() {
    // EndDoc leaves the painter inactive, so deleting the context afterwards keeps a finished PDF,
    // which Abort would remove.
    if (painter.isActive()) Abort();
  }

  void Abort() {
    if (painter.isActive()) {
      // The abort comes before painter.end(), since ending the painter first would complete the
      // job.
      printer->abort();
      painter.end();
    }
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
      QFile::remove(printer->outputFileName());
    docOpen = pageOpen = false;
  }

  std::unique_ptr<QPrinter> printer;
  // Declared after printer so that it is destroyed first; a QPainter has to go before the device
  // it paints on.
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
  // Full page with zero margins puts the origin at the paper's corner, so drawing can cover the
  // whole sheet.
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
    // Opening for writing creates the file or empties an existing one; the probe closes at the end
    // of this block, before the painter opens the same path.
    QFile probe(p.outputFileName());
    if (p.outputFileName().isEmpty() || !probe.open(QIODevice::WriteOnly)) return SP_ERROR;
  }
  dc->docOpen = true;
  // The counts are reset here and not in EndDoc, so PagesPrinted still answers after the document
  // has ended.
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

// Changes the state alone. The sheet break comes from newPage() in the next StartPage, so the last
// page is not followed by a blank one.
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
  // Cleared even when painter.end() fails, so the context can start another document.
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
  // Right and bottom are exclusive: {100, 100, 200, 250} gives 100 x 150 pixels. A zero or
  // reversed side makes the QRect empty and is refused below.
  const QRect r(target.left, target.top, target.right - target.left, target.bottom - target.top);
  if (r.isEmpty()) return FALSE;
  dc->painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc->painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  dc->painter.drawImage(r, image, image.rect());
  return TRUE;
}

int PagesPrinted(HPRINTDC dc) { return dc ? dc->pagesEnded : 0; }

void SetPrintDialogHook(std::function<HPRINTDC(QWidget*)> hook) { DialogHook() = std::move(hook); }

}  // namespace print
