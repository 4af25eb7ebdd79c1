/*
 * Allocates a band state in one go, each array at its full room and zeroed; if one allocation
 * fails, the arrays already taken are released and the caller gets null.
 */
#include "chinese/BandState.h"

#include <new>

#include "LineRecords.h"

namespace {

template <typename T>
bool Take(std::unique_ptr<T[]>& p, int n) {
  p.reset(new (std::nothrow) T[static_cast<size_t>(n)]());
  return p != nullptr;
}

}  // namespace

// Defined here because destroying the records array needs the complete SegCharResult, which the
// header only forward declares.
ChineseBandState::~ChineseBandState() = default;

std::unique_ptr<ChineseBandState> Card_MakeBand() {
  std::unique_ptr<ChineseBandState> band(new (std::nothrow) ChineseBandState{});
  if (!band) return nullptr;
  band->direction = 'H';
  const bool ok = Take(band->records, kBandRecordRoom) && Take(band->labels, 64 * 64) &&
                  Take(band->ColInk, kBandColumnRoom) && Take(band->ColExtent, kBandColumnRoom) &&
                  Take(band->ColTop, kBandColumnRoom) && Take(band->ColBottom, kBandColumnRoom) &&
                  Take(band->RowInk, kBandRowRoom) && Take(band->RunStart, kRunRoom) &&
                  Take(band->RunEnd, kRunRoom) && Take(band->RunTop, kRunRoom) &&
                  Take(band->RunBottom, kRunRoom) && Take(band->RunWidth, kRunRoom) &&
                  Take(band->RunHeight, kRunRoom) && Take(band->RunGap, kRunRoom) &&
                  Take(band->RunMark, kRunRoom);
  if (!ok) return nullptr;
  return band;
}
