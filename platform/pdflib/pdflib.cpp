/*
 * Builds a PDF with libharu behind a table of plain functions. A document is begun with a target
 * path, images are loaded into numbered slots, pages are opened, filled and closed, and ending the
 * document saves it to the temporary file and commits that. Page creation can wait until an image
 * is placed, because its size may depend on that image. Failures reach the error handler, are
 * recorded in the handle and are then turned into return values or dropped by the call that met
 * them.
 */
#include "pdflib/pdflib.h"

#include <hpdf.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win/atomicfile.h"

namespace {

// Non-JPEG images are encoded once at this quality.
constexpr int kJpegQuality = 90;

std::string Utf8(const char16_t* s) {
  return s ? QString::fromUtf16(s).toStdString() : std::string();
}

struct Image {
  HPDF_Image image = nullptr;
  double width = 0;   // natural size in points
  double height = 0;
};

// Dots per inch from a JPEG's JFIF header; 0 when it has none.
double JfifDpi(const QByteArray& data) {
  const auto* b = reinterpret_cast<const uint8_t*>(data.constData());
  const size_t n = static_cast<size_t>(data.size());
  // Skips the two-byte start marker; each segment after it is FF, a marker byte and a length.
  size_t at = 2;
  while (at + 4 <= n && b[at] == 0xFF) {
    const uint8_t marker = b[at + 1];
    // The length is big-endian and counts its own two bytes but not the marker, so adding 2 + len
    // reaches the next segment. Below 2 it is malformed, and after DA comes image data rather than
    // segments.
    const size_t len = (size_t{b[at + 2]} << 8) | b[at + 3];
    if (marker == 0xDA || len < 2) break;
    if (marker == 0xE0 && at + 4 + 12 <= n && len >= 14 && std::string(data.constData() + at + 4, 5) == std::string("JFIF\0", 5)) {
      const uint8_t units = b[at + 11];
      const double x = (b[at + 12] << 8) | b[at + 13];
      if (x <= 0) return 0;
      if (units == 1) return x;
      // Dots per centimetre: 118 becomes 299.72 dpi.
      if (units == 2) return x * 2.54;
      return 0;
    }
    at += 2 + len;
  }
  return 0;
}

}  // namespace

// State of one document. The replacer is held from begin to end and marks the document as open.
// Indexes into images are the handles given out, so a closed slot is emptied, not erased, and
// later handles keep their numbers. While inPage is true, page may still be null: its size is not
// settled yet.
struct PDF_s {
  HPDF_Doc doc = nullptr;
  HPDF_STATUS lastError = HPDF_OK;
  std::unique_ptr<win::AtomicFileReplacer> out;
  std::vector<std::optional<Image>> images;
  bool inPage = false;
  HPDF_Page page = nullptr;
  double pageWidth = 0, pageHeight = 0;

  // Clears a recorded error; true when there was none.
  bool Ok() {
    const bool ok = lastError == HPDF_OK;
    lastError = HPDF_OK;
    // libharu keeps its error in the document too, so both records must be cleared or the next
    // call would still see the old failure.
    if (doc) HPDF_ResetError(doc);
    return ok;
  }
  // Leaves page null on failure, which callers test before drawing.
  void MakePage(double w, double h) {
    page = HPDF_AddPage(doc);
    if (!page) return;
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(w));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(h));
  }
};

