// DeskewPage, the two-shear turn of bilevel pages and the exact turn of grey
// and colour bitmaps.
#include "image/Deskew.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/DibHeader.h"
#include "image/PageBitonal.h"
#include "image/PageFromDib.h"
#include "layout/CImageBound.h"

namespace ocr {
namespace {

constexpr int32_t kShearMargin = 9;  // right and bottom pixels left out of the shear
// The test is p >= kMinRatio * q with no division: p = 50, q = 10 passes, while p = 49, q = 10 is
// refused. DeskewPage and RotateBilevel both apply it.
constexpr int32_t kMinRatio = 5;     // slopes of at most 1 in 5 are corrected
constexpr int32_t kMeasureDpi = 300;

// Only the all-zero rectangle counts as empty; DeskewPage reads it as "no seal" and then leaves
// the root's seal rectangle alone.
bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// The byte swap puts the leftmost pixel into the top bit of the word, so a plain shift carries
// pixels across byte borders in picture order. This relies on a little-endian host.
inline uint64_t LoadBe64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}
inline void StoreBe64(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}
// No swap here: the column masks are built in the same memory order, and masking moves nothing
// sideways. The memcpy allows unaligned addresses.
inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Shifts one packed row in place by `s` pixels (left when `toLeft`), filling
// with white, and clears the pixels from `right` on. Eight bytes at a time.
void ShiftRow(uint8_t* row, int32_t rowBytes, int32_t s, bool toLeft, int32_t right) {
  // A shift of 11 pixels becomes 1 whole byte and 3 bits.
  const int32_t bytes = s / 8;
  const unsigned bits = static_cast<unsigned>(s % 8);
  // Bytes outside the row read as 0, which is white, so the edge the pixels move away from fills
  // itself.
  auto at = [&](int32_t i) -> unsigned { return i >= 0 && i < rowBytes ? row[i] : 0u; };
  if (toLeft) {
    int32_t i = 0;
    // One step reads eight bytes plus the one after them, hence the 9. Going left the loop must
    // ascend: it writes at or before the place it reads, so later steps still find their source
    // bytes unchanged.
    for (; i + bytes + 9 <= rowBytes; i += 8) {
      const uint64_t v = LoadBe64(row + i + bytes);
      const unsigned next = row[i + bytes + 8];
      StoreBe64(row + i, bits != 0 ? (v << bits) | (next >> (8 - bits)) : v);
    }
    // The last bytes, too few for a full word and its follower, go one by one, still upwards.
    for (; i < rowBytes; ++i)
      row[i] = static_cast<uint8_t>(((at(i + bytes) << bits) | (bits != 0 ? at(i + bytes + 1) >> (8 - bits) : 0u)) & 0xFF);
  } else {
    // Going right the order is reversed, from the row's end down, for the same reason. In a row of
    // 5 bytes i starts at -3, the word loop does not run, and the byte loop below starts at j = 4.
    int32_t i = rowBytes - 8;
    for (; i - bytes - 1 >= 0; i -= 8) {
      const uint64_t v = LoadBe64(row + i - bytes);
      const uint64_t before = row[i - bytes - 1];
      // With bits == 0 the second shift would be by 64, which is undefined for a 64-bit value, so
      // whole-byte shifts take the word as it is.
      StoreBe64(row + i, bits != 0 ? (v >> bits) | (before << (64 - bits)) : v);
    }
    for (int32_t j = i + 7; j >= 0; --j)
      row[j] = static_cast<uint8_t>(((at(j - bytes) >> bits) | (bits != 0 ? at(j - bytes - 1) << (8 - bits) : 0u)) & 0xFF);
  }
  // Pixels moved beyond the rectangle are lost.
  if (right < rowBytes * 8) {
    // Keeps the pixels left of `right` in the byte that holds it. For right = 13 the mask is 0xF8,
    // leaving positions 8 to 12; for right = 16 it is 0 and byte 2 is cleared whole. The test
    // above keeps the index inside the row.
    row[right >> 3] &= static_cast<uint8_t>(0xFF00u >> (right & 7));
    std::memset(row + (right >> 3) + 1, 0, static_cast<size_t>(rowBytes - (right >> 3) - 1));
  }
}

// Two passes: columns are moved up or down from the page into the destination, then the
// destination's rows are moved sideways in place. Returns 1 for a slope that is refused, 2 when a
// block cannot be locked or is too small, and 0 when done.
int RotateBilevel(const OcrPageImage& page, HGLOBAL destination, int32_t p, int32_t q,
                  const RECT& rect) {
  // The sign of p carries nothing but the direction, so it is read before p is made positive.
  const bool clockwise = p >= 0;
  p = std::abs(p);
  if (q <= 0 || p < kMinRatio * q) return 1;
  const int32_t w = page.width, h = page.height, rb = page.BitonalRowBytes();
  const size_t bytes = static_cast<size_t>(rb) * h;
  win::GlobalLockGuard src(page.bitonal), dst(destination);
  if (!src || !dst || GlobalSize(page.bitonal) < bytes || GlobalSize(destination) < bytes) return 2;
  const int32_t left = std::clamp<int32_t>(rect.left, 0, w), top = std::clamp<int32_t>(rect.top, 0, h);
  const int32_t right = std::clamp<int32_t>(rect.right - kShearMargin, left, w);
  const int32_t bottom = std::clamp<int32_t>(rect.bottom - kShearMargin, top, h);
  // One table serves both passes, indexed by x for columns and by y for rows, so it has to reach
  // the longer side.
  const std::vector<int32_t> S = ShearOffsets(p, q, std::max(w, h));
  const uint8_t* in = src.as<const uint8_t>();
  uint8_t* out = dst.as<uint8_t>();
  // Whatever lies outside the rectangle stays white because of this clearing; an empty rectangle
  // therefore yields a white page and still counts as success.
  std::memset(out, 0, bytes);
  if (right <= left || bottom <= top) return 0;

  // Columns: the pixels of each run of eight bytes that share an offset
  // move together, as one masked word (masks in memory byte order).
  struct Group {
    uint64_t mask;
    int32_t offset;
  };
  const int32_t firstWord = left / 64, lastWord = (right - 1) / 64;
  // The groups of all words lie in one list. Word k owns the entries from groupStart[k] up to, but
  // not including, groupStart[k + 1].
  std::vector<Group> groups;
  std::vector<int32_t> groupStart;
  for (int32_t wc = firstWord; wc <= lastWord; ++wc) {
    groupStart.push_back(static_cast<int32_t>(groups.size()));
    const int32_t x0 = std::max(left, wc * 64), x1 = std::min(right, wc * 64 + 64);
    for (int32_t x = x0; x < x1; ++x) {
      // A group never spans two words: the first pixel of a word opens one even if its offset
      // equals that of the pixel before.
      if (groups.size() == static_cast<size_t>(groupStart.back()) || groups.back().offset != S[x])
        groups.push_back(Group{0, S[x]});
      // Pixel 10 of a word is byte 1, position 2: 0x20 shifted up by 8 gives 0x2000, which a
      // little-endian load finds in byte 1.
      groups.back().mask |= uint64_t{0x80u >> (x & 7)} << (8 * ((x - wc * 64) >> 3));
    }
  }
  // The closing entry lets the last word find its end like the others.
  groupStart.push_back(static_cast<int32_t>(groups.size()));
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* d = out + static_cast<size_t>(rb) * y;
    for (int32_t wc = firstWord; wc <= lastWord; ++wc) {
      const int32_t at = wc * 8;
      // With 10 bytes to a row the second word starts at byte 8 and has n = 2. Reading or writing
      // a full word there would run into the next row, or past the block on the last one.
      const int32_t n = std::min<int32_t>(8, rb - at);  // bytes of this word inside the row
      const int32_t k = wc - firstWord;
      uint64_t v = 0;
      for (int32_t g = groupStart[k]; g < groupStart[k + 1]; ++g) {
        const int32_t sy = clockwise ? y - groups[g].offset : y + groups[g].offset;
        // Rows that would come from outside the rectangle add nothing, so those pixels stay white.
        if (sy < top || sy >= bottom) continue;
        const uint8_t* s = in + static_cast<size_t>(rb) * sy + at;
        uint64_t word = 0;
        if (n == 8)
          word = Load64(s);
        else
          std::memcpy(&word, s, static_cast<size_t>(n));
        // The masks within a word do not overlap, so OR puts the shifted pieces together without
        // mixing them.
        v |= word & groups[g].mask;
      }
      if (n == 8)
        std::memcpy(d + at, &v, 8);
      else
        std::memcpy(d + at, &v, static_cast<size_t>(n));
    }
  }
  // Rows: each row moves sideways by its offset and one.
  for (int32_t y = top; y < bottom; ++y)
    ShiftRow(out + static_cast<size_t>(rb) * y, rb, S[y] + 1, clockwise, right);
  return 0;
}

}  // namespace

