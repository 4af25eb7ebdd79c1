/*
 * Counts ink per row or column of a box in a bilevel image and cuts those counts into runs, the
 * stretches that rise above a threshold. Layout_RowRuns and Layout_ColumnRuns take the whole path:
 * they build a profile, choose limits from the box size and go through RunsOf to Layout_FindRuns,
 * which appends heap nodes that the caller releases with Layout_FreeRuns. Run positions count from
 * the box edge, not from the image edge. Box edges are inclusive, so a box is empty only when
 * right < left or bottom < top.
 */
#include "Profiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "SelectKth.h"
#include "bizcardx/Card50.h"

namespace {

// Finds the highest and lowest set bit and compares the byte with a solid mask between them, so a
// hole gives 0. 0x3C spans bits 5 to 2 and equals its mask, giving 4; 0x14 spans bits 4 to 2 but
// the mask is 0x1C, giving 0.
constexpr uint8_t StretchOf(int v) {
  if (v == 0) return 0;
  int first = -1;
  int last = -1;
  for (int b = 7; b >= 0; --b)
    if (v & (1 << b)) {
      if (first < 0) first = b;
      last = b;
    }
  const int len = first - last + 1;
  const int mask = ((1 << len) - 1) << last;
  return (v == mask && len >= 2) ? static_cast<uint8_t>(len) : 0;
}

struct StretchTable {
  uint8_t v[256];
  constexpr StretchTable() : v{} {
    for (int i = 0; i < 256; ++i) v[i] = StretchOf(i);
  }
};
constexpr StretchTable kStretch;

bool EmptyBox(const CardBox& b) { return b.right < b.left || b.bottom < b.top; }

// One less than the number of rows, since both edges belong to the box. VerticalOverlap measures
// in the same unit, so the two can be compared.
int Height(const CardBox& b) { return b.bottom - b.top; }

// Overlap of the vertical extents, or -1 when they do not meet.
int VerticalOverlap(const CardBox& a, const CardBox& b) {
  // The comparisons are strict: 0..10 and 10..20 share a row but count as apart.
  if (!(b.top < a.bottom && a.top < b.bottom)) return -1;
  return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

// tail addresses the link that ends the list, so an append needs no walk and no special case for
// an empty list. On failure the list and tail stay as they were.
bool AppendRun(ProfileRun*** tail, int start, int end) {
  auto* run = new (std::nothrow) ProfileRun{static_cast<int16_t>(start), static_cast<int16_t>(end),
                                            nullptr};
  if (run == nullptr) return false;
  **tail = run;
  *tail = &run->next;
  return true;
}

}  // namespace

const uint8_t kStretchLength[256] = {
#define S(i) kStretch.v[i]
#define S8(i) S(i), S(i + 1), S(i + 2), S(i + 3), S(i + 4), S(i + 5), S(i + 6), S(i + 7)
#define S64(i) S8(i), S8(i + 8), S8(i + 16), S8(i + 24), S8(i + 32), S8(i + 40), S8(i + 48), S8(i + 56)
    S64(0), S64(64), S64(128), S64(192)
#undef S64
#undef S8
#undef S
};

// Zeroing comes before the image check, so a null image still leaves a readable all-zero profile.
// An empty box leaves out untouched. out needs one entry per row of the box.
int Layout_RowProfile(const uint8_t* img, int width, const CardBox& box, int16_t* out) {
  if (out != nullptr && !EmptyBox(box)) std::memset(out, 0, sizeof(int16_t) * (box.bottom - box.top + 1));
  if (img == nullptr || out == nullptr || EmptyBox(box)) return 0;
  const int stride = BilevelStride(width);
  for (int y = box.top; y <= box.bottom; ++y)
    out[y - box.top] = static_cast<int16_t>(RowInk(img, stride, y, box.left, box.right));
  return 1;
}

int Layout_ColumnProfile(const uint8_t* img, int width, const CardBox& box, int16_t* out) {
  if (out != nullptr && !EmptyBox(box)) std::memset(out, 0, sizeof(int16_t) * (box.right - box.left + 1));
  if (img == nullptr || out == nullptr || EmptyBox(box)) return 0;
  const int stride = BilevelStride(width);
  const int b0 = box.left >> 3;
  const int b1 = box.right >> 3;
  for (int y = box.top; y <= box.bottom; ++y) {
    const uint8_t* row = img + y * stride;
    for (int b = b0; b <= b1; ++b) {
      uint8_t v = row[b];
      // Both masks apply to the same byte when the box lies within one byte column.
      if (b == b0) v &= BitSpanMask(box.left & 7, 7);
      if (b == b1) v &= BitSpanMask(0, box.right & 7);
      // Jumps from set bit to set bit, leftmost first, so the work follows the ink. The count is
      // taken on 32 bits, hence the 24: 0x20 gives 26 - 24 = 2. In byte 1 with box.left 10 that
      // pixel goes to entry 8 + 2 - 10 = 0.
      while (v != 0) {
        const int bit = __builtin_clz(static_cast<unsigned>(v)) - 24;
        ++out[b * 8 + bit - box.left];
        v &= static_cast<uint8_t>(~(0x80 >> bit));
      }
    }
  }
  return 1;
}

int Layout_RowProfileNoSpecks(const uint8_t* img, int width, const CardBox& box, int16_t* out) {
  if (out != nullptr && !EmptyBox(box)) std::memset(out, 0, sizeof(int16_t) * (box.bottom - box.top + 1));
  if (img == nullptr || out == nullptr || EmptyBox(box)) return 0;
  const int stride = BilevelStride(width);
  const int b0 = box.left >> 3;
  const int b1 = box.right >> 3;
  for (int y = box.top; y <= box.bottom; ++y) {
    const uint8_t* row = img + y * stride;
    if (b0 == b1) {
      out[y - box.top] = static_cast<int16_t>(PopCount8(row[b0] & BitSpanMask(box.left & 7, box.right & 7)));
      continue;
    }
    // The two edge bytes are counted in full; the speck test covers only the bytes strictly
    // between them.
    int n = PopCount8(row[b0] & BitSpanMask(box.left & 7, 7)) +
            PopCount8(row[b1] & BitSpanMask(0, box.right & 7));
    for (int b = b0 + 1; b < b1; ++b) {
      const uint8_t v = row[b];
      if (v == 0) continue;
      // The first inner byte stands in as its own left neighbour. Being non-zero, and not 0x80 and
      // 0x01 at once, it passes neither speck test and is counted.
      const uint8_t left = (b == b0 + 1) ? v : row[b - 1];
      const uint8_t right = row[b + 1];
      // One or two pixels between blank bytes are dropped, as is a 0x80 that merely continues a
      // 0x01 on its left. Between blank bytes 0x18 adds nothing, while 0x38 adds 3.
      const bool speck = (PopCount8(v) <= 2 && right == 0 && left == 0) ||
                         (v == 0x80 && right == 0 && left == 0x01);
      if (!speck) n += PopCount8(v);
    }
    out[y - box.top] = static_cast<int16_t>(n);
  }
  return 1;
}

int32_t Layout_BoxInk(const uint8_t* img, int width, const CardBox& box) {
  if (img == nullptr || EmptyBox(box)) return 0;
  const int stride = BilevelStride(width);
  int32_t n = 0;
  for (int y = box.top; y <= box.bottom; ++y) n += RowInk(img, stride, y, box.left, box.right);
  return n;
}

CardBox Layout_TightenBox(const uint8_t* img, int width, const CardBox& box, int margin,
                          int* empty) {
  if (empty != nullptr) *empty = 1;
  if (img == nullptr || EmptyBox(box)) return box;
  const int stride = BilevelStride(width);
  int top = -1;
  int bottom = -1;
  // Both sides start outside the box, so the first inked row sets them. Later rows scan only the
  // columns that could still widen the result.
  int left = box.right + 1;
  int right = box.left - 1;
  for (int y = box.top; y <= box.bottom; ++y) {
    if (RowInk(img, stride, y, box.left, box.right) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    for (int x = box.left; x < left; ++x)
      if (BitAt(img, stride, x, y)) {
        left = x;
        break;
      }
    for (int x = box.right; x > right; --x)
      if (BitAt(img, stride, x, y)) {
        right = x;
        break;
      }
  }
  if (top < 0) return box;
  if (empty != nullptr) *empty = 0;
  // With a box of columns 0..99, ink in 20..60 and margin 3 this gives 17..63; ink starting at
  // column 1 gives left 0.
  return {static_cast<int16_t>(std::max<int>(box.left, left - margin)),
          static_cast<int16_t>(std::max<int>(box.top, top - margin)),
          static_cast<int16_t>(std::min<int>(box.right, right + margin)),
          static_cast<int16_t>(std::min<int>(box.bottom, bottom + margin))};
}

// A region without ink keeps its box and gets ink count 0. One with ink gets the tight box, but
// its ink count is not recomputed. The level is reset in both cases.
int Layout_TightenRegions(const uint8_t* img, int width, LayoutRegion* list, int margin) {
  for (LayoutRegion* r = list; r != nullptr; r = r->next) {
    int empty = 1;
    const CardBox b = Layout_TightenBox(img, width, r->Box(), margin, &empty);
    if (empty) {
      r->inkCount = 0;
    } else {
      r->SetBox(b);
    }
    // Pieces are cut to the region's box, which may just have shrunk; they are never widened.
    for (RegionPiece* p = r->pieces; p != nullptr; p = p->next) {
      p->left = std::max(p->left, r->left);
      p->top = std::max(p->top, r->top);
      p->right = std::min(p->right, r->right);
      p->bottom = std::min(p->bottom, r->bottom);
    }
    r->level = 0;
  }
  return 0;
}

// out needs the returned row length times the number of rows. Pixels keep their place within the
// byte: column box.left lands on bit box.left & 7 of the first byte, not on bit 0.
int Layout_CropBox(const uint8_t* img, int width, const CardBox& box, uint8_t* out) {
  if (img == nullptr || out == nullptr || EmptyBox(box)) return 0;
  const int stride = BilevelStride(width);
  const int b0 = box.left / 8;
  // One past the last byte. Columns 10..20 give b0 = 1 and b1 = 28 / 8 = 3, so two bytes per row.
  const int b1 = std::min((box.right + 8) / 8, stride);
  const int n = b1 - b0;
  for (int y = box.top; y <= box.bottom; ++y) {
    uint8_t* dst = out + (y - box.top) * n;
    std::memcpy(dst, img + y * stride + b0, n);
    dst[0] &= BitSpanMask(box.left & 7, 7);
    dst[n - 1] &= BitSpanMask(0, box.right & 7);
  }
  return n;
}

// Appends to whatever the list already holds, while runCount covers this call alone. If memory
// fails, the runs found so far stay in the list and the caller still has to free them.
int32_t Layout_FindRuns(int16_t* profile, int length, int threshold, int dropLength, int bridge,
                        int minLength, ProfileRun** list, int16_t* runCount, int16_t* closed) {
  if (runCount != nullptr) *runCount = 0;
  if (closed != nullptr) *closed = 0;
  if (profile == nullptr || length < 1 || list == nullptr) return 0;
  // A zero at the end closes a run that reaches the last entry, for thresholds of 0 and up. It
  // overwrites the caller's profile, and the last entry's own count is lost.
  profile[length - 1] = 0;
  ProfileRun** tail = list;
  while (*tail != nullptr) tail = &(*tail)->next;
  bool inside = false;
  int start = 0;
  for (int i = 0; i < length; ++i) {
    if (!inside) {
      if (profile[i] > threshold) {
        inside = true;
        start = i;
      }
      continue;
    }
    if (profile[i] > threshold) continue;
    // Counts each low entry met inside a run, so dropped runs and the entries of bridged gaps are
    // included.
    if (closed != nullptr) ++*closed;
    // The length includes the closing entry. A single high entry at 5 closes at 6 and measures 2,
    // so a dropLength of 2 removes it. This test comes before bridging, so such a run cannot be
    // joined to its neighbour.
    const int candidate = i - start + 1;
    if (candidate <= dropLength) {
      inside = false;
      continue;
    }
    // Looks bridge + 1 entries ahead, so gaps of up to bridge + 1 low entries are crossed: with
    // bridge 3, four low entries followed by a high one keep the run open.
    if (bridge > 0) {
      bool bridged = false;
      for (int k = i + 1; k <= std::min(i + bridge + 1, length - 1); ++k)
        if (profile[k] > threshold) {
          bridged = true;
          break;
        }
      if (bridged) continue;
    }
    inside = false;
    if (candidate > minLength) {
      if (!AppendRun(&tail, start, i)) return kCardNoMemory;
      if (runCount != nullptr) ++*runCount;
    }
  }
  return 0;
}

// A run stays current after absorbing its neighbour, so a whole chain can collapse into one. Runs
// 3..10 and 14..20 have a gap of 14 - 10 - 1 = 3 and become 3..20 at gapLimit 3.
void Layout_MergeCloseRuns(ProfileRun* list, int gapLimit, int16_t* count) {
  for (ProfileRun* r = list; r != nullptr && r->next != nullptr;) {
    ProfileRun* n = r->next;
    if (n->start - r->end - 1 <= gapLimit) {
      r->end = n->end;
      r->next = n->next;
      delete n;
      if (count != nullptr) --*count;
    } else {
      r = n;
    }
  }
}

int Layout_LargestRunGap(const ProfileRun* list) {
  int best = 0;
  for (const ProfileRun* r = list; r != nullptr && r->next != nullptr; r = r->next)
    best = std::max(best, r->next->start - r->end - 1);
  return best;
}

void Layout_FreeRuns(ProfileRun** list) {
  if (list == nullptr) return;
  for (ProfileRun* r = *list; r != nullptr;) {
    ProfileRun* n = r->next;
    delete r;
    r = n;
  }
  *list = nullptr;
}

// Zeros at both ends are ignored, and at least 42 entries must remain, otherwise the result is 0.
int Layout_NoiseLevel(int16_t* profile, int length) {
  if (profile == nullptr || length < 1) return 0;
  int first = 0;
  while (first < length && profile[first] <= 0) ++first;
  int last = length - 1;
  while (last >= 0 && profile[last] <= 0) --last;
  if (first > last || last - first <= 40) return 0;
  const int n = last - first + 1;
  const int q = n / 4;
  int16_t* stretch = profile + first;
  SelectKthShort(stretch, n, 0, q);
  int zeros = 0;
  int32_t sum = 0;  // 32 bits: a 16-bit sum wraps negative on dense profiles
  for (int i = 0; i <= q; ++i) {
    if (stretch[i] == 0) ++zeros;
    sum += stretch[i];
  }
  if (zeros > 40) return 1;
  // Divides by one and a half times the number of entries summed, giving about two thirds of their
  // mean. With n = 80, q is 20; 21 entries summing to 126 give 126 / 31 = 4.
  const int level = sum / ((3 * q + 3) / 2);
  return std::clamp(level, 1, 5);
}

namespace {

// The order of the arguments matters, as the limits are not reciprocal: 75 to 100 is 0.75 and
// passes, 100 to 75 is 1.33 and fails.
bool NearSquare(int a, int b) {
  if (b <= 0) return false;
  const double ratio = static_cast<double>(a) / b;
  return ratio > 0.7 && ratio < 1.3;
}

// Found runs are linked into the caller's list even when an error code is returned, so the caller
// frees the list either way.
int32_t RunsOf(int16_t* profile, int length, int threshold, int drop, int bridge, int minLength,
               int otherSide, ProfileRun** list, int16_t* count) {
  ProfileRun* found = nullptr;
  int16_t n = 0;
  int16_t closed = 0;
  std::vector<int16_t> copy(profile, profile + length);
  int32_t rc = Layout_FindRuns(profile, length, threshold, drop, bridge, minLength, &found, &n, &closed);
  // One closing over a long profile may be several items joined by thin ink. A second pass at
  // threshold 5 tries to part them and replaces the first result only if it yields two or more
  // runs.
  if (rc == 0 && closed == 1 && length > 100 && otherSide > 200) {
    ProfileRun* again = nullptr;
    int16_t n2 = 0;
    rc = Layout_FindRuns(copy.data(), length, 5, drop, bridge, minLength, &again, &n2, nullptr);
    if (n2 >= 2) {
      Layout_FreeRuns(&found);
      found = again;
      n = n2;
    } else {
      Layout_FreeRuns(&again);
    }
  }
  ProfileRun** tail = list;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = found;
  if (count != nullptr) *count = n;
  return rc;
}

}  // namespace

int32_t Layout_RowRuns(const uint8_t* img, int width, const CardBox& box, int mode,
                       ProfileRun** list, int16_t* count) {
  if (count != nullptr) *count = 0;
  if (img == nullptr || EmptyBox(box) || list == nullptr) return 0;
  const int w = box.right - box.left + 1;
  const int h = box.bottom - box.top + 1;
  std::vector<int16_t> profile;
  try {
    profile.resize(h);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  if (w > 160) {
    Layout_RowProfileNoSpecks(img, width, box, profile.data());
  } else {
    Layout_RowProfile(img, width, box, profile.data());
  }
  // In mode 1 the width stands in for the height.
  const int hh = mode == 1 ? w : h;
  const bool small = w < 100 && h < 100 && NearSquare(w, h);
  // A low count is enough for small or narrow boxes. A 300 by 120 box in mode 0 gets threshold 2,
  // so a row needs three ink pixels to count.
  const int threshold = (small || hh < 80 || w < 41) ? 1 : 2;
  const int bridge = mode == 0 ? 0 : 5;
  // With 8 a run must measure 9, closing row included, so at least 8 rows from first to last.
  const int minLength = mode == 0 ? (w >= 80 ? 8 : 3) : 3;
  return RunsOf(profile.data(), h, threshold, 2, bridge, minLength, mode == 1 ? h : w, list,
                count);
}

int32_t Layout_ColumnRuns(const uint8_t* img, int width, const CardBox& box, int mode,
                          ProfileRun** list, int16_t* count) {
  if (count != nullptr) *count = 0;
  if (img == nullptr || EmptyBox(box) || list == nullptr) return 0;
  const int w = box.right - box.left + 1;
  const int h = box.bottom - box.top + 1;
  std::vector<int16_t> profile;
  try {
    profile.resize(w);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  Layout_ColumnProfile(img, width, box, profile.data());
  const bool small = w < 100 && h < 100 && NearSquare(h, w);
  int threshold = (small || h < 80) ? 1 : 2;
  int bridge = 0;
  int minLength = 0;
  if (mode == 1) {
    threshold = 1;
    bridge = 3;
    minLength = 3;
  } else {
    // Low, wide boxes cross gaps of up to two columns. With minLength 0 only the drop length of 2
    // filters, which removes single columns.
    bridge = (h < 80 && !small) ? 1 : 0;
  }
  return RunsOf(profile.data(), w, threshold, 2, bridge, minLength, h, list, count);
}

// Each value not yet taken gathers the untaken values close to it, and the largest group wins; on
// a tie the earlier one stays. For 30, 33, 32, 60 the first seed has limit 5 and gathers two,
// giving mean 95 / 3 = 31 and 3 members.
int32_t Layout_ClusterMean(const int16_t* values, int count, int16_t* mean, int16_t* members) {
  if (mean != nullptr) *mean = 0;
  if (members != nullptr) *members = 0;
  if (values == nullptr || count < 1) return 0;
  std::vector<uint8_t> taken;
  try {
    taken.assign(count, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  int bestGathered = -1;
  int bestMean = 0;
  for (int i = 0; i < count; ++i) {
    if (taken[i]) continue;
    taken[i] = 1;
    const int v = values[i];
    // The limit grows with the value up to 10 and is compared strictly. Values below 6 get limit 0
    // and gather nothing, not even their equals.
    const int limit = std::min(v / 6, 10);
    int gathered = 0;
    int sum = 0;
    for (int j = 0; j < count; ++j) {
      if (taken[j]) continue;
      if (std::abs(values[j] - v) < limit) {
        taken[j] = 1;
        ++gathered;
        sum += values[j];
      }
    }
    if (gathered > bestGathered) {
      bestGathered = gathered;
      bestMean = (v + sum) / (gathered + 1);
    }
  }
  if (mean != nullptr) *mean = static_cast<int16_t>(bestMean);
  if (members != nullptr) *members = static_cast<int16_t>(bestGathered + 1);
  return 0;
}

// Only runs with end - start above 5 are used. The branch depends on the count passed in, not on
// the length of the list.
int32_t Layout_TypicalRunLength(const ProfileRun* list, int count, int16_t* length) {
  if (length == nullptr) return 0;
  *length = 0;
  if (list == nullptr) return 0;
  std::vector<int16_t> lengths;
  try {
    for (const ProfileRun* r = list; r != nullptr; r = r->next)
      if (r->end - r->start > 5) lengths.push_back(static_cast<int16_t>(r->end - r->start + 1));
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  // Too few runs to cluster, so a plain average serves. If none is long enough, the first run's
  // extent is returned instead.
  if (count < 4) {
    if (lengths.empty()) {
      *length = static_cast<int16_t>(list->end - list->start);
    } else {
      int sum = 0;
      for (int16_t v : lengths) sum += v;
      *length = static_cast<int16_t>(sum / static_cast<int>(lengths.size()));
    }
    return 0;
  }
  if (lengths.empty()) return 0;
  int16_t mean = 0;
  int16_t members = 0;
  const int32_t rc = Layout_ClusterMean(lengths.data(), static_cast<int>(lengths.size()), &mean, &members);
  if (rc != 0) return rc;
  *length = mean != 0 ? mean : lengths[0];
  return 0;
}

// These tests multiply out the fractions to avoid division. For rows 0..20 and 2..26 the overlap
// is 18 and the heights are 20 and 24: half of the taller passes (36 > 24), three quarters of the
// taller fails (72 > 72).
int Layout_OverlapHalfOfTaller(const CardBox& a, const CardBox& b) {
  const int o = VerticalOverlap(a, b);
  return o >= 0 && 2 * o > std::max(Height(a), Height(b));
}
int Layout_OverlapThreeQuartersOfTaller(const CardBox& a, const CardBox& b) {
  const int o = VerticalOverlap(a, b);
  return o >= 0 && 4 * o > 3 * std::max(Height(a), Height(b));
}
int Layout_OverlapThreeQuartersOfShorter(const CardBox& a, const CardBox& b) {
  const int o = VerticalOverlap(a, b);
  return o >= 0 && 4 * o > 3 * std::min(Height(a), Height(b));
}
// Unlike its neighbours this test includes the limit: an overlap of 8 against a shorter height of
// 10 passes.
int Layout_OverlapFourFifthsOfShorter(const CardBox& a, const CardBox& b) {
  const int o = VerticalOverlap(a, b);
  return o >= 0 && 5 * o >= 4 * std::min(Height(a), Height(b));
}
// The height difference must also stay under two fifths of the taller, so a box of height 10
// inside one of height 30 is refused (100 < 60 fails).
int Layout_SameLineBand(const CardBox& a, const CardBox& b) {
  const int o = VerticalOverlap(a, b);
  const int ha = Height(a);
  const int hb = Height(b);
  return o >= 0 && 5 * o > 4 * std::min(ha, hb) && 5 * std::abs(ha - hb) < 2 * std::max(ha, hb);
}

void Layout_UniteBox(CardBox* a, const CardBox& b) {
  a->left = std::min(a->left, b.left);
  a->top = std::min(a->top, b.top);
  a->right = std::max(a->right, b.right);
  a->bottom = std::max(a->bottom, b.bottom);
}
