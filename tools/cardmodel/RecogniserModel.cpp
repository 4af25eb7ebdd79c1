#include "RecogniserModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <thread>
#include <tuple>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/GlyphFeature.h"
#include "linerec/chinese/ModelSections.h"
#include "seam/ModelFile.h"

namespace {

using Clock = std::chrono::steady_clock;

void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

float SquaredDistance(const float* a, const float* b, int n) {
  float s = 0;
  for (int i = 0; i < n; ++i) {
    const float d = a[i] - b[i];
    s += d * d;
  }
  return s;
}

// k centres of rows (n x dims) by Lloyd's iterations from a farthest-point
// start; deterministic.
std::vector<std::vector<float>> SmallKMeans(const std::vector<const float*>& rows, int dims, int k) {
  std::vector<std::vector<float>> centres;
  std::vector<float> mean(dims, 0.f);
  for (const float* r : rows)
    for (int d = 0; d < dims; ++d) mean[d] += r[d] / static_cast<float>(rows.size());
  if (rows.empty()) return centres;
  auto farthestFrom = [&](const std::vector<std::vector<float>>& from) {
    size_t best = 0;
    float bestD = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
      float d = 1e30f;
      for (const auto& c : from) d = std::min(d, SquaredDistance(rows[i], c.data(), dims));
      if (d > bestD) {
        bestD = d;
        best = i;
      }
    }
    return std::vector<float>(rows[best], rows[best] + dims);
  };
  centres.push_back(farthestFrom({mean}));
  while (static_cast<int>(centres.size()) < k) centres.push_back(farthestFrom(centres));
  std::vector<int> label(rows.size(), 0);
  for (int it = 0; it < 6; ++it) {
    for (size_t i = 0; i < rows.size(); ++i) {
      float best = 1e30f;
      for (int c = 0; c < k; ++c) {
        const float d = SquaredDistance(rows[i], centres[c].data(), dims);
        if (d < best) {
          best = d;
          label[i] = c;
        }
      }
    }
    for (int c = 0; c < k; ++c) {
      std::vector<float> sum(dims, 0.f);
      int n = 0;
      for (size_t i = 0; i < rows.size(); ++i)
        if (label[i] == c) {
          for (int d = 0; d < dims; ++d) sum[d] += rows[i][d];
          ++n;
        }
      if (n > 0)
        for (int d = 0; d < dims; ++d) centres[c][d] = sum[d] / static_cast<float>(n);
    }
  }
  return centres;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Runs work(first, end) over [0, n) in `parts` fixed ranges on `workers`
// threads: the ranges do not depend on the number of workers.
template <class Work>
void InParts(size_t n, int parts, int workers, Work work) {
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w)
    pool.emplace_back([&, w] {
      for (int p = w; p < parts; p += workers) work(n * p / parts, n * (p + 1) / parts);
    });
  for (std::thread& t : pool) t.join();
}

// A degraded copy of a glyph's coverage as a scan or photo gives it: a
// slight roll, a slant (oblique faces, perspective), resolution lost and
// regained, blur, JPEG, sensor noise and a threshold that thins or
// thickens the strokes. Isolated specks are dropped. False when no ink is
// left.
bool DegradedCopy(const GreyGlyph& g, std::mt19937& rng, BitGlyph* out) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  cv::Mat img;
  cv::Mat(g.height, g.width, CV_8U, const_cast<uint8_t*>(g.coverage.data())).convertTo(img, CV_32F);
  const cv::Point2f centre(g.width / 2.0f, g.height / 2.0f);
  const double roll = (2 * u(rng) - 1) * 3.0;
  const double slant = u(rng) < 0.3 ? (2 * u(rng) - 1) * 0.2 : 0.0;
  cv::Mat turn = cv::getRotationMatrix2D(centre, roll, 1.0);
  turn.at<double>(0, 1) += slant;
  turn.at<double>(0, 2) -= slant * centre.y;
  cv::warpAffine(img, img, turn, img.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
  if (u(rng) < 0.35) {
    const double f = 0.45 + 0.35 * u(rng);
    cv::Mat small;
    cv::resize(img, small, cv::Size(), f, f, cv::INTER_AREA);
    cv::resize(small, img, img.size(), 0, 0, cv::INTER_LINEAR);
  }
  cv::GaussianBlur(img, img, cv::Size(0, 0), 0.2 + 0.9 * u(rng));
  if (u(rng) < 0.25) {
    cv::Mat paper, back;
    img.convertTo(paper, CV_8U, -1.0, 255.0);
    std::vector<uint8_t> jpeg;
    cv::imencode(".jpg", paper, jpeg, {cv::IMWRITE_JPEG_QUALITY, 55 + static_cast<int>(35 * u(rng))});
    cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE).convertTo(img, CV_32F, -1.0, 255.0);
  }
  std::normal_distribution<float> noise(0.0f, static_cast<float>(12.0 * u(rng)));
  for (int y = 0; y < img.rows; ++y) {
    float* row = img.ptr<float>(y);
    for (int x = 0; x < img.cols; ++x) row[x] += noise(rng);
  }
  const float cut = static_cast<float>(60.0 + 140.0 * u(rng));
  const int w = img.cols, h = img.rows;
  auto inked = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && img.at<float>(y, x) >= cut; };
  out->width = w;
  out->height = h;
  out->stride = (w + 7) / 8;
  out->bits.assign(static_cast<size_t>(out->stride) * h, 0);
  bool ink = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inked(x, y)) continue;
      bool neighbour = false;
      for (int dy = -1; dy <= 1 && !neighbour; ++dy)
        for (int dx = -1; dx <= 1 && !neighbour; ++dx) neighbour = (dx != 0 || dy != 0) && inked(x + dx, y + dy);
      if (!neighbour) continue;
      out->bits[static_cast<size_t>(y) * out->stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
      ink = true;
    }
  return ink;
}

