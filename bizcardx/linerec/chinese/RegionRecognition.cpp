// The region entry: bands by the row profile, each band read on its own copy.
#include "chinese/RegionRecognition.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "chinese/Corrections.h"
#include "chinese/Rescoring.h"
#include "chinese/SegmentSearch.h"

namespace {

// The gap must exceed 4: distances 80 and 85 pass, 80 and 84 do not.
bool Confident(const SegCharResult& r) {
  return r.distances[0] < 85 && r.distances[1] > r.distances[0] + 4;
}

}  // namespace

// Gathers runs of inked rows into bands and returns their count, or -1 when memory fails. Runs
// under 15 rows are dropped, a run is closed once it reaches 256 rows, and bands beyond kBandRoom
// are discarded.
int Card_SplitRegionIntoBands(const uint8_t* bitmap, int width, int height, BandRecord* out) {
  const int stride = (width + 7) / 8;
  std::vector<int> P, Bytes;
  try {
    P.assign(static_cast<size_t>(height) + 15, 0);
    Bytes.assign(static_cast<size_t>(height) + 15, 0);
  } catch (...) {
    return -1;
  }
  for (int r = 0; r < height; ++r) {
    const uint8_t* row = bitmap + static_cast<ptrdiff_t>(r) * stride;
    for (int k = 0; k < stride; ++k) {
      P[r] += __builtin_popcount(row[k]);
      Bytes[r] += row[k] != 0;
    }
  }
  int n = 0, run = 0;
  auto emit = [&](int top, int bottom) {
    if (n < kBandRoom)
      out[n++] = {0, static_cast<uint16_t>(top), static_cast<uint16_t>(width - 1),
                  static_cast<uint16_t>(bottom)};
  };
  const bool narrow = stride < 10;
  for (int r = 0; r < height; ++r) {
    const bool tested = run > 30 && P[r] > 0;
    if (tested) {
      bool cut = false;
      // A long run is parted at a thin row: 2 inked bytes against 9 in a row above qualify, as 9 /
      // 4 = 2. A row with fewer pixels among the next 14, or the region's end there, vetoes the
      // cut, which thus waits for the sparser row.
      for (int k = std::max(1, r - 14); k < r && !cut; ++k) cut = Bytes[r] <= Bytes[k] / 4;
      for (int k = r + 1; k <= r + 14; ++k) {
        if (k >= height || P[k] < P[r]) {
          cut = false;
          break;
        }
        if (Bytes[r] <= Bytes[k] / 4 && P[k] < 30) cut = true;
      }
      if (cut) {
        emit(r - run, r);
        run = 0;
        continue;
      }
    }
    // In regions up to 72 pixels wide a single ink pixel keeps a run going; wider regions, and
    // runs already past 30 rows, need three.
    if (run < 256 && (P[r] >= 3 || (P[r] >= 1 && narrow && !tested))) {
      ++run;
      continue;
    }
    if (run >= 15) emit(r - run, r);
    run = 0;
  }
  if (run >= 15) emit(height - run, height - 1);
  return n;
}

int Card_RecogniseBand(ChineseBandState& band, int width, const uint8_t* bitmap, char direction, int top, int bottom) {
  const int height = bottom - top + 1;
  if (width < 3 || width > 8000 || height < 3 || height > 499 || top < 0)
    return 0;
  const int stride = (width + 7) / 8;
  // The steps below work through band.bitmap, so they get a copy; the caller's rows must stay
  // intact because a joint reading may be followed by one band by band.
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[static_cast<size_t>(stride) * height]);
  if (!copy) return 0;
  std::memcpy(copy.get(), bitmap + static_cast<ptrdiff_t>(top) * stride,
              static_cast<size_t>(stride) * height);
  band.bitmap = copy.get();
  band.stride = stride;
  band.width = width;
  band.height = height;
  band.direction = direction;
  // One state serves band after band, so what the last one left is reset here.
  band.recordCount = 0;
  band.runCount = 0;
  std::fill_n(band.RunMark.get(), kRunRoom, 0);
  Card_CleanBandNoise(band, width, height);
  Card_RowProfile(band, height);
  Card_ColumnInkCounts(band, width, height);
  Card_ColumnExtents(band, width);
  Card_InkColumnRange(band, width);
  Card_FindColumnRuns(band, width);
  Card_RemoveThinLinks(band, width);
  Card_CutWideRuns(band, width);
  for (int k = 0; k < band.runCount; ++k)
    Card_RunVerticalExtent(band, band.RunEnd[k], band.RunStart[k], k);
  Card_SegmentBand(band);
  Card_RescoreBand(band);
  Card_FixBandPairs(band);
  // The copy is freed on return, and Card_PrepareSegmentGlyph refuses a null bitmap. The records
  // stay in band for the caller to fetch before the next call.
  band.bitmap = nullptr;
  return band.recordCount;
}

// Returns the number of records, 0 for bad arguments or nothing read, and -1 when no band was
// found.
int Card_RecogniseChineseRegion(ChineseBandState* band, int height, const uint8_t* bitmap, int width,
                                SegCharResult* out, char direction) {
  if (band == nullptr || height < 3 || height > 499 || width < 3 || bitmap == nullptr || out == nullptr)
    return 0;
  BandRecord bands[kBandRoom];
  const int count = Card_SplitRegionIntoBands(bitmap, width, height, bands);
  if (count < 0) return 0;
  if (count == 0) return -1;
  const SegCharResult* records = band->records.get();
  if (count == 2) {
    // Reads both bands as one over the full height and keeps that only if every record is
    // Confident. The test n > 0 is needed because all_of holds for an empty range.
    const int n = Card_RecogniseBand(*band, width, bitmap, direction, 0, height - 1);
    // A joint reading that finds nothing is read again band by band.
    if (n > 0 && std::all_of(records, records + n, Confident)) {
      for (int k = 0; k < n; ++k) {
        out[k] = records[k];
        out[k].bandTop = 0;
        out[k].bandIndex = 0;
        out[k].bandCount = static_cast<uint8_t>(n);
      }
      return n;
    }
  }
  int total = 0, index = 0;
  for (int b = 0; b < count; ++b) {
    const int n = Card_RecogniseBand(*band, width, bitmap, direction, bands[b].top, bands[b].bottom);
    if (n < 1) continue;
    // A band is delivered whole or not at all, and the bands after it are left out too.
    if (total + n > kRegionResultRoom) break;
    for (int k = 0; k < n; ++k) {
      SegCharResult& r = out[total + k];
      r = records[k];
      // Record rows count from the band's top: row 5 in a band starting at 40 becomes 45.
      r.top = static_cast<uint16_t>(r.top + bands[b].top);
      r.bandTop = bands[b].top;
      r.bandIndex = static_cast<uint8_t>(index);
      r.bandCount = static_cast<uint8_t>(n);
    }
    total += n;
    // Only bands that gave records advance the index, so bandIndex has no gaps.
    ++index;
  }
  return total;
}