namespace {

// Returns normally, so the failing libharu call comes back to its caller with an error result.
void OnHpdfError(HPDF_STATUS error, HPDF_STATUS, void* user) {
  static_cast<PDF*>(user)->lastError = error;
}

PDF* New() {
  auto p = std::make_unique<PDF>();
  // The handler is given the address of this PDF, so the object must stay on the heap at one place
  // until the document is freed.
  p->doc = HPDF_New(OnHpdfError, p.get());
  if (!p->doc) return nullptr;
  HPDF_SetCompressionMode(p->doc, HPDF_COMP_ALL);
  return p.release();
}

void Delete(PDF* p) {
  if (!p) return;
  // Freed first, while the PDF its error handler points to still exists.
  if (p->doc) HPDF_Free(p->doc);
  delete p;  // an unended document's temporary file goes with its replacer
}

void SetParameter(PDF*, const char16_t*, const char16_t*) {
  // Errors are always returned as results; no other parameter is used.
}

// Unknown keys are ignored, and a failure to set a value is cleared so that it can't spoil a later
// call.
void SetInfo(PDF* p, const char16_t* key, const char16_t* value) {
  if (!p) return;
  const std::string k = Utf8(key);
  HPDF_InfoType type;
  if (k == "Creator") type = HPDF_INFO_CREATOR;
  else if (k == "Author") type = HPDF_INFO_AUTHOR;
  else if (k == "Producer") type = HPDF_INFO_PRODUCER;
  else if (k == "Title") type = HPDF_INFO_TITLE;
  else if (k == "Subject") type = HPDF_INFO_SUBJECT;
  else if (k == "Keywords") type = HPDF_INFO_KEYWORDS;
  else return;
  HPDF_SetInfoAttr(p->doc, type, Utf8(value).c_str());
  p->Ok();
}

// Refuses a second document while one is open, an empty path, and a target whose temporary file
// could not be made.
int BeginDocument(PDF* p, const char16_t* filename, const char16_t*) {
  if (!p || p->out) return 0;
  const std::string path = Utf8(filename);
  if (path.empty()) return 0;
  auto out = std::make_unique<win::AtomicFileReplacer>(path);
  if (out->TempPath().empty()) return 0;
  p->out = std::move(out);
  return 1;
}

void SetValue(PDF* p, const char16_t* key, double value) {
  if (!p || Utf8(key) != "compress") return;
  HPDF_SetCompressionMode(p->doc, value != 0 ? HPDF_COMP_ALL : HPDF_COMP_NONE);
  p->Ok();
}

int LoadImage(PDF* p, const char16_t*, const char16_t* filename, const char16_t*) {
  if (!p || !p->out) return -1;
  std::ifstream in(Utf8(filename), std::ios::binary);
  if (!in) return -1;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Wraps the bytes without copying, and jpeg may share them below, so bytes must outlive both.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
  double dpi = 0;
  QByteArray jpeg;
  // The leading bytes decide, not the type argument or the file name.
  if (bytes.size() > 3 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xD8) {
    jpeg = data;
    dpi = JfifDpi(data);
  } else {
    QImage image = QImage::fromData(data);
    if (image.isNull()) return -1;
    // Rounding undoes the loss of whole dots per metre: 11811 * 0.0254 = 299.9994 becomes 300.
    if (image.dotsPerMeterX() > 0) dpi = std::round(image.dotsPerMeterX() * 0.0254);
    image = image.allGray() ? image.convertToFormat(QImage::Format_Grayscale8)
                            : image.convertToFormat(QImage::Format_RGB888);
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image)) return -1;
  }
  HPDF_Image img = HPDF_LoadJpegImageFromMem(p->doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
                                             static_cast<HPDF_UINT>(jpeg.size()));
  if (!p->Ok() || !img) return -1;
  if (dpi < 1) dpi = 72;
  Image entry;
  entry.image = img;
  // 600 pixels at 300 dpi make 144 points.
  entry.width = HPDF_Image_GetWidth(img) * 72.0 / dpi;
  entry.height = HPDF_Image_GetHeight(img) * 72.0 / dpi;
  p->images.push_back(entry);
  return static_cast<int>(p->images.size()) - 1;
}

void BeginPage(PDF* p, double width, double height, const char16_t*) {
  if (!p || !p->out || p->inPage) return;
  p->inPage = true;
  p->page = nullptr;
  p->pageWidth = width;
  p->pageHeight = height;
  // With either side missing, the page is left to the first fit or to the end of the page.
  if (width > 0 && height > 0) p->MakePage(width, height);
}

void FitImage(PDF* p, int image, double x, double y, const char16_t* optlist) {
  if (!p || !p->inPage || image < 0 || image >= static_cast<int>(p->images.size()) || !p->images[image]) return;
  const Image& img = *p->images[image];
  bool adjust = false;
  double scale = 1;
  for (const QString& option : QString::fromUtf16(optlist ? optlist : u"").split(' ', Qt::SkipEmptyParts)) {
    if (option == "adjustpage") adjust = true;
    else if (option.startsWith("scale=")) scale = option.mid(6).toDouble();
  }
  if (scale <= 0) scale = 1;
  const double w = img.width * scale, h = img.height * scale;
  // Reached only while the page has no size. Without adjustpage, a side given at the start is kept
  // and only the missing one follows the image.
  if (!p->page) p->MakePage(adjust ? x + w : (p->pageWidth > 0 ? p->pageWidth : x + w),
                            adjust ? y + h : (p->pageHeight > 0 ? p->pageHeight : y + h));
  if (p->page) HPDF_Page_DrawImage(p->page, img.image, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                                   static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
  p->Ok();
}

// Only the handle goes: libharu owns the image until the document is freed, so pages that drew it
// keep it.
void CloseImage(PDF* p, int image) {
  if (p && image >= 0 && image < static_cast<int>(p->images.size())) p->images[image].reset();
}

void EndPage(PDF* p, const char16_t*) {
  if (!p || !p->inPage) return;
  // A page on which nothing was placed is still added, with 595 by 842 points for missing sides.
  if (!p->page) p->MakePage(p->pageWidth > 0 ? p->pageWidth : 595, p->pageHeight > 0 ? p->pageHeight : 842);
  p->inPage = false;
  p->page = nullptr;
  p->Ok();
}

int EndDocument(PDF* p, const char16_t*) {
  if (!p || !p->out) return 0;
  if (p->inPage) EndPage(p, nullptr);
  // Taken out of the handle, so on a failed save the replacer is destroyed on return, along with
  // its temporary file.
  auto out = std::move(p->out);
  p->Ok();
  if (HPDF_SaveToFile(p->doc, out->TempPath().c_str()) != HPDF_OK) {
    p->Ok();
    return 0;
  }
  return out->Commit().ok ? 1 : 0;
}

// Filled by position, so the order must match the struct's fields; SetParameter and SetInfo share
// a signature, and swapping them would still compile.
constexpr PDFlib_api kApi = {New,      Delete,    SetParameter, SetInfo,    BeginDocument, SetValue, LoadImage,
                             BeginPage, FitImage, CloseImage,   EndPage,    EndDocument};

}  // namespace

extern "C" const PDFlib_api* PDF_get_api(void) { return &kApi; }
