// blockcut exports: segPath, DelLink and skew.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Segment.h"
#include "SkewEstimate.h"
#include "Surround.h"
#include "engines/blockcut/blockcut.h"

namespace {
// Denominator of the slope ratio: q / p resolves about 0.006 degrees.
constexpr int32_t kSlopeDenominator = 10000;
}  // namespace

extern "C" {

VX_EXPORT void DelLink(BlockLink* list);

VX_EXPORT BlockLink* segPath(const uint8_t* bits, int32_t width, int32_t height, int32_t dpi,
                             int32_t layoutFlag, char*) {
  // The area is multiplied in 64 bits, so 65536 x 65536 is refused instead of overflowing int32_t.
  if (bits == nullptr || width <= 0 || height <= 0 ||
      static_cast<int64_t>(width) * height > std::numeric_limits<int32_t>::max())
    return nullptr;
  // Lives outside the try so that the handler can free the nodes linked so far.
  BlockLink* first = nullptr;
  try {
    const std::vector<blockcut::Block> blocks =
        blockcut::SegmentPage(bits, width, height, dpi > 0 ? dpi : 300, layoutFlag != 0);
    // Points at the link to fill next, first itself and then the last node's next, which keeps the
    // blocks' order.
    BlockLink** tail = &first;
    for (const blockcut::Block& b : blocks) {
      *tail = new BlockLink{b.left, b.top, b.right, b.bottom, b.type, nullptr};
      tail = &(*tail)->next;
    }
    return first;
  } catch (...) {
    // No exception leaves the C interface; a failure looks like a page without blocks.
    DelLink(first);
    return nullptr;
  }
}

VX_EXPORT void DelLink(BlockLink* list) {
  while (list != nullptr) {
    // Read before the delete, which ends the node's life.
    BlockLink* next = list->next;
    delete list;
    list = next;
  }
}

VX_EXPORT int32_t skew(const uint8_t* bits, HGLOBAL bitonal, int32_t width, int32_t height,
                       int32_t, int32_t* p, int32_t* q) {
  // Set before any check, so failure returns leave a slope of zero.
  if (p) *p = 1;
  if (q) *q = 0;
  if (p == nullptr || q == nullptr || width <= 0 || height <= 0) return 1;
  // Holds the lock until return, as bits may point into it.
  win::GlobalLockGuard lock(bits == nullptr ? bitonal : nullptr);
  if (bits == nullptr) {
    const size_t need = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
    if (!lock || GlobalSize(bitonal) < need) return 1;
    bits = lock.as<const uint8_t>();
  }
  // The lines of the page, not the edges of a dark surround.
  const std::vector<uint8_t> page = blockcut::WithoutSurround(bits, width, height);
  const blockcut::SkewResult r =
      blockcut::EstimateSkew(page.empty() ? bits : page.data(), width, height);
  // A slope of -0.0123 gives q = -123 over p = 10000.
  if (!r.measured) return 1;
  *p = kSlopeDenominator;
  *q = static_cast<int32_t>(std::lround(r.slope * kSlopeDenominator));
  return 0;
}

}  // extern "C"
