// Projection-profile skew estimation (see SkewEstimate.h).
#include "SkewEstimate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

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
constexpr long kMinInk = 200;

// Ink counts of strips (across the text direction) per profile bin.
struct Strips {
  int strips = 0;
  int bins = 0;
  double binSize = 1;           // pixels per bin along the profile
  std::vector<double> centre;   // strip centre from the page centre, pixels
  std::vector<int32_t> counts;  // strips * bins
  long ink = 0;
};

// Horizontal text: strips of stripBytes * 8 columns, bins of binRows rows.
Strips RowStrips(const uint8_t* bits, int width, int height, int stripBytes, int binRows) {
  const int stride = (width + 7) / 8;
  Strips s;
  s.strips = (stride + stripBytes - 1) / stripBytes;
  s.bins = (height + binRows - 1) / binRows;
  s.binSize = binRows;
  s.counts.assign(static_cast<size_t>(s.strips) * s.bins, 0);
  for (int k = 0; k < s.strips; ++k)
    s.centre.push_back((k * stripBytes + stripBytes / 2.0) * 8.0 - width / 2.0);
  const int lastBits = width % 8;
  const uint8_t lastMask = lastBits ? static_cast<uint8_t>(0xFF << (8 - lastBits)) : 0xFF;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * stride;
    const int bin = y / binRows;
    for (int b = 0; b < stride; ++b) {
      const uint8_t v = b == stride - 1 ? (row[b] & lastMask) : row[b];
      if (v == 0) continue;
      const int n = std::popcount(v);
      s.counts[static_cast<size_t>(b / stripBytes) * s.bins + bin] += n;
      s.ink += n;
    }
  }
  return s;
}

// Vertical text: strips of stripRows rows, bins of binColumns (1, 2, 4 or 8).
Strips ColumnStrips(const uint8_t* bits, int width, int height, int stripRows, int binColumns) {
  const int stride = (width + 7) / 8;
  Strips s;
  s.strips = (height + stripRows - 1) / stripRows;
  s.bins = (width + binColumns - 1) / binColumns;
  s.binSize = binColumns;
  s.counts.assign(static_cast<size_t>(s.strips) * s.bins, 0);
  for (int k = 0; k < s.strips; ++k) s.centre.push_back(k * stripRows + stripRows / 2.0 - height / 2.0);
  const int perByte = 8 / binColumns;
  const uint8_t groupMask = static_cast<uint8_t>((1u << binColumns) - 1);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * stride;
    int32_t* strip = s.counts.data() + static_cast<size_t>(y / stripRows) * s.bins;
    for (int b = 0; b < stride; ++b) {
      const uint8_t v = row[b];
      if (v == 0) continue;
      for (int g = 0; g < perByte; ++g) {
        const int x = b * 8 + g * binColumns;
        if (x >= width) break;
        const uint8_t part = (v >> (8 - binColumns * (g + 1))) & groupMask;
        if (part == 0) continue;
        const int n = std::popcount(part);
        strip[x / binColumns] += n;
        s.ink += n;
      }
    }
  }
  return s;
}

// Largest shift (in bins) any strip takes for slopes up to `maxSlope`.
int Margin(const Strips& s, double maxSlope) {
  double maxCentre = 0;
  for (double c : s.centre) maxCentre = std::max(maxCentre, std::abs(c));
  return static_cast<int>(std::ceil(maxSlope * maxCentre / s.binSize)) + 1;
}

// Profile sharpness for the shear `slope` (bins move by -slope * centre).
// Only the stretch every strip covers at every slope of the sweep is scored,
// so that the ends of the page do not favour the unsheared profile.
double Score(const Strips& s, double slope, int margin, std::vector<int32_t>& profile) {
  profile.assign(static_cast<size_t>(s.bins) + 2 * margin, 0);
  for (int k = 0; k < s.strips; ++k) {
    const int shift = static_cast<int>(std::lround(-slope * s.centre[k] / s.binSize)) + margin;
    const int32_t* c = s.counts.data() + static_cast<size_t>(k) * s.bins;
    int32_t* p = profile.data() + shift;
    for (int j = 0; j < s.bins; ++j) p[j] += c[j];
  }
  double sum = 0;
  for (int i = 2 * margin + 1; i < s.bins; ++i) {
    const double d = static_cast<double>(profile[i] - profile[i - 1]);
    sum += d * d;
  }
  return sum;
}

double Slope(double degrees) { return std::tan(degrees * kPi / 180.0); }

struct Sweep {
  double degrees = 0;
  double confidence = 1;
};

Sweep Coarse(const Strips& s, std::vector<int32_t>& profile) {
  Sweep best;
  double bestScore = -1, worstScore = -1;
  const int steps = static_cast<int>(std::lround(kSweepDegrees / kCoarseStep));
  const int margin = Margin(s, Slope(kSweepDegrees));
  for (int i = -steps; i <= steps; ++i) {
    const double deg = i * kCoarseStep;
    const double score = Score(s, Slope(deg), margin, profile);
    if (score > bestScore) {
      bestScore = score;
      best.degrees = deg;
    }
    if (worstScore < 0 || score < worstScore) worstScore = score;
  }
  best.confidence = worstScore > 0 ? bestScore / worstScore : 1.0;
  return best;
}

double Fine(const Strips& s, double around, std::vector<int32_t>& profile) {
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
  std::vector<int32_t> profile;

  const Strips rows = RowStrips(bits, width, height, 4, 4);
  if (rows.ink < kMinInk) return result;
  const Sweep h = Coarse(rows, profile);
  const Strips columns = ColumnStrips(bits, width, height, 64, 8);
  const Sweep v = Coarse(columns, profile);

  const bool vertical = v.confidence > h.confidence;
  const Sweep& chosen = vertical ? v : h;
  result.confidence = chosen.confidence;
  result.vertical = vertical;
  if (chosen.confidence < kMinConfidence) return result;

  double deg;
  if (vertical) {
    const Strips fine = ColumnStrips(bits, width, height, 16, 1);
    // A column sheared by s = dx / dy belongs to a page turned by -atan(s).
    deg = -Fine(fine, chosen.degrees, profile);
  } else {
    const Strips fine = RowStrips(bits, width, height, 2, 1);
    deg = Fine(fine, chosen.degrees, profile);
  }
  result.measured = true;
  result.slope = std::abs(deg) < kLevelDegrees ? 0.0 : Slope(deg);
  return result;
}

}  // namespace blockcut
