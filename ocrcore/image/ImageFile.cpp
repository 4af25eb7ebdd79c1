// Reading pages through imgconv and pdfraster, and writing pages back as
// 1-bit BMP, TIFF or JPEG files.
#include "image/ImageFile.h"

#include <cstring>
#include <vector>

#include "engines/imgconv/imgconv.h"
#include "engines/pdfraster/pdfraster.h"
#include "image/DibImage.h"
#include "image/PageFromDib.h"
#include "win/atomicfile.h"
#include "win/dynlib.h"

namespace ocr {
namespace {

// Moves pages between files and OcrPageImage records. Reading loads a decoder library for one
// call, receives the picture as a global handle and hands it to LoadPageFromDib, which also gets
// the null handle of a failed decode. Writing takes the packed bilevel rows or the page's DIB,
// depending on the class and the page's depth, and saves them through DibSave or, for BMP, as
// bytes built here. Resolution is converted with rounding: 300 dpi gives 11811 pixels per metre.
int32_t PelsPerMeter(int32_t dpi) { return static_cast<int32_t>((dpi * 10000.0) / 254.0 + 0.5); }

// The page's bitonal rows as a 1-bit image with white as colour 0.
DibPtr BitonalToDib(const OcrPageImage& page) {
  if (page.bitonal == nullptr || page.width <= 0 || page.height <= 0) return nullptr;
  win::GlobalLockGuard lock(page.bitonal);
  const size_t rowBytes = static_cast<size_t>(page.BitonalRowBytes());
  // The block's real size is checked against the record's dimensions, since the copy below trusts
  // width and height.
  if (!lock || GlobalSize(page.bitonal) < rowBytes * page.height) return nullptr;
  const int32_t ppm = PelsPerMeter(page.dpi);
  DibPtr img = DibCreate(kDibMono, page.width, page.height, nullptr, 0, ppm, ppm);
  if (!img) return nullptr;
  img->Table()[0] = RGBQUAD{255, 255, 255, 0};
  img->Table()[1] = RGBQUAD{0, 0, 0, 0};
  for (int32_t y = 0; y < page.height; ++y)
    std::memcpy(img->Row(y), lock.as<const uint8_t>() + rowBytes * y, rowBytes);
  return img;
}

int SaveDibAsJpeg(const OcrPageImage& page, const std::string& path) {
  // A 1-bit page carries no DIB, so there is nothing to save as JPEG and the result is 0.
  if (page.bitsPerPixel == 1 || page.dib == nullptr) return 0;
  DibPtr img = DibFromHandle(page.dib);
  return img ? DibSave(*img, path, kFormatJpeg) : 0;
}

}  // namespace

int CImageFile::ReadThroughImgconv(OcrPageImage& page) const {
  HGLOBAL dib = nullptr;
  {
    // The inner scope ends the library's use before the page is filled; only the global handle is
    // carried out of it.
    win::Library lib(LoadLibraryA("imgconv"));
    const auto decode = lib.Symbol<Bmp2HDIBProc>("Bmp2HDIB");
    if (decode == nullptr) {
      LoadPageFromDib(page, nullptr);
      return 0;
    }
    dib = decode(0, fileName_.c_str(), 0);
  }
  return LoadPageFromDib(page, dib) == 0 ? 1 : 0;
}

int CPDFImageFile::Read(OcrPageImage& page) {
  HGLOBAL dib = nullptr;
  {
    win::Library lib(LoadLibraryA("pdfraster"));
    const auto start = lib.Symbol<PdfStartProc>("process6");
    const auto open = lib.Symbol<PdfOpenProc>("process5");
    const auto count = lib.Symbol<PdfPageCountProc>("process2");
    const auto render = lib.Symbol<PdfRenderProc>("process7");
    const auto close = lib.Symbol<PdfCloseProc>("process4");
    const auto shutdown = lib.Symbol<PdfShutdownProc>("process3");
    // Only the four calls needed to get a picture are required; close and shutdown are tested for
    // null where they are used.
    if (start == nullptr || open == nullptr || count == nullptr || render == nullptr) {
      LoadPageFromDib(page, nullptr);
      return 0;
    }
    start();
    // Both status values start as failed, so a call that never sets its status counts as a
    // failure.
    int32_t status = kPdfRasterFailed;
    const std::string name = FileName();
    void* doc = open(name.c_str(), &status, 0, 0);
    if (status == kPdfRasterOk && count(doc) >= 1) {
      int32_t renderStatus = kPdfRasterFailed;
      dib = render(doc, 1, 0, 0, 0, 0, &renderStatus);
    }
    // Every opened document is closed and the library shut down, whatever
    // the outcome.
    if (doc != nullptr && close != nullptr) close(doc);
    if (shutdown != nullptr) shutdown();
  }
  return LoadPageFromDib(page, dib) == 0 ? 1 : 0;
}

int CDIBImageFile::Write(const OcrPageImage& page) {
  if (page.bitonal == nullptr || page.width <= 0 || page.height <= 0) return 0;
  win::GlobalLockGuard lock(page.bitonal);
  const size_t rowBytes = static_cast<size_t>(page.BitonalRowBytes());
  if (!lock || GlobalSize(page.bitonal) < rowBytes * page.height) return 0;
  const uint32_t stride = win::DibRowBytes(page.width, 1);
  // The size is computed in 64 bits and capped so that the whole file, headers included, stays
  // within a signed 32-bit count.
  const uint64_t pixels = uint64_t{stride} * static_cast<uint32_t>(page.height);
  if (stride == 0 || pixels > 0x7FFFFFFFu - 62) return 0;
  // The pixels start at 62: 14 bytes of file header, 40 of info header and two 4-byte colours. The
  // zero fill also supplies colour 1, the unset header fields and the row padding.
  std::vector<uint8_t> file(62 + pixels, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    file[at] = static_cast<uint8_t>(v);
    file[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put16(0, kBitmapFileType);
  put32(2, static_cast<uint32_t>(62 + pixels));
  put32(10, 62);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(page.width));
  put32(22, static_cast<uint32_t>(page.height));
  put16(26, 1);
  put16(28, 1);
  // Colour 0 white, colour 1 black.
  file[54] = file[55] = file[56] = 255;
  const uint8_t* bits = lock.as<const uint8_t>();
  // A positive height means bottom-up rows, so page row 0 goes last. For a width of 10, each row
  // copies 2 bytes into a stride of 4.
  for (int32_t y = 0; y < page.height; ++y)
    std::memcpy(&file[62 + size_t{stride} * (page.height - 1 - y)], bits + rowBytes * y,
                rowBytes);
  return win::WriteFileAtomically(FileName(), file.data(), file.size()).ok ? 1 : 0;
}

int CTIFFImageFile::Write(const OcrPageImage& page) {
  DibPtr img;
  // A 1-bit page is rebuilt from its packed rows; deeper pages are saved from their DIB, not from
  // the bilevel copy.
  if (page.bitsPerPixel == 1)
    img = BitonalToDib(page);
  else if (page.dib != nullptr)
    img = DibFromHandle(page.dib);
  return img ? DibSave(*img, FileName(), kFormatTiff) : 0;
}

int CJPGImageFile::Write(const OcrPageImage& page) { return SaveDibAsJpeg(page, FileName()); }

int CPDFImageFile::Write(const OcrPageImage& page) { return SaveDibAsJpeg(page, FileName()); }

}  // namespace ocr
