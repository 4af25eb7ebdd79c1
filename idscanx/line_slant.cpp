// Slant correction: six shear hypotheses scored by the empty columns of
// their ink projections.
#include <algorithm>
#include <cstring>
#include <vector>

#include "line_prepare.h"

namespace idscanx {
namespace {

constexpr uint8_t kShear[3][256] = {
#include "shear_tables.inc"
};

// Signed shift of row r under hypothesis k (0 upright, 1..3 rows above the
// middle to the left, 4 and 5 the opposite sense); row m + 1 is fixed.
int RowShift(int k, int r, int m) {
  if (k == 0 || r == m + 1) return 0;
  static constexpr int kTable[6] = {0, 0, 1, 2, 1, 2};
  const uint8_t* t = kShear[kTable[k]];
  // Distances are counted from m upwards and from m + 1 downwards, so rows m - 1 and m + 2 both
  // read entry 1, with opposite signs.
  const int d = r <= m ? -int(t[std::min(m - r, 255)]) : int(t[std::min(r - m - 1, 255)]);
  return k <= 3 ? d : -d;
}

struct Score {
  int score = 0;
  int transitions = 0;
};

Score ScoreProjection(const uint8_t* image, int stride, int height, int k, std::vector<int>& proj) {
  const int m = (height + 1) / 2 - 1;
  proj.assign(size_t(stride), 0);
  auto add = [&](int r) {
    const int shift = RowShift(k, r, m);
    const uint8_t* row = image + size_t(r) * size_t(stride);
    // Ink pushed past an edge is counted in the edge column, whereas CorrectSlant drops such
    // pixels.
    for (int x = 0; x < stride; ++x)
      if (row[x]) proj[size_t(std::clamp(x + shift, 0, stride - 1))]++;
  };
  add(m);  // the middle row counts twice
  for (int r = 0; r < height; ++r)
    if (r != m + 1) add(r);
  Score s;
  for (int j = 0; j < stride; ++j) {
    if (proj[size_t(j)] != 0) continue;
    ++s.score;
    if (j >= 1 && proj[size_t(j - 1)] != 0) ++s.transitions;
  }
  // Each gap that follows ink earns two extra points: ink, ink, empty, empty, ink, empty scores 3
  // + 2 * 2 = 7, so many separate gaps beat one wide margin.
  s.score += 2 * s.transitions;
  return s;
}

}  // namespace

int CorrectSlant(uint8_t* image, int stride, int height) {
  if (height < 8 || height > 249 || stride < 8 || stride > 8000) return 0;
  std::vector<int> proj;
  Score s[6];
  for (int k = 0; k < 6; ++k) s[k] = ScoreProjection(image, stride, height, k, proj);
  const int U = s[0].score, Tu = s[0].transitions;
  // A slant must gain more than the larger of 5 and a 24th of the inked columns: with stride 320
  // and U = 80 the score must exceed 90.
  const int threshold = U + std::max(5, (stride - U) / 24);
  int chosen = 0;
  int best = threshold;
  // Hypothesis 1 also needs hypothesis 2, in the same direction, to beat upright.
  if (s[1].score > threshold && s[2].score > U && s[1].transitions >= Tu) {
    chosen = 1;
    best = s[1].score;
  }
  for (int k = 2; k <= 5; ++k)
    if (s[k].score > best && s[k].transitions >= Tu) chosen = k, best = s[k].score;
  if (chosen == 0) return 0;

  const int m = (height + 1) / 2 - 1;
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  for (int r = 0; r < height; ++r) {
    const int shift = RowShift(chosen, r, m);
    if (shift == 0) continue;
    uint8_t* line = image + size_t(r) * size_t(stride);
    // The row is rebuilt in a cleared buffer, since shifting in place could overwrite pixels still
    // to be read and leave old ink in the vacated columns.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < stride; ++x) {
      const int nx = x + shift;
      if (nx >= 0 && nx < stride) row[size_t(nx)] = line[x];
    }
    std::memcpy(line, row.data(), size_t(stride));
  }
  return chosen;
}

}  // namespace idscanx
