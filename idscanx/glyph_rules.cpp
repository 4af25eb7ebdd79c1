/*
 * Corrects the top candidate where shapes look alike. MeasureRuns counts how many strokes the rows
 * and columns of the square cross, and ApplyGlyphRulesWith uses those counts, or the glyph's
 * proportions, to overwrite, swap or penalise the first class. ResortCandidates restores the order
 * after a penalty.
 */
#include "glyph_rules.h"

#include <utility>

#include "class_codes.h"

namespace idscanx {

// A run touching row or column 0 has no counted start, which works because NormaliseGlyph keeps
// that frame blank. 62 pixels hold at most 31 starts, within the 64 slots.
RunHistograms MeasureRuns(const SquareImage& sq) {
  RunHistograms r;
  auto px = [&](int x, int y) { return sq[size_t(y * kSquare + x)] != 0; };
  for (int y = 1; y <= 62; ++y) {
    int n = 0;
    for (int x = 1; x <= 62; ++x) n += px(x, y) && !px(x - 1, y);
    ++r.hh[n];
  }
  for (int x = 1; x <= 62; ++x) {
    int n = 0;
    for (int y = 1; y <= 62; ++y) n += px(x, y) && !px(x, y - 1);
    ++r.vh[n];
  }
  return r;
}

void ResortCandidates(uint16_t* classes, uint16_t* distances, int limit) {
  int n = 0;
  while (n < limit && classes[n] != kNoClass) ++n;
  for (int p = 0; p < n; ++p)
    for (int q = p + 1; q < n; ++q)
      if (distances[q] < distances[p]) {
        std::swap(distances[p], distances[q]);
        std::swap(classes[p], classes[q]);
      }
}

int ApplyGlyphRulesWith(const RunHistograms& runs, uint16_t* distances, int count, int w, int h,
                        uint16_t* classes) {
  if (count <= 0) return count;
  const int* HH = runs.hh;
  const int* VH = runs.vh;
  uint16_t& c = classes[0];
  // A row through a hollow ring starts two runs, a solid dot only one.
  if ((c == kFullStop || c == kFullComma || c == kFullComma2) && HH[2] + HH[3] >= 8)
    c = kIdeoFullStop;
  if (c == kFullStop) {
    if (VH[2] + VH[3] >= 10) c = kIdeoFullStop;
    return count;
  }
  if (c == kEllipsis) {
    // Few empty columns mean one continuous stroke rather than separate dots.
    if (VH[0] <= 6 || (HH[5] + HH[6] >= 6 && HH[3] <= 6)) c = kHanziOne;
    return count;
  }
  if (c == kApostrophe) {
    // Only a real second candidate is lifted: past the count lies box data.
    if (count >= 2) std::swap(classes[0], classes[1]);
    return count;
  }
  if (c == kEquals) {
    if (h > w) c = kFullColon;
    return count;
  }
  if (c == kPlus) {
    c = kHanziTen;
    return count;
  }
  if (c == kCornerOpen || c == kCornerClose) {
    // A penalty, not a replacement: 50 becomes 70 and falls behind a rival at 60.
    distances[0] = uint16_t(distances[0] + 20);
    ResortCandidates(classes, distances, count);
    return count;
  }
  // The crossbar of e gives its columns a third run.
  if ((c == ClassOf('C') || c == ClassOf('c')) && VH[3] >= 10) {
    c = ClassOf('e');
  } else if (c == ClassOf('l') && HH[0] >= 4) {
    c = ClassOf('i');
  } else if (c == kComma) {
    c = kFullComma;
  }
  return count;
}

}  // namespace idscanx
