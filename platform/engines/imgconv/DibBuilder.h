// DibBuilder: one packed bitmap (40-byte header, colour table, bottom-up
// rows) built in a movable global-memory block, with overflow-checked sizes.
#pragma once

#include <cstdint>

#include "win/dib.h"
#include "win/globalmem.h"
#include "win/imagelimits.h"

namespace imgconv {

class DibBuilder {
 public:
  DibBuilder() = default;
  DibBuilder(const DibBuilder&) = delete;
  DibBuilder& operator=(const DibBuilder&) = delete;
  ~DibBuilder();

  // Allocates the zero-filled bitmap. `tableEntries` colours follow the
  // header (or, for BI_BITFIELDS, three masks); a compressed bitmap takes
  // `imageBytes` of pixel data. False when the sizes do not fit a bitmap or
  // memory runs out.
  bool Start(int64_t width, int64_t height, int bitCount, uint32_t tableEntries,
             int32_t xPelsPerMeter, int32_t yPelsPerMeter, uint32_t compression = BI_RGB,
             uint32_t imageBytes = 0);

  RGBQUAD* Table() const { return table_; }
  uint32_t* Masks() const { return reinterpret_cast<uint32_t*>(table_); }
  // Row y of the picture, 0 = top.
  uint8_t* Row(int32_t y) const { return bits_ + static_cast<size_t>(height_ - 1 - y) * rowBytes_; }
  uint8_t* Bits() const { return bits_; }
  uint32_t RowBytes() const { return rowBytes_; }
  uint32_t ImageBytes() const { return imageBytes_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // The finished bitmap, unlocked; the caller owns it.
  HGLOBAL Finish();

 private:
  HGLOBAL handle_ = nullptr;
  RGBQUAD* table_ = nullptr;
  uint8_t* bits_ = nullptr;
  uint32_t rowBytes_ = 0;
  uint32_t imageBytes_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Pixels per metre of a resolution in dots per inch or per centimetre.
int32_t PelsPerMeterOfDpi(double dpi);
int32_t PelsPerMeterOfDpcm(double dpcm);

// Alpha over white paper.
constexpr uint8_t OverWhite(unsigned value, unsigned alpha) {
  return static_cast<uint8_t>((value * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

}  // namespace imgconv
