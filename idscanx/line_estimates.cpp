// Character height and pitch of a line from its runs, and the thresholds
// the segmentation derives from them.
#include <algorithm>
#include <cstdlib>

#include "line_prepare.h"
#include "narrow_match.h"

namespace idscanx {
namespace {

// Widths 0..299 have a bin each; wider runs stay out of the histogram.
constexpr int kWidthBins = 300;

int RunWidth(const RunEntry& r) { return r.end - r.start + 1; }

int NoiseSize(int H) {
  if (H <= 34) return 2;
  if (H <= 39) return 3;
  if (H <= 49) return 4;
  if (H <= 59) return 5;
  return 6;
}

}  // namespace

// Averages the heights of runs not taken as narrow letters, counting the tallest run a once more
// and rounding up. Heights 30, 28, 10 without letters give a = 30, floor 15 and H = (58 + 2 + 30)
// / 3 = 30. If no run qualifies, H is a.
int EstimateCharHeight(int n, SegmentWorkspace& ws) {
  int a = 0;
  for (int i = 0; i < n; ++i) a = std::max<int>(a, ws.runs[i].height);
  // Provisional height for the narrow checks, as H is not known yet; ComputeLineEstimates puts H
  // here before the pitch is estimated.
  ws.est.lineHeightL = ws.textHeight;
  for (int i = 0; i < n; ++i) {
    RunEntry& r = ws.runs[i];
    r.letter = 0;
    const int w = RunWidth(r);
    if (2 * a / 3 >= w && r.height >= (a + 3) / 6 && r.height < 7 * w)
      r.letter = int16_t(ClassifyNarrowRun(ws, i));
  }
  const int floor = std::max(12, (a + 1) / 2);
  int count = 0, sum = 0;
  for (int i = 0; i < n; ++i)
    if (ws.runs[i].height >= floor && ws.runs[i].letter == 0) ++count, sum += ws.runs[i].height;
  int H = (sum + count + a) / (count + 1);
  // With few qualifying runs on a tall image, the mean is retaken over non-letter runs above 13
  // rows, or textHeight if there are none.
  if (ws.imageHeight >= 51 && count + 1 <= n / 5) {
    int c = 0, s = 0;
    for (int i = 0; i < n; ++i)
      if (ws.runs[i].height > 13 && ws.runs[i].letter == 0) ++c, s += ws.runs[i].height;
    H = c ? (s + c - 1) / c : ws.textHeight;
  }
  return H;
}

// Needs est.H. Builds a histogram of non-letter run widths, takes a first peak p1 and a wider one
// p2, then refines p2 on the raw counts.
int EstimatePitch(int n, SegmentWorkspace& ws) {
  const int H = ws.est.H;
  MeasureAllRuns(ws);
  int widest = 0;
  int letters = 0;
  int raw[kWidthBins] = {};
  for (int i = 0; i < n; ++i) {
    RunEntry& r = ws.runs[i];
    const int w = RunWidth(r);
    if (10 * w < 12 * r.height) widest = std::max(widest, w);
    if (w <= 3 * H / 4 + 2 && r.height >= (H + 3) / 6 && r.height < 7 * w) {
      if (r.letter == 0) r.letter = int16_t(ClassifyNarrowRun(ws, i));
    } else {
      r.letter = 0;
    }
    if (r.letter) ++letters;
    if (r.letter == 0 && w < kWidthBins && (r.height / 2 < w || w > 23)) raw[w]++;
  }
  // Counts outside the histogram are 0: searches stop at its end.
  auto rawAt = [&](int i) { return i >= 0 && i < kWidthBins ? raw[i] : 0; };
  // Sums the bins within a tenth of i, so 30 covers 27..33; widths outside 10..289 score 0.
  auto smoothAt = [&](int i) {
    if (i < 10 || i > 289) return 0;
    int s = 0;
    for (int k = i - i / 10; k <= i + i / 10; ++k) s += rawAt(k);
    return s;
  };
  // Only occupied bins compete and ties go to the wider one; 0 means no bin was occupied.
  auto peak = [&](int from, int below) {
    int best = 0, bestCount = -1;
    for (int i = std::max(from, 0); i < std::min(below, kWidthBins); ++i)
      if (raw[i] > 0 && smoothAt(i) >= bestCount) best = i, bestCount = smoothAt(i);
    return best;
  };
  const int b = ws.textHeight > 50 ? H : ws.textHeight;
  const int p1 = peak(std::min(b / 2, 20), 18 * b / 10);
  int p2 = peak(p1 + 5, 18 * H / 10);
  const int c1 = smoothAt(p1), c2 = smoothAt(p2);
  const bool weak = p2 < 13 * p1 / 10 || 2 * c2 < c1 || c2 <= 2;
  const bool offHeight = std::abs(H - b) > 5 || b / 3 >= std::abs(p1 - b) || std::abs(p2 - b) > 4 ||
                         2 * c2 < c1;
  const bool doubtful = p1 >= p2 || letters < n / 3 - 2 || std::max(b / 4, 8) >= b - p1 || p2 > 44;
  // The wider peak is dropped only when all three doubts hold together.
  if (weak && offHeight && doubtful) p2 = p1;
  int result = p2 - 2, resultCount = -1;
  for (int i = p2 - 2; i <= p2 + 5; ++i)
    if (rawAt(i) >= resultCount) result = i, resultCount = rawAt(i);
  // Too little support or a tiny width falls back to the height. An empty histogram ends here too:
  // p2 is 0 and result becomes 5.
  if ((smoothAt(p2) <= 2 && std::abs(result - H) > 5) || result <= 5) {
    result = b;
    if (std::abs(b - H) > 4) result = H;
  }
  if (result < widest && smoothAt(widest) >= smoothAt(p2) - 3 && smoothAt(widest) > 7 &&
      rawAt(widest) >= rawAt(p2) - 3)
    return widest;
  return result;
}

int ComputeLineEstimates(SegmentWorkspace& ws, int n, int mode) {
  LineEstimates& e = ws.est;
  e = {};
  const int smallLimit = (ws.imageHeight + 2) / 4;
  int small = 0, smallSum = 0, wide = 0, tiny = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const int g = ws.runs[i + 1].gap;
    if (g < smallLimit) ++small, smallSum += g;
    if (g >= 6) ++wide;
    if (g == 1 || g == 2) ++tiny;
  }
  // Mean small gap rounded up, with smallLimit as one extra gap: limit 12 and gaps 3, 4, 5 give (3
  // + 12 + 12) / 4 = 6.
  e.G = (small + smallSum + smallLimit) / (small + 1);
  if (3 * wide >= 2 * n) e.G = 6;
  e.tight = 100 * tiny >= 65 * n || tiny > 6 || (tiny > 1 && n < 6);
  for (int i = 0; i < n; ++i) e.Hmax = std::max<int>(e.Hmax, ws.runs[i].height);

