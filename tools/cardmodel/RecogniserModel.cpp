#include "RecogniserModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <opencv2/core.hpp>

#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/GlyphFeature.h"
#include "linerec/chinese/ModelSections.h"
#include "seam/ModelFile.h"
#include "win/codepage.h"
#include "win/strings.h"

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

}  // namespace

void BuildWordSections(const std::vector<std::string>& words, std::vector<uint16_t>& index,
                       std::vector<uint16_t>& partners) {
  index.assign(kWordIndexEntries, kNoWord);
  partners.assign(kWordIndexEntries, kNoWord);
  std::map<uint16_t, std::set<uint16_t>> lists;
  auto code = [](char16_t ch, uint16_t* out) {
    bool lost = false;
    const std::string g = win::FromUtf16(std::u16string(1, ch), 936, &lost);
    if (lost || g.size() != 2) return false;
    const int lead = static_cast<uint8_t>(g[0]), trail = static_cast<uint8_t>(g[1]);
    if (lead < 0x81 || lead > 0xFD) return false;
    *out = static_cast<uint16_t>((lead - 0x80) * 256 + trail);
    return true;
  };
  for (const std::string& w : words) {
    const std::u16string u = win::Utf8ToUtf16(w);
    uint16_t a, b;
    if (u.size() == 2 && code(u[0], &a) && code(u[1], &b)) lists[a].insert(b);
  }
  size_t at = 0;
  for (const auto& [first, seconds] : lists) {
    if (at + seconds.size() + 1 > partners.size()) break;
    index[first] = static_cast<uint16_t>(at);
    for (uint16_t s : seconds) partners[at++] = s;
    partners[at++] = kNoWord;
  }
}

bool TrainRecogniser(const std::vector<FontSpec>& fonts, const std::vector<std::string>& words,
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

  // 1. Raw features of every class in every font that has it; the classes
  // are shared among the workers, each with renderers of its own, and the
  // samples joined in class order (the same model for any thread count).
  // The engine's glyph normalisation keeps the bitmap stride in process
  // state: one worker at a time runs it.
  constexpr int R = kRawFeatureBytes;
  std::vector<std::vector<uint8_t>> rawOf(kClassCount);
  const int workers = std::max(1, options.threads);
  std::mutex normalising;
  auto renderClasses = [&](int first) {
    GlyphRenderer renderer;
    for (const FontSpec& f : fonts) renderer.AddFont(f);
    uint8_t glyph[64 * 64];
    BitGlyph bits;
    for (int c = first; c < kClassCount; c += workers) {
      const char32_t ch = ClassCharacter(c);
      if (ch == 0) continue;
      for (int f = 0; f < renderer.FontCount(); ++f) {
        if (!renderer.HasChar(f, ch)) continue;
        for (int size : options.sizes)
          for (int t : options.thresholds) {
            if (!renderer.Render(f, ch, size, t, &bits)) continue;
            {
              const std::lock_guard<std::mutex> lock(normalising);
              if (!GlyphOf(bits, glyph)) continue;
            }
            std::vector<uint8_t>& out = rawOf[c];
            out.resize(out.size() + R);
            RawFeatureOf(glyph, out.data() + out.size() - R);
          }
      }
    }
  };
  {
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(renderClasses, w);
    renderClasses(0);
    for (std::thread& t : pool) t.join();
  }
  std::vector<uint8_t> raw;
  std::vector<uint16_t> label;
  std::vector<std::vector<uint32_t>> samplesOf(kClassCount);
  for (int c = 0; c < kClassCount; ++c) {
    for (size_t k = 0; k < rawOf[c].size() / R; ++k) {
      samplesOf[c].push_back(static_cast<uint32_t>(label.size()));
      label.push_back(static_cast<uint16_t>(c));
    }
    raw.insert(raw.end(), rawOf[c].begin(), rawOf[c].end());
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
  cv::Mat sw(R, R, CV_32F, cv::Scalar(0));
  {
    constexpr int kChunk = 4096;
    cv::Mat chunk(kChunk, R, CV_32F);
    int rows = 0;
    size_t used = 0;
    auto flush = [&]() {
      if (rows == 0) return;
      cv::Mat part = chunk.rowRange(0, rows);
      cv::Mat prod;
      cv::mulTransposed(part, prod, true);
      sw += prod;
      rows = 0;
    };
    for (size_t i = 0; i < N; i += 3) {
      const double* m = means.ptr<double>(label[i]);
      const uint8_t* x = raw.data() + i * R;
      float* dst = chunk.ptr<float>(rows);
      for (int d = 0; d < R; ++d) dst[d] = static_cast<float>(x[d] - m[d]);
      ++used;
      if (++rows == kChunk) flush();
    }
    flush();
    sw /= static_cast<double>(used);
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
  for (size_t i = 0; i < N; i += 11) {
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
    for (size_t i = 0; i < N; ++i) {
      RawFeature rf;
      std::memcpy(rf.cells, raw.data() + i * R, R);
      GlyphFeature gf;
      Card_ProjectFeature(matrix.data(), rf, &gf);
      std::memcpy(feat.data() + i * kFeatureDims, gf.dims, kFeatureDims);
    }
  };
  // Median distance (as the classifier reports it) of a sample to its
  // class mean.
  auto medianOwnDistance = [&]() {
    std::vector<double> classMean(static_cast<size_t>(kClassCount) * 64, 0.0);
    for (size_t i = 0; i < N; ++i)
      for (int d = 0; d < 64; ++d)
        classMean[label[i] * 64 + d] +=
            feat[i * 64 + d] / static_cast<double>(samplesOf[label[i]].size());
    std::vector<double> dist;
    for (size_t i = 0; i < N; i += 5) {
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
  // First fill the byte range, then scale so a sample lies about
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
    for (uint32_t i : samplesOf[c]) rows.push_back(featF.data() + static_cast<size_t>(i) * 64);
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

  // 6. Word sections; the class bias stays 0.
  std::vector<uint16_t> index, partners;
  BuildWordSections(words, index, partners);
  for (int i = 0; i < kWordIndexEntries; ++i) {
    PutU16(s, kCardSectionOffsets[kSectionWordIndex] + 2 * i, index[i]);
    PutU16(s, kCardSectionOffsets[kSectionWordPartners] + 2 * i, partners[i]);
  }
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
