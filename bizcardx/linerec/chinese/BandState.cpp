#include "chinese/BandState.h"

#include <new>

#include "LineRecords.h"
#include "bizcardx/Card50.h"

thread_local ChineseBandState* Card_Band = nullptr;
thread_local int Card_BitmapStride = 0;

namespace {

template <typename T>
bool Take(std::unique_ptr<T[]>& p, int n) {
  p.reset(new (std::nothrow) T[static_cast<size_t>(n)]());
  return p != nullptr;
}

}  // namespace

int32_t Card_AllocLineBuffers() {
  Card_FreeLineBuffers();
  auto* band = new (std::nothrow) ChineseBandState{};
  if (band == nullptr) return kCardNoMemory;
  band->direction = 'H';
  const bool ok = Take(band->records, kBandRecordRoom) && Take(band->labels, 64 * 64) &&
                  Take(band->ColInk, kBandColumnRoom) && Take(band->ColExtent, kBandColumnRoom) &&
                  Take(band->ColTop, kBandColumnRoom) && Take(band->ColBottom, kBandColumnRoom) &&
                  Take(band->RowInk, kBandRowRoom) && Take(band->RunStart, kRunRoom) &&
                  Take(band->RunEnd, kRunRoom) && Take(band->RunTop, kRunRoom) &&
                  Take(band->RunBottom, kRunRoom) && Take(band->RunWidth, kRunRoom) &&
                  Take(band->RunHeight, kRunRoom) && Take(band->RunGap, kRunRoom) &&
                  Take(band->RunMark, kRunRoom);
  if (!ok) {
    delete band;
    return kCardNoMemory;
  }
  Card_Band = band;
  return 0;
}

int32_t Card_FreeLineBuffers() {
  delete Card_Band;
  Card_Band = nullptr;
  return 0;
}
