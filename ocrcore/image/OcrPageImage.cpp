// OcrPageImage clearing.
#include "image/OcrPageImage.h"

namespace ocr {
namespace {

// Frees a page's global blocks and nulls each handle, so clearing again, as the destructor does,
// frees nothing twice.
void FreeHandle(HGLOBAL& h) {
  if (h != nullptr) GlobalFree(h);
  h = nullptr;
}

}  // namespace

void OcrPageImage::Clear() {
  FreeHandle(bitonal);
  FreeHandle(dib);
  FreeHandle(work);
  bitsPerPixel = 0;
}

}  // namespace ocr
