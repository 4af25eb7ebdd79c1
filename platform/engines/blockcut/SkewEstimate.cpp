// Projection-profile skew estimation (see SkewEstimate.h).
#include "SkewEstimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "SkewStrips.h"

namespace blockcut {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSweepDegrees = 12.0;
constexpr double kCoarseStep = 0.5;
constexpr double kFineHalfRange = 0.5;
constexpr double kFineStep = 0.05;
// Below this the profile cannot tell a slope from level.
constexpr double kLevelDegrees = 0.05;
constexpr double kMinConfidence = 3.0;
// Text lines score several times the sweep's median; noise about the same.
constexpr double kMinProminence = 1.5;
constexpr long kMinInk = 200;

// Largest shift (in bins) any strip takes for slopes up to `maxSlope`.
template <class Cell>
int Margin(const Strips<Cell>& s, double maxSlope) {
  double maxCentre = 0;
  for (double c : s.centre) maxCentre = std::max(maxCentre, std::abs(c));
  return static_cast<int>(std::ceil(maxSlope * maxCentre / s.binSize)) + 1;
}

// The sweep's inner loop: twice as wide where the processor has AVX2.
template <class Sum, class Cell>
[[gnu::target_clones("avx2", "default")]] void Accumulate(Sum* __restrict profile,
                                                          const Cell* __restrict counts, int n) {
  for (int j = 0; j < n; ++j) profile[j] += counts[j];
}

// Profile sums: 16-bit while no bin can pass 65535.
struct Profiles {
  std::vector<uint16_t> narrow;
  std::vector<uint32_t> wide;
};

template <class Sum, class Cell>
int64_t Sharpness(const Strips<Cell>& s, double slope, int margin, std::vector<Sum>& profile) {
  profile.assign(static_cast<size_t>(s.bins) + 2 * margin, 0);
  for (int k = 0; k < s.strips; ++k) {
    if (s.first[k] > s.last[k]) continue;
    const int shift = static_cast<int>(std::lround(-slope * s.centre[k] / s.binSize)) + margin;
    const Cell* c = s.counts.data() + static_cast<size_t>(k) * s.bins;
    Accumulate(profile.data() + shift + s.first[k], c + s.first[k], s.last[k] - s.first[k] + 1);
  }
  int64_t sum = 0;
  for (int i = 2 * margin + 1; i < s.bins; ++i) {
    const int64_t d = static_cast<int64_t>(profile[i]) - profile[i - 1];
    sum += d * d;
  }
  return sum;
}

// Profile sharpness for the shear `slope` (bins move by -slope * centre).
// Only the stretch every strip covers at every slope of the sweep is scored,
// so that the ends of the page do not favour the unsheared profile.
template <class Cell>
double Score(const Strips<Cell>& s, double slope, int margin, Profiles& profiles) {
  if (static_cast<int64_t>(s.cellMax) * s.strips <= UINT16_MAX)
    return static_cast<double>(Sharpness(s, slope, margin, profiles.narrow));
  return static_cast<double>(Sharpness(s, slope, margin, profiles.wide));
}

double Slope(double degrees) { return std::tan(degrees * kPi / 180.0); }

struct Sweep {
  double degrees = 0;
  double confidence = 1;  // sharpest over the weakest
  double prominence = 0;  // sharpest over the sweep's median, less one
  bool edge = false;      // the sharpest lies at an end of the sweep
};

template <class Cell>
Sweep Coarse(const Strips<Cell>& s, Profiles& profile) {
  Sweep best;
  const int steps = static_cast<int>(std::lround(kSweepDegrees / kCoarseStep));
  const int margin = Margin(s, Slope(kSweepDegrees));
  std::vector<double> scores;
  int bestIndex = 0;
  for (int i = -steps; i <= steps; ++i) {
    scores.push_back(Score(s, Slope(i * kCoarseStep), margin, profile));
    if (scores.back() > scores[bestIndex]) bestIndex = static_cast<int>(scores.size()) - 1;
  }
  const double top = scores[bestIndex];
  best.degrees = (bestIndex - steps) * kCoarseStep;
  best.edge = bestIndex == 0 || bestIndex + 1 == static_cast<int>(scores.size());
  std::vector<double> sorted = scores;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double worst = *std::min_element(scores.begin(), scores.end());
  best.confidence = worst > 0 ? top / worst : 1.0;
  best.prominence = median > 0 ? top / median - 1 : 0;
  return best;
}

template <class Cell>
double Fine(const Strips<Cell>& s, double around, Profiles& profile) {
  const int steps = static_cast<int>(std::lround(kFineHalfRange / kFineStep));
  std::vector<double> scores;
  int bestIndex = 0;
  const int margin = Margin(s, Slope(std::abs(around) + kFineHalfRange));
  for (int i = -steps; i <= steps; ++i) {
    scores.push_back(Score(s, Slope(around + i * kFineStep), margin, profile));
    if (scores.back() > scores[bestIndex]) bestIndex = static_cast<int>(scores.size()) - 1;
  }
  double deg = around + (bestIndex - steps) * kFineStep;
  // A parabola through the best score and its neighbours places the peak
  // between the steps.
  if (bestIndex > 0 && bestIndex + 1 < static_cast<int>(scores.size())) {
    const double a = scores[bestIndex - 1], b = scores[bestIndex], c = scores[bestIndex + 1];
    const double denom = a - 2 * b + c;
    if (denom < 0) deg += 0.5 * (a - c) / denom * kFineStep;
  }
  return deg;
}

}  // namespace

SkewResult EstimateSkew(const uint8_t* bits, int width, int height) {
  SkewResult result;
  if (bits == nullptr || width < 32 || height < 32) return result;
  Profiles profiles;

  const PageStrips page = CountPage(bits, width, height);
  if (page.ink < kMinInk) return result;
  const Sweep h = Coarse(page.coarseRows, profiles);
  const Sweep v = Coarse(page.coarseColumns, profiles);

  const bool vertical = v.confidence > h.confidence;
  const Sweep& chosen = vertical ? v : h;
  result.confidence = chosen.confidence;
  result.vertical = vertical;
  // No skew rather than a guess: a peak at the end of the sweep may lie
  // beyond it (an edge, a frame), and a peak hardly above the sweep's
  // median is noise.
  if (chosen.confidence < kMinConfidence || chosen.prominence < kMinProminence || chosen.edge)
    return result;

  // A column sheared by s = dx / dy belongs to a page turned by -atan(s).
  const double deg = vertical ? -Fine(CountColumns(bits, width, height), chosen.degrees, profiles)
                              : Fine(page.rows, chosen.degrees, profiles);
  if (std::abs(deg) > kSweepDegrees) return result;
  result.measured = true;
  result.slope = std::abs(deg) < kLevelDegrees ? 0.0 : Slope(deg);
  return result;
}

}  // namespace blockcut