  // H must come first: the pitch search and its narrow checks read it. The lower bound of 1 keeps
  // the later sizes positive.
  e.H = std::max(1, EstimateCharHeight(n, ws));
  e.N = NoiseSize(e.H);
  e.lineHeightL = e.H;
  e.W = EstimatePitch(n, ws);
  if ((e.tight && 10 * e.W >= 14 * ws.textHeight) || e.W < 10) e.W = ws.textHeight;
  if ((mode == 1 || mode == 3) && e.H < e.W) e.W = 2 * e.H / 3;
  e.W = std::max(1, e.W);
  e.Wm = e.W + (e.W + 6) / 8;

  const int H = e.H, W = e.W;
  // Fractions round up, except W1of4, which rounds to nearest: H = 30 gives H1of4 = 8, W = 25
  // gives W1of4 = 6.
  e.Hhalf = (H + 1) / 2;
  e.H2of3 = (2 * H + 2) / 3;
  e.H1of3 = (H + 2) / 3;
  e.H1of4 = (H + 3) / 4;
  e.H3of4 = (3 * H + 3) / 4;
  e.Whalf = (W + 1) / 2;
  e.W1of3 = (W + 2) / 3;
  e.W2of3 = (2 * W + 2) / 3;
  e.W1of4 = (W + 2) / 4;
  return n > 249 && W <= 10 ? 20 : n;
}

}  // namespace idscanx