// Integer line stepping: the remainder is carried along, so runs differ in length when p / q is
// not whole. For p = 11, q = 2 the offset becomes 1 at t = 5, 2 at t = 11 and 3 at t = 16. A
// negative `steps` gives the single entry 0.
std::vector<int32_t> ShearOffsets(int32_t p, int32_t q, int32_t steps) {
  std::vector<int32_t> s(static_cast<size_t>(std::max(steps, 0)) + 1, 0);
  // Starting near half of p centres the rounding, so the first run is not a whole step late.
  int64_t acc = p / 2 - q;
  bool crossed = false;  // whether step t - 1 ended a run
  for (int32_t t = 1; t <= steps; ++t) {
    s[t] = s[t - 1] + (crossed ? 1 : 0);
    acc += q;
    crossed = acc >= p;
    if (crossed) acc -= p;
  }
  return s;
}

// Works from a private copy of the packed bitmap, because the block is resized and overwritten
// while the old pixels are still being read.
int RotateDibByAngle(HGLOBAL dib, double angle) {
  if (dib == nullptr) return 1;
  DibLayout l;
  std::vector<uint8_t> source;
  {
    win::GlobalLockGuard lock(dib);
    if (!lock || !CheckDibHeader(lock.as<const uint8_t>(), GlobalSize(dib), &l) || l.compressed ||
        (l.header.biBitCount != 8 && l.header.biBitCount != 24))
      return 1;
    try {
      // The copy is made before the block is touched, so running out of memory here leaves the
      // bitmap as it was. The lock ends with this scope, ahead of the reallocation.
      source.assign(lock.as<const uint8_t>(), lock.as<const uint8_t>() + l.sourceBits + l.bitsBytes);
    } catch (const std::bad_alloc&) {
      return 2;
    }
  }
  const int32_t w = l.header.biWidth, h = l.header.biHeight;
  const int px = l.header.biBitCount / 8;
  const double c = std::cos(angle), s = std::sin(angle);
  // Size of the upright box around the turned picture, rounded. For 100 x 50 and an angle of 0.1
  // this gives 104 x 60.
  const int32_t nw = static_cast<int32_t>(std::abs(c) * w + std::abs(s) * h + 0.5);
  const int32_t nh = static_cast<int32_t>(std::abs(s) * w + std::abs(c) * h + 0.5);
  const uint32_t stride = win::DibRowBytes(nw, l.header.biBitCount);
  const uint64_t image = win::DibImageBytes(nw, nh, l.header.biBitCount);
  if (stride == 0 || image == 0) return 2;
  const size_t headerBytes = l.headerBytes;
  // The result is merely compared with null and `dib` is locked again below, so the handle must
  // survive the reallocation, as that of a movable block does.
  if (GlobalReAlloc(dib, headerBytes + image, GMEM_MOVEABLE) == nullptr) return 2;
  win::GlobalLockGuard lock(dib);
  if (!lock) return 2;
  uint8_t* base = lock.as<uint8_t>();
  // Header (with its table) as it was, with the new size; the sign of the
  // height, and so the row order, stays.
  BITMAPINFOHEADER nhd;
  std::memcpy(&nhd, source.data(), sizeof nhd);
  nhd.biSize = sizeof nhd;
  nhd.biWidth = nw;
  nhd.biHeight = nhd.biHeight < 0 ? -nh : nh;
  nhd.biSizeImage = static_cast<DWORD>(image);
  std::memcpy(base, &nhd, sizeof nhd);
  // The table goes directly behind a 40-byte header even if the source header was longer;
  // sourceTable finds it in the copy.
  std::memcpy(base + sizeof nhd, source.data() + l.sourceTable, headerBytes - sizeof nhd);
  uint8_t* bits = base + headerBytes;
  std::memset(bits, 255, image);

  const uint8_t* srcBits = source.data() + l.sourceBits;
  // Takes picture rows counted from the top and hides whether the source stores them top-down or
  // bottom-up.
  auto srcRow = [&](int32_t y) {
    return srcBits + size_t{l.rowBytes} * static_cast<size_t>(l.topDown ? y : h - 1 - y);
  };
  const bool topDown = nhd.biHeight < 0;
  // Destination pixel centres mapped back onto the source (picture
  // coordinates, y down): the turn is clockwise for a positive angle.
  const double cx = w / 2.0, cy = h / 2.0, ncx = nw / 2.0, ncy = nh / 2.0;
  for (int32_t y = 0; y < nh; ++y) {
    uint8_t* d = bits + size_t{stride} * static_cast<size_t>(topDown ? y : nh - 1 - y);
    // The 0.5 aims at pixel centres. One pixel to the right in the result is a step of (c, -s) in
    // the source, so the inner loop needs two additions instead of a full transform.
    const double dy = y + 0.5 - ncy;
    double sx = cx + (0.5 - ncx) * c + dy * s;
    double sy = cy - (0.5 - ncx) * s + dy * c;
    for (int32_t x = 0; x < nw; ++x, sx += c, sy -= s, d += px) {
      // floor, not a cast: a cast would turn -0.3 into 0 and smear the edge pixels outwards.
      const double fx = std::floor(sx), fy = std::floor(sy);
      if (fx < 0 || fy < 0 || fx >= w || fy >= h) continue;
      std::memcpy(d, srcRow(static_cast<int32_t>(fy)) + static_cast<size_t>(fx) * px, px);
    }
  }
  return 0;
}