// Kinds of sample. Condensed copies shape the projection, which learns to
// weigh a face's width little, but not the prototypes, which stay those of
// the faces as drawn.
constexpr uint8_t kDegraded = 0, kClean = 1, kCondensed = 2;

// A copy of a glyph's coverage narrowed to `width` of its width and cut at
// mid grey. False when no ink is left.
bool CondensedCopy(const GreyGlyph& g, double width, BitGlyph* out) {
  cv::Mat narrow;
  cv::resize(cv::Mat(g.height, g.width, CV_8U, const_cast<uint8_t*>(g.coverage.data())), narrow,
             cv::Size(std::max(1, static_cast<int>(std::lround(g.width * width))), g.height), 0, 0, cv::INTER_AREA);
  out->width = narrow.cols;
  out->height = narrow.rows;
  out->stride = (narrow.cols + 7) / 8;
  out->bits.assign(static_cast<size_t>(out->stride) * narrow.rows, 0);
  bool ink = false;
  for (int y = 0; y < narrow.rows; ++y)
    for (int x = 0; x < narrow.cols; ++x)
      if (narrow.at<uint8_t>(y, x) >= 128) {
        out->bits[static_cast<size_t>(y) * out->stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
        ink = true;
      }
  return ink;
}

// Every sample of a class in one face: the clean copies, then a hanzi's
// condensed and degraded ones (the latter's randomness fixed by class, face
// and copy), each with its kind in `clean` (kClean, kDegraded, kCondensed).
// ASCII and symbol classes take clean copies only: degraded ones match the
// halves and strokes of hanzi, which the segmentation search then reads as
// letters.
void RenderClass(const GlyphRenderer& r, int font, int cls, const TrainingOptions& o, std::vector<uint8_t>& raw,
                 std::vector<uint8_t>& clean) {
  const char32_t ch = ClassCharacter(cls);
  if (ch == 0 || !r.HasChar(font, ch)) return;
  uint8_t glyph[64 * 64];
  BitGlyph bits;
  auto add = [&](uint8_t kind) {
    if (!GlyphOf(bits, glyph)) return;
    raw.resize(raw.size() + kRawFeatureBytes);
    RawFeatureOf(glyph, raw.data() + raw.size() - kRawFeatureBytes);
    clean.push_back(kind);
  };
  for (int size : o.sizes)
    for (int t : o.thresholds)
      if (r.Render(font, ch, size, t, &bits)) add(kClean);
  if (cls >= kAsciiFirstClass) return;
  GreyGlyph grey;
  for (int size : o.condensedSizes)
    if (r.RenderGrey(font, ch, size, 2, &grey) && CondensedCopy(grey, o.condensedWidth, &bits)) add(kCondensed);
  if (o.degradedSizes.empty()) return;
  for (int k = 0; k < o.degradedCopies; ++k) {
    std::mt19937 rng(static_cast<uint32_t>(cls) * 7919u + static_cast<uint32_t>(font) * 104729u +
                     static_cast<uint32_t>(k) * 15485863u + 1u);
    const int size = o.degradedSizes[(static_cast<size_t>(k) + cls + font) % o.degradedSizes.size()];
    if (r.RenderGrey(font, ch, size, 4, &grey) && DegradedCopy(grey, rng, &bits)) add(kDegraded);
  }
}

// The class a reading counts as: a traditional variant as its main class,
// classes of one code as one.
uint16_t Identity(int cls) {
  const int main = cls >= kTraditionalFirstClass && cls <= kTraditionalLastClass
                       ? VariantRemap[cls - kTraditionalFirstClass]
                       : cls;
  return ClassCodeTable[main];
}

// Prototypes flattened for the refinement, with a coarse index of
// clusters the nearest search visits as the classifier does.
struct FlatPrototypes {
  std::vector<float> v;  // 64 a prototype
  std::vector<uint16_t> cls;
  std::vector<std::vector<int>> ofClass;
  std::vector<std::vector<int>> members;  // of each cluster
  std::vector<float> centres;             // 64 a cluster
};

void IndexPrototypes(FlatPrototypes& p) {
  const int n = static_cast<int>(p.cls.size());
  cv::Mat rows(n, 64, CV_32F, p.v.data());
  cv::theRNG().state = 0x5eed1234u;
  cv::Mat labels, centres;
  cv::kmeans(rows, kClusterCount, labels, cv::TermCriteria(cv::TermCriteria::COUNT, 8, 0), 1,
             cv::KMEANS_PP_CENTERS, centres);
  p.members.assign(kClusterCount, {});
  for (int i = 0; i < n; ++i) p.members[labels.at<int>(i)].push_back(i);
}

void UpdateCentres(FlatPrototypes& p) {
  p.centres.assign(static_cast<size_t>(kClusterCount) * 64, 0.f);
  for (int c = 0; c < kClusterCount; ++c) {
    float* m = p.centres.data() + c * 64;
    for (int i : p.members[c])
      for (int d = 0; d < 64; ++d) m[d] += p.v[static_cast<size_t>(i) * 64 + d];
    for (int d = 0; d < 64 && !p.members[c].empty(); ++d) m[d] /= static_cast<float>(p.members[c].size());
  }
}

// The prototypes of other classes than `identity` among those of the
// `clusters` clusters nearest to x: the `keep` nearest, nearest first.
std::vector<std::pair<float, int>> NearRivals(const FlatPrototypes& p, const float* x, uint16_t identity,
                                              int clusters, size_t keep) {
  std::vector<std::pair<float, int>> near(kClusterCount);
  for (int c = 0; c < kClusterCount; ++c) near[c] = {SquaredDistance(p.centres.data() + c * 64, x, 64), c};
  std::partial_sort(near.begin(), near.begin() + clusters, near.end());
  std::vector<std::pair<float, int>> rivals;
  for (int k = 0; k < clusters; ++k)
    for (int i : p.members[near[k].second]) {
      if (Identity(p.cls[i]) == identity) continue;
      const float d = SquaredDistance(p.v.data() + static_cast<size_t>(i) * 64, x, 64);
      if (rivals.size() == keep && d >= rivals.back().first) continue;
      rivals.insert(std::upper_bound(rivals.begin(), rivals.end(), std::make_pair(d, i)), {d, i});
      if (rivals.size() > keep) rivals.pop_back();
    }
  return rivals;
}

std::pair<int, float> NearestRival(const FlatPrototypes& p, const float* x, uint16_t identity, int clusters) {
  const auto rivals = NearRivals(p, x, identity, clusters, 1);
  return rivals.empty() ? std::make_pair(-1, 1e30f) : std::make_pair(rivals[0].second, rivals[0].first);
}

std::pair<int, float> NearestOwn(const FlatPrototypes& p, const float* x, int cls) {
  int best = -1;
  float bestD = 1e30f;
  for (int i : p.ofClass[cls]) {
    const float d = SquaredDistance(p.v.data() + static_cast<size_t>(i) * 64, x, 64);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return {best, bestD};
}

}  // namespace

bool TrainRecogniser(const std::vector<FontSpec>& fonts, const CardWords& words,
                     const TrainingOptions& options, RecogniserModel* out, std::string& error) {
  const auto start = Clock::now();
  {
    GlyphRenderer probe;
    for (const FontSpec& f : fonts)
      if (!probe.AddFont(f)) {
        error = "cannot open font " + f.path;
        return false;
      }
    if (probe.FontCount() == 0) {
      error = "no fonts";
      return false;
    }
  }

  // OpenCV's own threads stay out of the workers' way.
  struct CvThreads {
    int before = cv::getNumThreads();
    CvThreads() { cv::setNumThreads(1); }
    ~CvThreads() { cv::setNumThreads(before); }
  } cvThreads;

  // 1. Raw features of every class in every font that has it; the classes
  // are shared among the workers, each with renderers of its own, and the
  // samples joined in class order (the same model for any thread count).
  constexpr int R = kRawFeatureBytes;
  const int workers = std::max(1, options.threads);
  auto renderAll = [&](const std::vector<FontSpec>& faces, const TrainingOptions& o) {
    std::vector<std::vector<uint8_t>> rawOf(kClassCount), cleanOf(kClassCount);
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w)
      pool.emplace_back([&, w] {
        GlyphRenderer renderer;
        for (const FontSpec& f : faces) renderer.AddFont(f);
        for (int c = w; c < kClassCount; c += workers)
          for (int f = 0; f < renderer.FontCount(); ++f) RenderClass(renderer, f, c, o, rawOf[c], cleanOf[c]);
      });
    for (std::thread& t : pool) t.join();
    return std::make_pair(std::move(rawOf), std::move(cleanOf));
  };
  auto [rawOf, cleanOf] = renderAll(fonts, options);
  std::vector<uint8_t> raw, clean;
  std::vector<uint16_t> label;
  std::vector<std::vector<uint32_t>> samplesOf(kClassCount);
  for (int c = 0; c < kClassCount; ++c) {
    for (size_t k = 0; k < rawOf[c].size() / R; ++k) {
      samplesOf[c].push_back(static_cast<uint32_t>(label.size()));
      label.push_back(static_cast<uint16_t>(c));
    }
    raw.insert(raw.end(), rawOf[c].begin(), rawOf[c].end());
    clean.insert(clean.end(), cleanOf[c].begin(), cleanOf[c].end());
    std::vector<uint8_t>().swap(rawOf[c]);
  }
  const size_t N = label.size();
  int missing = 0;
  for (int c = 0; c < kClassCount; ++c) missing += samplesOf[c].empty();
  if (options.verbose)
    std::fprintf(stderr, "cardmodel: %zu samples, %d classes without any (%.1f s)\n", N, missing,
                 Seconds(start));
  if (N < 1000) {
    error = "too few samples";
    return false;
  }
  std::vector<uint8_t> validRaw;
  std::vector<uint16_t> validLabel;
  if (!options.validation.empty()) {
    // Read as the default training draws them, whatever this training's copies.
    std::vector<std::vector<uint8_t>> v = renderAll(options.validation, TrainingOptions{}).first;
    for (int c = 0; c < kClassCount; ++c) {
      validLabel.insert(validLabel.end(), v[c].size() / R, static_cast<uint16_t>(c));
      validRaw.insert(validRaw.end(), v[c].begin(), v[c].end());
    }
    if (options.verbose) std::fprintf(stderr, "cardmodel: %zu validation samples\n", validLabel.size());
  }

  // 2. Linear discriminant: whiten the within-class scatter, then the
  // principal directions of the class means.
  cv::Mat means(kClassCount, R, CV_64F, cv::Scalar(0));
  cv::Mat mu(1, R, CV_64F, cv::Scalar(0));
  for (size_t i = 0; i < N; ++i) {
    double* m = means.ptr<double>(label[i]);
    const uint8_t* x = raw.data() + i * R;
    for (int d = 0; d < R; ++d) m[d] += x[d];
  }
  int present = 0;
  for (int c = 0; c < kClassCount; ++c) {
    if (samplesOf[c].empty()) continue;
    ++present;
    means.row(c) /= static_cast<double>(samplesOf[c].size());
  }
  for (int c = 0; c < kClassCount; ++c)
    if (!samplesOf[c].empty()) mu += means.row(c);
  mu /= present;
  // Within-class scatter of about 240,000 samples, in fixed chunks summed
  // in order.
  cv::Mat sw(R, R, CV_32F, cv::Scalar(0));
  {
    constexpr size_t kChunk = 4096;
    const size_t step = std::max<size_t>(3, N / 240000);
    std::vector<size_t> picked;
    for (size_t i = 0; i < N; i += step) picked.push_back(i);
    const size_t chunks = (picked.size() + kChunk - 1) / kChunk;
    std::vector<cv::Mat> products(chunks);
    InParts(chunks, static_cast<int>(chunks), workers, [&](size_t first, size_t end) {
      for (size_t k = first; k < end; ++k) {
        const size_t a = k * kChunk, b = std::min(picked.size(), a + kChunk);
        cv::Mat part(static_cast<int>(b - a), R, CV_32F);
        for (size_t j = a; j < b; ++j) {
          const size_t i = picked[j];
          const double* m = means.ptr<double>(label[i]);
          const uint8_t* x = raw.data() + i * R;
          float* dst = part.ptr<float>(static_cast<int>(j - a));
          for (int d = 0; d < R; ++d) dst[d] = static_cast<float>(x[d] - m[d]);
        }
        cv::mulTransposed(part, products[k], true);
      }
    });
    for (const cv::Mat& p : products) sw += p;
    sw /= static_cast<double>(picked.size());
  }
  cv::Mat swEval, swEvec;
  cv::eigen(sw, swEval, swEvec);
  const double ridge = 0.05 * cv::sum(swEval)[0] / R;
  cv::Mat whiten(R, R, CV_32F);
  for (int k = 0; k < R; ++k) {
    const double s = 1.0 / std::sqrt(std::max(0.0, static_cast<double>(swEval.at<float>(k))) + ridge);
    whiten.row(k) = swEvec.row(k) * s;
  }
  cv::Mat centred(present, R, CV_32F);
  {
    int r = 0;
    for (int c = 0; c < kClassCount; ++c) {
      if (samplesOf[c].empty()) continue;
      cv::Mat row = means.row(c) - mu;
      row.convertTo(centred.row(r++), CV_32F);
    }
  }
  cv::Mat b = centred * whiten.t();
  cv::Mat sb;
  cv::mulTransposed(b, sb, true);
  sb /= present;
  cv::Mat sbEval, sbEvec;
  cv::eigen(sb, sbEval, sbEvec);
  cv::Mat proj = sbEvec.rowRange(0, kFeatureDims) * whiten;  // 64 x 768, raw space
  // No offset term: the projection of the mean feature is made zero so the
  // features sit around 128.
  cv::Mat muF;
  mu.convertTo(muF, CV_32F);
  const double muNorm = muF.dot(muF);
  for (int r = 0; r < kFeatureDims; ++r) {
    cv::Mat row = proj.row(r);
    row -= muF * (row.dot(muF) / muNorm);
  }
  if (options.verbose) std::fprintf(stderr, "cardmodel: projection (%.1f s)\n", Seconds(start));

  // 3. Scale so the features use the byte range, quantise as the engine
  // reads it, and project every sample with the engine's own code.
  std::vector<float> mags;
  for (size_t i = 0; i < N; i += std::max<size_t>(11, N / 50000)) {
    const uint8_t* x = raw.data() + i * R;
    for (int r = 0; r < kFeatureDims; ++r) {
      const float* w = proj.ptr<float>(r);
      float s = 0;
      for (int d = 0; d < R; ++d) s += w[d] * x[d];
      mags.push_back(std::fabs(s));
    }
  }
  std::nth_element(mags.begin(), mags.begin() + static_cast<long>(mags.size() * 998 / 1000),
                   mags.end());
  const double q = mags[mags.size() * 998 / 1000];
  std::vector<int16_t> matrix(kFeatureDims * R);
  std::vector<uint8_t> feat(N * kFeatureDims);
  int clipped = 0;
  auto quantise = [&](double alpha) {
    clipped = 0;
    for (int r = 0; r < kFeatureDims; ++r)
      for (int d = 0; d < R; ++d) {
        const double v = std::round(proj.at<float>(r, d) * alpha * 32768.0);
        if (std::fabs(v) > 32767) ++clipped;
        matrix[r * R + d] = static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
      }
    InParts(N, 256, workers, [&](size_t first, size_t end) {
      for (size_t i = first; i < end; ++i) {
        RawFeature rf;
        std::memcpy(rf.cells, raw.data() + i * R, R);
        GlyphFeature gf;
        Card_ProjectFeature(matrix.data(), rf, &gf);
        std::memcpy(feat.data() + i * kFeatureDims, gf.dims, kFeatureDims);
      }
    });
  };
  // Median distance (as the classifier reports it) of a clean copy to the
  // mean of its class's clean copies.
  auto medianOwnDistance = [&]() {
    std::vector<double> classMean(static_cast<size_t>(kClassCount) * 64, 0.0);
    std::vector<int> cleanCount(kClassCount, 0);
    for (size_t i = 0; i < N; ++i) cleanCount[label[i]] += clean[i] == kClean;
    for (size_t i = 0; i < N; ++i)
      for (int d = 0; d < 64 && clean[i] == kClean; ++d)
        classMean[label[i] * 64 + d] += feat[i * 64 + d] / static_cast<double>(cleanCount[label[i]]);
    std::vector<double> dist;
    for (size_t i = 0, k = 0; i < N; ++i) {
      if (clean[i] != kClean || k++ % 5 != 0) continue;
      double s = 0;
      for (int d = 0; d < 64; ++d) {
        const double v = feat[i * 64 + d] - classMean[label[i] * 64 + d];
        s += v * v;
      }
      dist.push_back(s / 24);
    }
    std::nth_element(dist.begin(), dist.begin() + static_cast<long>(dist.size() / 2), dist.end());
    return dist[dist.size() / 2];
  };
  // First fill the byte range, then scale so a clean copy lies about
  // kTargetOwnDistance from its class. The segmentation search judges a
  // span by distance / 4 (good under 41, bad over 80, doubtful at 85): at
  // this scale right characters score about 20, while two neighbours read
  // as one span or half a character score above 80.
  constexpr double kTargetOwnDistance = 84.0;
  double alpha = q > 0 ? 120.0 / q : 1.0;
  quantise(alpha);
  const double own = medianOwnDistance();
  if (own > 0) {
    alpha *= std::sqrt(kTargetOwnDistance / own);
    quantise(alpha);
  }
  std::vector<uint8_t>().swap(raw);
  if (options.verbose)
    std::fprintf(stderr, "cardmodel: scale %.4f, %d weights clipped (%.1f s)\n", alpha, clipped,
                 Seconds(start));

  // 4. Two prototypes a class (one where the two lie closest), then the
  // clusters.
  std::vector<float> featF(feat.begin(), feat.end());
  struct ClassProtos {
    std::vector<std::vector<float>> centres;
    float spread = 0;
  };
  std::vector<ClassProtos> protos(kClassCount);
  for (int c = 0; c < kClassCount; ++c) {
    std::vector<const float*> rows;
    for (uint32_t i : samplesOf[c])
      if (clean[i] != kCondensed) rows.push_back(featF.data() + static_cast<size_t>(i) * 64);
    if (rows.empty()) {
      // A class no font draws keeps a neutral prototype far from any glyph.
      protos[c].centres.push_back(std::vector<float>(64, 0.f));
      continue;
    }
    protos[c].centres = SmallKMeans(rows, 64, std::min<int>(2, static_cast<int>(rows.size())));
    if (protos[c].centres.size() == 2)
      protos[c].spread = SquaredDistance(protos[c].centres[0].data(), protos[c].centres[1].data(), 64);
  }
  int total = 0;
  for (const auto& p : protos) total += static_cast<int>(p.centres.size());
  std::vector<int> byCloseness;
  for (int c = 0; c < kClassCount; ++c)
    if (protos[c].centres.size() == 2) byCloseness.push_back(c);
  std::stable_sort(byCloseness.begin(), byCloseness.end(),
                   [&](int a, int b) { return protos[a].spread < protos[b].spread; });
  for (size_t k = 0; total > kPrototypeCount && k < byCloseness.size(); ++k) {
    auto& cs = protos[byCloseness[k]].centres;
    for (int d = 0; d < 64; ++d) cs[0][d] = (cs[0][d] + cs[1][d]) / 2;
    cs.pop_back();
    --total;
  }
  if (total != kPrototypeCount) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "%d prototypes, not %d", total, kPrototypeCount);
    error = msg;
    return false;
  }
  // 4b. Discriminative refinement: each sample draws the nearest prototype
  // of its class towards it and pushes the nearest prototype of another
  // class away, weighed by how near the sample lies to the boundary between
  // them (a sigmoid of (d_own - d_other) / (d_own + d_other)); the search
  // for the other class visits the nearest clusters, as the classifier
  // does. The searches of a pass run on the workers against the pass's
  // starting prototypes, the moves in sample order.
  if (options.refinePasses > 0 || !validLabel.empty()) {
    FlatPrototypes flat;
    flat.ofClass.assign(kClassCount, {});
    for (int c = 0; c < kClassCount; ++c)
      for (const auto& centre : protos[c].centres) {
        flat.ofClass[c].push_back(static_cast<int>(flat.cls.size()));
        flat.cls.push_back(static_cast<uint16_t>(c));
        flat.v.insert(flat.v.end(), centre.begin(), centre.end());
      }
    IndexPrototypes(flat);
    std::vector<float> validF;
    if (!validLabel.empty()) {
      validF.resize(validLabel.size() * 64);
      InParts(validLabel.size(), 64, workers, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
          RawFeature rf;
          std::memcpy(rf.cells, validRaw.data() + i * R, R);
          GlyphFeature gf;
          Card_ProjectFeature(matrix.data(), rf, &gf);
          for (int d = 0; d < 64; ++d) validF[i * 64 + d] = gf.dims[d];
        }
      });
    }
    auto validate = [&](int pass) {
      if (validLabel.empty() || !options.verbose) return;
      UpdateCentres(flat);
      std::vector<uint8_t> right(validLabel.size(), 0);
      InParts(validLabel.size(), 64, workers, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
          const float* x = validF.data() + i * 64;
          const float own = NearestOwn(flat, x, validLabel[i]).second;
          right[i] = own < NearestRival(flat, x, Identity(validLabel[i]), 24).second;
        }
      });
      const size_t n = std::accumulate(right.begin(), right.end(), size_t{0});
      std::fprintf(stderr, "cardmodel: validation after %d passes: %.2f %% right\n", pass,
                   100.0 * static_cast<double>(n) / static_cast<double>(validLabel.size()));
    };
    validate(0);
    constexpr double kSteepness = 10.0;
    constexpr int kRivalClusters = 16;
    // The nearest prototypes of other classes are searched once, before the
    // first pass; each pass takes the nearest of them as they then lie.
    constexpr size_t kRivals = 6;
    std::vector<int> own(N), rival(N), rivals(N * kRivals, -1);
    std::vector<float> dOwn(N), dRival(N);
    UpdateCentres(flat);
    if (options.refinePasses > 0) {
      InParts(N, 256, workers, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
          const auto near = NearRivals(flat, featF.data() + i * 64, Identity(label[i]), kRivalClusters, kRivals);
          for (size_t k = 0; k < near.size(); ++k) rivals[i * kRivals + k] = near[k].second;
        }
      });
    }
    for (int pass = 0; pass < options.refinePasses; ++pass) {
      InParts(N, 256, workers, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
          const float* x = featF.data() + i * 64;
          std::tie(own[i], dOwn[i]) = NearestOwn(flat, x, label[i]);
          rival[i] = -1;
          dRival[i] = 1e30f;
          for (size_t k = 0; k < kRivals; ++k) {
            const int r = rivals[i * kRivals + k];
            if (r < 0) break;
            const float d = SquaredDistance(flat.v.data() + static_cast<size_t>(r) * 64, x, 64);
            if (d < dRival[i]) {
              dRival[i] = d;
              rival[i] = r;
            }
          }
        }
      });
      // Each prototype moves by the mean of its pulls and pushes over the
      // samples it is the own prototype of (at least one).
      const double rate = options.refineRate * (1.0 - static_cast<double>(pass) / options.refinePasses);
      std::vector<double> step(flat.v.size(), 0.0);
      std::vector<int> owned(flat.cls.size(), 0);
      size_t wrong = 0, moved = 0;
      for (size_t i = 0; i < N; ++i) {
        if (own[i] < 0) continue;
        ++owned[own[i]];
        if (rival[i] < 0) continue;
        const double dp = dOwn[i], dm = dRival[i];
        wrong += dm <= dp;
        const double mu = (dp - dm) / (dp + dm + 1e-9);
        const double sg = 1.0 / (1.0 + std::exp(-kSteepness * mu));
        const double slope = 4.0 * sg * (1.0 - sg);
        if (slope < 0.05) continue;
        const double toOwn = slope * 2.0 * dm / (dp + dm), fromRival = slope * 2.0 * dp / (dp + dm);
        const float* x = featF.data() + i * 64;
        const size_t o = static_cast<size_t>(own[i]) * 64, r = static_cast<size_t>(rival[i]) * 64;
        for (int d = 0; d < 64; ++d) {
          step[o + d] += toOwn * (x[d] - flat.v[o + d]);
          step[r + d] -= fromRival * (x[d] - flat.v[r + d]);
        }
        ++moved;
      }
      for (size_t p = 0; p < flat.cls.size(); ++p)
        for (int d = 0; d < 64; ++d) {
          float& w = flat.v[p * 64 + d];
          w = std::clamp(static_cast<float>(w + rate * step[p * 64 + d] / std::max(owned[p], 1)), 0.f, 255.f);
        }
      if (options.verbose)
        std::fprintf(stderr, "cardmodel: refinement pass %d: %.2f %% of samples nearer another class, %zu moved (%.1f s)\n",
                     pass + 1, 100.0 * static_cast<double>(wrong) / static_cast<double>(N), moved, Seconds(start));
      validate(pass + 1);
    }
    for (int c = 0; c < kClassCount; ++c)
      for (size_t k = 0; k < protos[c].centres.size(); ++k) {
        const float* v = flat.v.data() + static_cast<size_t>(flat.ofClass[c][k]) * 64;
        protos[c].centres[k].assign(v, v + 64);
      }
  }

  cv::Mat protoMat(kPrototypeCount, 64, CV_32F);
  std::vector<uint16_t> protoCode(kPrototypeCount);
  {
    int p = 0;
    for (int c = 0; c < kClassCount; ++c)
      for (const auto& centre : protos[c].centres) {
        for (int d = 0; d < 64; ++d) protoMat.at<float>(p, d) = ToByte(centre[d]);
        protoCode[p++] = static_cast<uint16_t>(c);
      }
  }
  cv::theRNG().state = 0x5eed1234u;
  cv::Mat labels, centresMat;
  cv::kmeans(protoMat, kClusterCount, labels,
             cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 25, 0.1), 1,
             cv::KMEANS_PP_CENTERS, centresMat);
  if (options.verbose) std::fprintf(stderr, "cardmodel: clusters (%.1f s)\n", Seconds(start));

  out->sections.assign(kFieldModelOffset, 0);
  std::vector<uint8_t>& s = out->sections;
  {
    size_t p = 0;
    for (int c = 0; c < kClusterCount; ++c) {
      std::vector<double> sum(64, 0.0);
      int n = 0;
      for (int i = 0; i < kPrototypeCount; ++i) {
        if (labels.at<int>(i) != c) continue;
        PutU16(s, kCardSectionOffsets[kSectionPrototypeCodes] + 2 * p, protoCode[i]);
        for (int d = 0; d < 64; ++d) {
          const uint8_t v = static_cast<uint8_t>(protoMat.at<float>(i, d));
          s[kCardSectionOffsets[kSectionPrototypes] + p * 64 + d] = v;
          sum[d] += v;
        }
        ++p;
        ++n;
      }
      out->clusterEnds[c] = static_cast<uint16_t>(p);
      for (int d = 0; d < 64; ++d)
        s[kCardSectionOffsets[kSectionClusterCentres] + c * 64 + d] =
            n > 0 ? ToByte(static_cast<float>(sum[d] / n)) : 255;
    }
  }
  for (int i = 0; i < kFeatureDims * R; ++i)
    PutU16(s, kCardSectionOffsets[kSectionProjection] + 2 * i, static_cast<uint16_t>(matrix[i]));

  // 5. Symbol prototypes in the order of their code table.
  for (int k = 0; k < kSymbolPrototypeCount;) {
    const uint16_t c = SymbolCodes[k];
    int n = 0;
    while (k + n < kSymbolPrototypeCount && SymbolCodes[k + n] == c) ++n;
    std::vector<const float*> rows;
    for (uint32_t i : samplesOf[c]) rows.push_back(featF.data() + static_cast<size_t>(i) * 64);
    std::vector<std::vector<float>> centres = SmallKMeans(rows, 64, std::min<int>(n, static_cast<int>(rows.size())));
    for (int j = 0; j < n; ++j) {
      const std::vector<float> centre =
          centres.empty() ? std::vector<float>(64, 0.f) : centres[j % centres.size()];
      for (int d = 0; d < 64; ++d)
        s[kCardSectionOffsets[kSectionSymbolPrototypes] + (k + j) * 64 + d] = ToByte(centre[d]);
    }
    k += n;
  }

  // 6. Word sections and class bias.
  std::vector<uint16_t> index, partners;
  BuildWordSections(words.pairs, index, partners);
  for (int i = 0; i < kWordIndexEntries; ++i) {
    PutU16(s, kCardSectionOffsets[kSectionWordIndex] + 2 * i, index[i]);
    PutU16(s, kCardSectionOffsets[kSectionWordPartners] + 2 * i, partners[i]);
  }
  for (size_t c = 0; c < words.classBias.size() && c < static_cast<size_t>(kClassBiasEntries); ++c)
    s[kCardSectionOffsets[kSectionClassBias] + c] = static_cast<uint8_t>(words.classBias[c]);
  if (options.verbose) std::fprintf(stderr, "cardmodel: recogniser done (%.1f s)\n", Seconds(start));
  return true;
}

std::vector<uint8_t> SerialiseRecogniser(const RecogniserModel& model) {
  std::vector<uint8_t> b = model.sections;
  b.resize(kFieldModelOffset + 2 * kClusterCount, 0);
  for (int c = 0; c < kClusterCount; ++c) PutU16(b, kFieldModelOffset + 2 * c, model.clusterEnds[c]);
  return b;
}

bool ParseRecogniser(const std::vector<uint8_t>& bytes, RecogniserModel* out) {
  if (bytes.size() != kFieldModelOffset + 2 * kClusterCount) return false;
  out->sections.assign(bytes.begin(), bytes.begin() + static_cast<long>(kFieldModelOffset));
  return Card_ParseClusterEnds(bytes.data() + kFieldModelOffset, 2 * kClusterCount,
                               out->clusterEnds);
}
