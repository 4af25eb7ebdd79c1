// DibBuilder allocation and hand-over.
#include "DibBuilder.h"

#include <cmath>
#include <cstring>

namespace imgconv {

// Lays out one memory block as header, then colour table or masks, then pixels, and keeps it
// locked while a decoder writes into it. Start checks the sizes before it allocates, and Finish
// unlocks the block and gives up ownership. A builder destroyed between the two frees the block,
// so a decoder can simply return on failure.
DibBuilder::~DibBuilder() {
  if (handle_ != nullptr) {
    GlobalUnlock(handle_);
    GlobalFree(handle_);
  }
}

bool DibBuilder::Start(int64_t width, int64_t height, int bitCount, uint32_t tableEntries,
                       int32_t xppm, int32_t yppm, uint32_t compression, uint32_t imageBytes) {
  if (handle_ != nullptr || !win::DecodedSizeAllowed(width, height) || tableEntries > 256)
    return false;
  const bool compressed = compression == BI_RLE8 || compression == BI_RLE4;
  const uint32_t row = win::DibRowBytes(width, bitCount);
  const uint64_t pixels = compressed ? imageBytes : win::DibImageBytes(width, height, bitCount);
  if (row == 0 || pixels == 0) return false;
  // Three 4-byte masks take the place of the colour table, and Masks() reads them through the same
  // pointer as Table().
  const uint32_t tableBytes = compression == BI_BITFIELDS ? 12 : 4 * tableEntries;
  const uint64_t total = sizeof(BITMAPINFOHEADER) + tableBytes + pixels;
  if (total > 0x7FFFFFFFu) return false;
  handle_ = GlobalAlloc(GHND, static_cast<size_t>(total));
  auto* base = static_cast<uint8_t*>(GlobalLock(handle_));
  // The handle is cleared here because the destructor would otherwise unlock and free it again.
  if (base == nullptr) {
    if (handle_ != nullptr) GlobalFree(handle_);
    handle_ = nullptr;
    return false;
  }
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = static_cast<LONG>(width);
  h.biHeight = static_cast<LONG>(height);
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  h.biCompression = compression;
  h.biSizeImage = static_cast<DWORD>(pixels);
  h.biXPelsPerMeter = xppm;
  h.biYPelsPerMeter = yppm;
  h.biClrUsed = compression == BI_BITFIELDS ? 0 : tableEntries;
  std::memcpy(base, &h, sizeof h);
  table_ = reinterpret_cast<RGBQUAD*>(base + sizeof h);
  bits_ = base + sizeof h + tableBytes;
  rowBytes_ = row;
  imageBytes_ = static_cast<uint32_t>(pixels);
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
  return true;
}

HGLOBAL DibBuilder::Finish() {
  HGLOBAL h = handle_;
  if (h != nullptr) GlobalUnlock(h);
  // With the handle gone the destructor leaves the block alone, and Start would accept a new
  // bitmap.
  handle_ = nullptr;
  table_ = nullptr;
  bits_ = nullptr;
  return h;
}

int32_t PelsPerMeterOfDpi(double dpi) {
  // Written as a negation so that NaN gives 0 too. 300 dpi becomes 11811 pixels per metre.
  if (!(dpi > 0) || dpi > 1e6) return 0;
  return static_cast<int32_t>(std::lround(dpi * 10000.0 / 254.0));
}

int32_t PelsPerMeterOfDpcm(double dpcm) {
  if (!(dpcm > 0) || dpcm > 1e6) return 0;
  return static_cast<int32_t>(std::lround(dpcm * 100.0));
}

}  // namespace imgconv
