/*
 * Copies or wraps raw frame pixels as OpenCV images. The packed-DIB path checks header and block
 * size, finds the first pixel, and then shares the row copy of the in-memory path.
 */
#include "capture/core/Snapshot.h"

#include <cstring>

#include "win/dib.h"

namespace capture {

bool CopySnapshotInto(const uint8_t* bits, int width, int height, int stride, int bitCount, cv::Mat& out) {
  if (bits == nullptr || width <= 0 || height <= 0 || (bitCount != 8 && bitCount != 24 && bitCount != 32)) {
    out.release();
    return false;
  }
  out.create(height, width, CV_8UC(bitCount / 8));  // keeps a buffer of that size
  const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bitCount / 8);
  // Rows go one at a time because the stride may include padding: five 24-bit pixels fill 15 bytes
  // but take 16 in a DIB.
  for (int y = 0; y < height; ++y) std::memcpy(out.ptr(y), bits + static_cast<size_t>(y) * stride, row);
  return true;
}

cv::Mat PixelsInPlace(const uint8_t* bits, int width, int height, int stride, int bitCount) {
  if (bits == nullptr || width <= 0 || height <= 0 || (bitCount != 8 && bitCount != 24 && bitCount != 32)) return {};
  // cv::Mat takes a writable pointer only, so writing to the result changes the caller's pixels.
  return cv::Mat(height, width, CV_8UC(bitCount / 8), const_cast<uint8_t*>(bits), static_cast<size_t>(stride));
}

cv::Mat SnapshotFromBits(const uint8_t* bits, int width, int height, int stride, int bitCount) {
  cv::Mat out;
  CopySnapshotInto(bits, width, height, stride, bitCount, out);
  return out;
}

cv::Mat SnapshotFromBitmap(HGLOBAL dib) {
  win::GlobalLockGuard lock(dib);
  if (!lock || GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return {};
  BITMAPINFOHEADER h;
  std::memcpy(&h, lock.get(), sizeof h);
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return {};
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const uint32_t stride = win::DibRowBytes(h.biWidth, h.biBitCount);
  // Pixels follow the header and palette: 40 bytes plus 256 entries of 4 give offset 1064.
  const size_t offset = h.biSize + (h.biCompression == BI_BITFIELDS ? 12 : 0) +
                        static_cast<size_t>(h.biBitCount <= 8 ? win::DibPaletteEntries(h) : 0) * 4;
  // The block must hold all rows before its pixels are read.
  if (stride == 0 || GlobalSize(dib) < offset + static_cast<size_t>(stride) * height) return {};
  return SnapshotFromBits(lock.as<uint8_t>() + offset, h.biWidth, height, static_cast<int>(stride),
                          h.biBitCount);
}

}  // namespace capture
