// pdfraster exports over poppler-cpp: documents are poppler documents, pages
// render at 300 dots per inch (less for pages too large at that resolution)
// into 24-bit packed bitmaps with their resolution set.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engines/pdfraster/pdfraster.h"
#include "win/dib.h"

namespace {

// Opens PDF documents with poppler and renders single pages into bitmap handles. process5 returns
// a document pointer that process2 and process7 take and process4 finally deletes. process7 gets a
// resolution from RenderDpi, renders at it, and has ToDib copy the result with that same
// resolution in its header, so a reduced page still keeps its true size.
constexpr double kRenderDpi = 300.0;
constexpr double kPointsPerInch = 72.0;
constexpr double kMaxSide = 30000.0;      // pixels
constexpr double kMaxPixels = 150.0e6;

void QuietPoppler(const std::string&, void*) {}

// Resolution at which the page fits the limits.
double RenderDpi(const poppler::page& page) {
  const poppler::rectf box = page.page_rect(poppler::crop_box);
  const double w = std::abs(box.width()) / kPointsPerInch, h = std::abs(box.height()) / kPointsPerInch;
  // Written as a negated test so that NaN is caught along with zero; process7 takes the 0 as a
  // refusal.
  if (!(w > 0) || !(h > 0)) return 0;
  double dpi = kRenderDpi;
  // A side 120 inches long would be 36000 pixels at 300 dpi, so it drops to 30000 / 120 = 250.
  dpi = std::min(dpi, kMaxSide / std::max(w, h));
  // Area grows with the square of the resolution, hence the root: 50 by 50 inches gives sqrt(150e6
  // / 2500), about 245 dpi.
  dpi = std::min(dpi, std::sqrt(kMaxPixels / (w * h)));
  return dpi;
}

HGLOBAL ToDib(const poppler::image& img, double dpi) {
  const int w = img.width(), h = img.height();
  const uint64_t pixels = win::DibImageBytes(w, h, 24);
  if (!img.is_valid() || img.format() != poppler::image::format_bgr24 || pixels == 0)
    return nullptr;
  const uint32_t row = win::DibRowBytes(w, 24);
  HGLOBAL handle = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + pixels);
  win::GlobalLockGuard lock(handle);
  if (!lock) {
    GlobalFree(handle);
    return nullptr;
  }
  BITMAPINFOHEADER bh{};
  bh.biSize = sizeof bh;
  bh.biWidth = w;
  bh.biHeight = h;
  bh.biPlanes = 1;
  bh.biBitCount = 24;
  bh.biSizeImage = static_cast<DWORD>(pixels);
  // An inch is 254 / 10000 metre, so 300 dpi becomes 11811.
  bh.biXPelsPerMeter = bh.biYPelsPerMeter = static_cast<LONG>(std::lround(dpi * 10000.0 / 254.0));
  std::memcpy(lock.get(), &bh, sizeof bh);
  uint8_t* bits = lock.as<uint8_t>() + sizeof bh;
  const char* src = img.const_data();
  // poppler's rows run from the top and the bitmap's from the bottom. Row lengths may differ too,
  // so only the pixel bytes are copied and the padding keeps GHND's zeros.
  for (int y = 0; y < h; ++y)
    std::memcpy(bits + size_t{row} * (h - 1 - y), src + size_t(img.bytes_per_row()) * y,
                size_t(w) * 3);
  return handle;
}

}  // namespace

extern "C" {

VX_EXPORT void process6() { poppler::set_debug_error_function(QuietPoppler, nullptr); }

VX_EXPORT void* process5(const char* path, int32_t* status, int32_t, int32_t) {
  // Set first, so each early return below already reports failure.
  if (status != nullptr) *status = kPdfRasterFailed;
  if (path == nullptr || *path == '\0') return nullptr;
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
  if (!doc) return nullptr;
  // A locked document is still handed out and must be released through process4; until it is
  // unlocked process2 reports 0 pages and process7 refuses it.
  if (doc->is_locked()) {
    if (status != nullptr) *status = kPdfRasterLocked;
    return doc.release();
  }
  if (status != nullptr) *status = kPdfRasterOk;
  return doc.release();
}

VX_EXPORT int32_t process2(void* document) {
  auto* doc = static_cast<poppler::document*>(document);
  return doc != nullptr && !doc->is_locked() ? doc->pages() : 0;
}

VX_EXPORT HGLOBAL process7(void* document, int32_t pageNumber, int32_t, int32_t, int32_t, int32_t,
                           int32_t* status) {
  if (status != nullptr) *status = kPdfRasterFailed;
  auto* doc = static_cast<poppler::document*>(document);
  // Page numbers start at 1 here and at 0 in poppler.
  if (doc == nullptr || doc->is_locked() || pageNumber < 1 || pageNumber > doc->pages())
    return nullptr;
  std::unique_ptr<poppler::page> page(doc->create_page(pageNumber - 1));
  if (!page) return nullptr;
  const double dpi = RenderDpi(*page);
  if (!(dpi > 0)) return nullptr;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  // ToDib accepts only this format, whose byte order matches a 24-bit bitmap, so rows can be
  // copied unchanged.
  renderer.set_image_format(poppler::image::format_bgr24);
  HGLOBAL dib = ToDib(renderer.render_page(page.get(), dpi, dpi), dpi);
  if (dib != nullptr && status != nullptr) *status = kPdfRasterOk;
  return dib;
}

VX_EXPORT void process4(void* document) { delete static_cast<poppler::document*>(document); }

VX_EXPORT void process3() {}

}  // extern "C"
