// Ring slots filled by hand for the context rule and output tests.
#pragma once

#include <initializer_list>
#include <memory>

#include "recog/CandidateRing.h"
#include "recog/WorkContext.h"

namespace sylla32_test {

// A piece record of a horizontal line whose across start is 100 and whose
// thickness is 30 (vertical: flags 0x80).
inline sylla32::PieceRecord Piece(int alongStart, int alongExtent, int acrossStart, int acrossExtent, int index = 2,
                                  uint8_t flags = 0) {
  sylla32::PieceRecord r{};
  r.one = 1;
  r.lineAcrossStart = 100;
  r.lineAcrossExtent = 30;
  r.alongStart = static_cast<int16_t>(alongStart);
  r.alongExtent = static_cast<int16_t>(alongExtent);
  r.acrossStart = static_cast<int16_t>(acrossStart);
  r.acrossExtent = static_cast<int16_t>(acrossExtent);
  r.index = static_cast<uint8_t>(index);
  r.flags = flags;
  return r;
}

// A syllable-sized piece at along position x.
inline sylla32::PieceRecord Syllable(int x, int index = 2) { return Piece(x, 28, 100, 30, index); }

inline void Fill(sylla32::RingSlot& slot, std::initializer_list<int> codes, int dist, const sylla32::PieceRecord& r) {
  int i = 0;
  for (int c : codes) {
    slot.codes[i] = slot.committedCodes[i] = c;
    slot.dists[i] = slot.committedDists[i] = dist + 10 * i;
    ++i;
  }
  slot.codes[i] = slot.committedCodes[i] = -1;
  slot.record = r;
}

inline std::unique_ptr<sylla32::WorkContext> NewContext() {
  auto ctx = std::make_unique<sylla32::WorkContext>();
  sylla32::InitWorkContext(ctx.get());
  ctx->sizes.acrossEnd = 129;
  return ctx;
}

}  // namespace sylla32_test