int RotatePageByRatio(const OcrPageImage& page, HGLOBAL destination, int32_t p, int32_t q,
                      const RECT& rect) {
  if (destination == nullptr) return 1;
  if (page.bitsPerPixel == 1) return RotateBilevel(page, destination, p, q, rect);
  // p == 0 has to be refused before the division below.
  if (page.dib == nullptr || p == 0) return 1;
  {
    win::GlobalLockGuard from(page.dib), to(destination);
    const size_t size = GlobalSize(page.dib);
    if (!from || !to || GlobalSize(destination) < size) return 2;
    std::memcpy(to.get(), from.get(), size);
  }
  // A negative p gives a negative angle and so a turn the other way. For q = 1, p = 10 the angle
  // is about 0.0997 radians. The locks above are released by now, since the callee reallocates the
  // block.
  return RotateDibByAngle(destination, std::atan(static_cast<double>(q) / p));
}

bool DeskewPage(OcrPageImage& page, std::unique_ptr<CImageBound>& root, bool sealMode,
                SkewProc skew) {
  if (page.Empty()) return false;
  const bool colour = page.bitsPerPixel != 1;
  // Seal separation needs colour, so an 8-bit page takes the plain path even in seal mode.
  const bool sealed = sealMode && page.bitsPerPixel == 24;
  // The slope is measured on the packed page, so grey and colour pages must be binarised first.
  if (colour) {
    if (sealed) {
      RECT seal;
      BinarizePageColorMode(page, &seal);
      if (!IsEmpty(seal) && root) {
        if (root->sealRect)
          *root->sealRect = seal;
        else
          root->sealRect = std::make_unique<RECT>(seal);
      }
    } else {
      BinarizePage(page);
    }
  }
  // Without a measuring routine the page stays binarised and the old root stays, together with the
  // seal rectangle stored above.
  if (skew == nullptr) return false;

  // A slope of zero to begin with, so a routine that leaves these unset causes no rotation.
  int32_t p = 1, q = 0;
  int measured;
  {
    win::GlobalLockGuard bits(page.bitonal);
    if (!bits) return false;
    measured = skew(bits.as<const uint8_t>(), page.bitonal, page.width, page.height, kMeasureDpi,
                    &p, &q);
  }
  // Moves the sign of the slope into p, as RotatePageByRatio expects: (100, -3) becomes (100, 3),
  // clockwise, and (100, 3) becomes (-100, 3), the other way.
  if (q < 0)
    q = -q;
  else
    p = -p;

  bool rotated = false;
  // The 64-bit arithmetic keeps extreme values from overflowing in abs or in the product.
  if (measured == 0 && q > 0 && std::abs(static_cast<int64_t>(p)) >= int64_t{kMinRatio} * q) {
    const RECT pageRect{0, 0, page.width, page.height};
    if (!colour) {
      const size_t bytes = static_cast<size_t>(page.BitonalRowBytes()) * page.height;
      // The shears need a second block, as the column pass reads other rows of the page than the
      // one it writes. The result is copied back, so the page keeps its handle.
      win::GlobalHandle dest(GlobalAlloc(GHND, bytes));
      if (dest && RotatePageByRatio(page, dest.get(), p, q, pageRect) == 0) {
        win::GlobalLockGuard from(dest.get()), to(page.bitonal);
        if (from && to) {
          std::memcpy(to.get(), from.get(), bytes);
          rotated = true;
        }
      }
    } else {
      win::GlobalHandle dest(GlobalAlloc(GHND, GlobalSize(page.dib)));
      if (dest && RotatePageByRatio(page, dest.get(), p, q, pageRect) == 0) {
        // Reload into a record of its own, so that a failure keeps the page.
        OcrPageImage turned;
        turned.dpi = page.dpi;
        // `dest` gives up the handle here and will not free it afterwards.
        if (LoadPageFromDib(turned, dest.release()) == 0) {
          std::swap(page.dib, turned.dib);
          std::swap(page.bitonal, turned.bitonal);
          page.width = turned.width;
          page.height = turned.height;
          page.bitsPerPixel = turned.bitsPerPixel;
          page.dpi = turned.dpi;
          rotated = true;
        }
      }
    }
  }

  // Built after the rotation so that it has the new size; this happens for pages that were not
  // turned as well.
  root = std::make_unique<CImageBound>(RECT{0, 0, page.width, page.height});
  if (colour) {
    if (sealed) {
      RECT seal;
      // The old root took its seal rectangle with it, and after a turn the seal lies elsewhere, so
      // it is found again for the new root. The corners passed are inclusive, hence the - 1.
      BinarizeRegionColorMode(page, &seal, 0, 0, page.width - 1, page.height - 1);
      root->KeepSealRect(seal);
    } else {
      BinarizeRegion(page, 0, 0, page.width - 1, page.height - 1);
    }
  }
  return rotated;
}

}  // namespace ocr
