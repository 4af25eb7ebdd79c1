// Seal-mode masks, the size rules that tell pictures and seals from text, the
// seal-mode page binarisation and the clean-up of a cropped seal.
#include "image/SealMode.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "image/Binarize.h"
#include "image/ConnectedComponents.h"
#include "image/Morphology.h"
#include "image/PageDibView.h"

namespace ocr {
namespace {

// A threshold beyond its cap or floor is replaced by the fallback, not clamped: a text threshold
// of 200 becomes 144, not 196.
constexpr int kTextThresholdCap = 196, kTextThresholdFallback = 144;
constexpr int kExcessFloor = 10, kExcessFallback = 64;
constexpr int kRedCap = 224, kRedFallback = 144;
constexpr int kLowExcess = 32, kHighExcess = 64;
constexpr int kCloseSteps = 3;
constexpr int kFreshRows = 6;   // a remembered colour older than this is replaced
constexpr int kSmoothRows = 4;  // columns updated this recently take part in smoothing
constexpr int kSmoothReach = 3;

// Pixels are in BGR order, so p[2] is red. Red 200 with green 80 and blue 60 gives 120; a pixel
// that is not mainly red gives 0.
inline uint8_t Excess(const uint8_t* p) {
  const int e = p[2] - std::max(p[1], p[0]);
  return static_cast<uint8_t>(e > 0 ? e : 0);
}

// Clears the whole inclusive rectangle, not just the component's own pixels, after clipping it to
// the mask.
void ClearBox(PackedBits& m, const ComponentBox& b) {
  const int32_t l = std::max(b.left, 0), r = std::min(b.right, m.width - 1);
  const int32_t t = std::max(b.top, 0), bo = std::min(b.bottom, m.height - 1);
  for (int32_t y = t; y <= bo; ++y) {
    uint8_t* row = m.Row(y);
    for (int32_t x = l; x <= r; ++x) row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
  }
}

// Uses the horizontal resolution only and cuts off the fraction, so 7874 gives 199. A missing
// value, or one of 72 dpi or less, counts as 300.
int PageResolution(const BITMAPINFOHEADER& h) {
  const int r = static_cast<int>(h.biXPelsPerMeter * 0.0254);
  return r <= 72 ? 300 : r;
}

}  // namespace

PackedBits RedChannelMask(const RgbRows& rgb) {
  PackedBits mask(rgb.width, rgb.height);
  Histogram hist = {};
  for (int32_t y = 0; y < rgb.height; ++y) {
    const uint8_t* p = rgb.Row(y);
    for (int32_t x = 0; x < rgb.width; ++x) ++hist[p[3 * x + 2]];
  }
  int t = ClippedOtsuThreshold(hist);
  if (t > kTextThresholdCap) t = kTextThresholdFallback;
  // Otsu's dark class is the values up to and including the threshold.
  uint64_t dark = 0, bright = 0;
  for (int v = 0; v < 256; ++v) (v <= t ? dark : bright) += hist[v];
  // On a tie the page counts as light. On a dark page the comparison below flips, so the values
  // above the threshold become black.
  const bool darkDominant = bright < dark;
  // Columns beyond the last full byte count in the histogram but get no bits: at width 21 only
  // columns 0 to 15 are set.
  const int32_t whole = rgb.width / 8 * 8;
  for (int32_t y = 0; y < rgb.height; ++y) {
    const uint8_t* p = rgb.Row(y);
    uint8_t* out = mask.Row(y);
    for (int32_t x = 0; x < whole; ++x)
      if ((p[3 * x + 2] <= t) != darkDominant) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  return mask;
}

PackedBits RedExcessMask(const RgbRows& rgb) {
  PackedBits mask(rgb.width, rgb.height);
  Histogram excess = {}, red = {};
  for (int32_t y = 0; y < rgb.height; ++y) {
    const uint8_t* p = rgb.Row(y);
    for (int32_t x = 0; x < rgb.width; ++x, p += 3) {
      ++excess[Excess(p)];
      ++red[p[2]];
    }
  }
  int b = ClippedOtsuThreshold(excess);
  if (b <= kExcessFloor) b = kExcessFallback;
  int d = ClippedOtsuThreshold(red);
  if (d > kRedCap) d = kRedFallback;
  // A pixel brighter in red than d needs less excess than a darker one. With b = 40 the limits are
  // 40 and 64; from b = 64 upwards both are equal and d no longer matters.
  const int low = std::max(b, kLowExcess), high = std::max(b, kHighExcess);
  const int32_t whole = rgb.width / 8 * 8;
  for (int32_t y = 0; y < rgb.height; ++y) {
    const uint8_t* p = rgb.Row(y);
    uint8_t* out = mask.Row(y);
    for (int32_t x = 0; x < whole; ++x, p += 3) {
      const int e = Excess(p);
      if (e > (p[2] > d ? low : high)) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  return mask;
}

PackedBits GrowMaskBytes(const PackedBits& mask) {
  PackedBits out = mask;
  const ptrdiff_t n = mask.RowBytes();
  // The first offset reaches about three rows up. At width 80 a row has 10 bytes and the offset is
  // -32, three rows up and two bytes to the left.
  const ptrdiff_t offsets[] = {-(3 * static_cast<ptrdiff_t>(mask.width) + 21) / 8, -2 * n, -n, 0,
                               n, 2 * n};
  const ptrdiff_t size = static_cast<ptrdiff_t>(mask.bits.size());
  // The outer four rows at the top and bottom do not spread, so a mask of fewer than nine rows
  // comes back unchanged. Testing mask while writing to out keeps the growth from feeding on
  // itself.
  for (int32_t y = 4; y <= mask.height - 5; ++y) {
    for (ptrdiff_t i = 0; i < n; ++i) {
      const ptrdiff_t at = n * y + i;
      if (mask.bits[at] == 0) continue;
      for (ptrdiff_t off : offsets)
        if (at + off >= 0 && at + off < size) out.bits[at + off] = 0xFF;
    }
  }
  // Whole 0xFF bytes also set the padding bits after the last column, which are not pixels.
  if (!out.Empty()) ClearRowTails(out.bits.data(), out.width, out.height);
  return out;
}

int ClearLargeComponents(const PackedBits& source, PackedBits* target, int32_t dpi,
                         int32_t pageTop, int32_t pageHeight, bool exclude, RECT* found) {
  // Reset before the early returns, because BinarizeSealedPage passes in an uninitialised
  // rectangle and reads it afterwards.
  if (found != nullptr) *found = RECT{0, 0, 0, 0};
  if (source.Empty()) return 0;
  CNCRec rec(source.bits.data(), source.width, source.height, dpi);
  if (!rec.Label()) return 0;
  rec.FilterAndMerge(exclude);
  int cleared = 0;
  RECT u{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const ComponentBox& b : rec.Boxes()) {
    // At 300 dpi the limit is 300, or 380 for a box that starts in the upper third of the page.
    // Both differences must exceed it, so an inclusive box 301 pixels wide is still not large.
    const int32_t limit = dpi + (pageTop + b.top < pageHeight / 3 ? dpi * 80 / 300 : 0);
    if (b.right - b.left <= limit || b.bottom - b.top <= limit) continue;
    if (target != nullptr) ClearBox(*target, b);
    u = RECT{std::min<LONG>(u.left, b.left), std::min<LONG>(u.top, b.top),
             std::max<LONG>(u.right, b.right), std::max<LONG>(u.bottom, b.bottom)};
    ++cleared;
  }
  if (cleared > 0 && found != nullptr) *found = u;
  return cleared;
}

// Builds both masks for the region, removes pictures and then seals from the red mask, and merges
// the rest into the text mask as black. The result overwrites the region's bytes in the page copy.
void BinarizeSealedPage(OcrPageImage& page, const RECT& region, RECT* seal) {
  if (seal != nullptr) *seal = RECT{0, 0, 0, 0};
  if (page.bitsPerPixel != 24 || page.dib == nullptr || page.bitonal == nullptr) return;
  PageDibView view(page.dib);
  if (!view || view.BitCount() != 24 || view.Width() != page.width ||
      view.Height() != page.height)
    return;
  // Widening the region to whole bytes lets the result be copied with memcpy without touching
  // neighbouring pixels: left 21 becomes 16 and right 40 becomes 47, unless the page ends sooner.
  const int32_t left = std::max<int32_t>(region.left, 0) & ~7;
  const int32_t top = std::max<int32_t>(region.top, 0);
  const int32_t right = std::min<int32_t>(region.right | 7, page.width - 1);
  const int32_t bottom = std::min<int32_t>(region.bottom, page.height - 1);
  if (right < left || bottom < top) return;
  const size_t pageRow = static_cast<size_t>(page.BitonalRowBytes());
  win::GlobalLockGuard lock(page.bitonal);
  if (!lock || GlobalSize(page.bitonal) < pageRow * page.height) return;

  const int dpi = PageResolution(view.Header());
  RgbRows rows{view.Row(top) + static_cast<size_t>(left) * 3, view.Step(), right - left + 1,
               bottom - top + 1};
  PackedBits text = RedChannelMask(rows);
  // The order matters: pictures must leave the red mask before it is grown, or their red parts
  // could be taken for a seal. Growing joins broken ink for measuring only; the clearing is done
  // in the ungrown mask.
  PackedBits red = RedExcessMask(rows);
  // Large regions of the text mask are pictures, not seal ink.
  ClearLargeComponents(text, &red, dpi, top, page.height, false, nullptr);
  // Large regions of the grown red mask are seals.
  const PackedBits grown = GrowMaskBytes(red);
  RECT found;
  ClearLargeComponents(grown, &red, dpi, top, page.height, true, &found);
  // What red is left is red text.
  for (size_t i = 0; i < text.bits.size(); ++i) text.bits[i] |= red.bits[i];

  uint8_t* dst = lock.as<uint8_t>() + pageRow * top + left / 8;
  for (int32_t y = 0; y < text.height; ++y)
    std::memcpy(dst + pageRow * y, text.Row(y), static_cast<size_t>(text.RowBytes()));
  // All zeros can safely mean that nothing was found, since a box that passes the size test has a
  // positive extent. The offsets turn region coordinates into page coordinates.
  if (seal != nullptr && !(found.left == 0 && found.top == 0 && found.right == 0 &&
                           found.bottom == 0))
    *seal = RECT{found.left + left, found.top + top, found.right + left, found.bottom + top};
}

bool IsolateRedSeal(HGLOBAL sealDib) {
  PageDibView view(sealDib);
  if (!view || view.BitCount() != 24) return false;
  const int32_t w = view.Width(), h = view.Height();
  const RgbRows rows{view.Top(), view.Step(), w, h};
  const PackedBits text = RedChannelMask(rows);
  const PackedBits red = RedExcessMask(rows);
  // Three dilations followed by three erosions close the small gaps that text strokes and thin ink
  // leave in the red mask. Swapping lets two buffers serve all the passes.
  PackedBits closed = red, scratch = red;
  for (int i = 0; i < kCloseSteps; ++i) {
    Dilate3x3(scratch.bits.data(), closed.bits.data(), w, h);
    closed.bits.swap(scratch.bits);
  }
  for (int i = 0; i < kCloseSteps; ++i) {
    Erode3x3(scratch.bits.data(), closed.bits.data(), w, h);
    closed.bits.swap(scratch.bits);
  }

  struct Colour {
    float b = 255, g = 255, r = 255;
  };
  std::vector<Colour> colour(static_cast<size_t>(w)), snapshot(static_cast<size_t>(w));
  // INT_MIN marks a column that has met no seal ink yet. It is tested before each subtraction,
  // because step - INT_MIN would overflow.
  std::vector<int> updated(static_cast<size_t>(w), INT_MIN);
  // From the bottom row of the picture upwards.
  for (int step = 0; step < h; ++step) {
    const int32_t y = h - 1 - step;
    uint8_t* p = view.Row(y);
    for (int32_t x = 0; x < w; ++x, p += 3) {
      if (!closed.Get(x, y)) {
        p[0] = p[1] = p[2] = 255;
        continue;
      }
      Colour& c = colour[x];
      if (red.Get(x, y)) {
        // After ink at step 10, a red pixel at step 15 is blended in at one fifth, while one at
        // step 16 starts the colour afresh. Blending evens out noise; red 200 followed by 150
        // gives 190.
        if (updated[x] == INT_MIN || step - updated[x] >= kFreshRows) {
          c = Colour{float(p[0]), float(p[1]), float(p[2])};
        } else {
          c.b = 0.8f * c.b + 0.2f * p[0];
          c.g = 0.8f * c.g + 0.2f * p[1];
          c.r = 0.8f * c.r + 0.2f * p[2];
        }
        // A text pixel inside the closed area takes the colour last remembered for its column from
        // the rows below. Without any such ink it stays as it is, so the white starting colour is
        // never painted.
        updated[x] = step;
      } else if (text.Get(x, y) && updated[x] != INT_MIN) {
        p[0] = static_cast<uint8_t>(c.b + 0.5f);
        p[1] = static_cast<uint8_t>(c.g + 0.5f);
        p[2] = static_cast<uint8_t>(c.r + 0.5f);
      }
    }
    // Neighbouring columns that saw seal ink lately share their colour.
    snapshot = colour;
    // The three outermost columns on each side are not smoothed, as the window would leave the
    // row; below a width of 7 nothing is.
    for (int32_t x = kSmoothReach; x <= w - 1 - kSmoothReach; ++x) {
      Colour sum{0, 0, 0};
      int n = 0;
      for (int32_t k = x - kSmoothReach; k <= x + kSmoothReach; ++k) {
        // Ink seen at step 10 counts up to step 13. Smoothing leaves updated alone, so a borrowed
        // colour does not make a column count as inked.
        if (updated[k] == INT_MIN || step - updated[k] >= kSmoothRows) continue;
        sum.b += snapshot[k].b;
        sum.g += snapshot[k].g;
        sum.r += snapshot[k].r;
        ++n;
      }
      if (n > 0) colour[x] = Colour{sum.b / n, sum.g / n, sum.r / n};
    }
  }
  return true;
}

}  // namespace ocr
