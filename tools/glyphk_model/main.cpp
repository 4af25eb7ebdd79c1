// glyphk_model: builds glyphk.db from the Korean fonts on the command line.
//
//   glyphk_model <output> <font files...>
//
// Every class is rendered in each font that has it at two sizes with light
// noise; the raw features come from glyphk's own extraction. A discriminant
// projection to 64 values is scaled so that correct readings fall well below
// the line recogniser's acceptance distances; each class keeps four
// prototypes (k-means), and the prototypes are grouped into coarse clusters,
// the Hangul and hanja first, then digits, letters, symbols and jamo.
#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "GlyphMatcher.h"
#include "GlyphkModel.h"
#include "GlyphkSamples.h"
#include "KoreanClasses.h"
#include "Training.h"

namespace {

using namespace glyphk_model;

constexpr int kProjDim = 64;
constexpr int kPrototypesPerClass = 4;
constexpr int kFirstGroupClusters = 256;
constexpr int kSecondGroupClusters = 40;
constexpr int kClustersKept = 32;
constexpr int kSizes[] = {22, 34};
// The median squared distance of a sample to its class mean, in model units.
constexpr double kTargetMedian = 45.0 * 32.0;

// Writes the low byte first in two's complement: -2 becomes 0xFE 0xFF. Higher bits are dropped, so
// values must fit 16 bits; prototype counts do, as 7479 classes times 4 is 29916.
void PutI16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// The stages depend on their order: samples give the basis, the basis and the measured spread give
// the scale, and the finished integer projection gives the points that prototypes and clusters are
// built from. Returns 2 for missing arguments and 1 when no font opens or the output cannot be
// written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: glyphk_model <output> <font files...>\n");
    return 2;
  }
  cv::setNumThreads(0);  // sums in a fixed order: the same model every run
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> files(argv + 2, argv + argc);
  auto fonts = OpenKoreanFonts(files);
  if (fonts.empty()) {
    std::fprintf(stderr, "glyphk_model: no font opened\n");
    return 1;
  }

  // Samples.
  std::vector<Sample> samples;
  samples.reserve(static_cast<size_t>(kKoreanClassCount) * fonts.size() * 2);
  // One noise sequence runs through all classes, so an added font, size or repeat also changes the
  // samples of the classes after it.
  glyph_fonts::Noise noise(20240601u);
  int missing = 0;
  for (int code = 0; code < kKoreanClassCount; ++code) {
    const ClassShape shape = KoreanClassShape(code);
    std::vector<const glyph_fonts::Font*> having;
    for (const auto& f : fonts)
      if (f->Has(shape.ch)) having.push_back(f.get());
    std::vector<const glyph_fonts::Font*> used;
    // Fonts are dealt out in turn: with 5 fonts and 3 shares, share 0 gets fonts 0 and 3, share 1
    // gets 1 and 4, and share 2 gets 2.
    for (size_t i = 0; i < having.size(); ++i)
      if (static_cast<int>(i) % shape.shares == shape.share) used.push_back(having[i]);
    // With fewer fonts than shares some classes would get none; those use every font that has the
    // character.
    if (used.empty()) used = having;
    // Small classes get more renders each, so every class has some spread.
    const int repeats = code >= kDigitFirst ? 3 : 1;
    const size_t before = samples.size();
    for (const glyph_fonts::Font* f : used)
      for (int size : kSizes)
        for (int r = 0; r < repeats; ++r) {
          glyph_fonts::InkGlyph g;
          Sample s;
          s.code = code;
          // A render without ink, or one the extractor does not accept, is left out, though its
          // noise has already been drawn.
          if (RenderClass(*f, code, size, &noise, &g) && RawFeatures(g, s.raw)) samples.push_back(s);
        }
    // Such a class gets no prototype, so its code never appears in the model.
    if (samples.size() == before) ++missing;
  }
  std::printf("glyphk_model: %zu fonts, %zu samples, %d classes without a glyph (%.1f s)\n", fonts.size(),
              samples.size(), missing, Seconds(start));

  // Projection.
  const int N = static_cast<int>(samples.size());
  cv::Mat data(N, glyphk::kFeatureDim, CV_32F);
  std::vector<int> labels(N);
  for (int i = 0; i < N; ++i) {
    float* row = data.ptr<float>(i);
    // The root is cut to a whole number before scaling: a raw value of 200 gives 14 and then 896,
    // and the largest, 255, gives 960.
    for (int d = 0; d < glyphk::kFeatureDim; ++d)
      row[d] = static_cast<float>(64 * static_cast<int>(std::sqrt(static_cast<double>(samples[i].raw[d]))));
    labels[i] = samples[i].code;
  }
  cv::Mat meanF;
  const cv::Mat basis = glyph_training::DiscriminantBasis(data, labels, kKoreanClassCount, kProjDim, &meanF);

  // Scale: the median distance of a sample to its class mean.
  cv::Mat roundedMean;
  meanF.convertTo(roundedMean, CV_64F);
  // The model stores the mean as whole numbers, so the spread is measured about the same rounded
  // mean.
  for (int d = 0; d < glyphk::kFeatureDim; ++d) roundedMean.at<double>(0, d) = std::round(roundedMean.at<double>(0, d));
  cv::Mat y(N, kProjDim, CV_64F);  // in chunks: the centred samples need not all exist at once
  for (int startRow = 0; startRow < N; startRow += 8192) {
    const int n = std::min(8192, N - startRow);
    cv::Mat part;
    data.rowRange(startRow, startRow + n).convertTo(part, CV_64F);
    for (int i = 0; i < n; ++i) part.row(i) -= roundedMean;
    // Samples are rows here, so the basis is transposed: n x D times D x 64 gives n x 64.
    cv::Mat py = part * basis.t();
    py.copyTo(y.rowRange(startRow, startRow + n));
  }
  cv::Mat classSum = cv::Mat::zeros(kKoreanClassCount, kProjDim, CV_64F);
  std::vector<int> classCount(kKoreanClassCount, 0);
  for (int i = 0; i < N; ++i) {
    classSum.row(labels[i]) += y.row(i);
    ++classCount[labels[i]];
  }
  std::vector<double> spread(N);
  // A class with a single sample adds a distance of 0, since that sample is its own mean.
  for (int i = 0; i < N; ++i) spread[i] = cv::norm(y.row(i), classSum.row(labels[i]) / classCount[labels[i]], cv::NORM_L2SQR);
  // Only the middle element has to be in place, so a full sort is not needed.
  std::nth_element(spread.begin(), spread.begin() + N / 2, spread.end());
  // Squared distances grow with the square of the scale, hence the root: a median of 360 against
  // the target of 1440 gives a scale of 2. The floor avoids dividing by zero.
  double scale = std::sqrt(kTargetMedian / std::max(spread[N / 2], 1e-9));
  double peak = 0;
  cv::minMaxLoc(cv::abs(basis), nullptr, &peak);
  // Projection entries are stored as 16-bit integers in 1/65536 units, so none may exceed about
  // 0.5 after scaling. With a peak of 0.25 the scale is held to about 2, and the median then stays
  // below its target.
  if (peak * scale * 65536.0 > 32767.0) scale = 32767.0 / (peak * 65536.0);

  // Project() below is given this handle, so the dimensions, mean and projection have to be filled
  // in before the samples are projected.
  GlyphkHandle model;
  model.view.header.featureDim = glyphk::kFeatureDim;
  model.view.header.projDim = kProjDim;
  model.mean.resize(glyphk::kFeatureDim);
  for (int d = 0; d < glyphk::kFeatureDim; ++d) model.mean[d] = static_cast<int16_t>(std::lround(meanF.at<float>(0, d)));
  model.projection.resize(static_cast<size_t>(kProjDim) * glyphk::kFeatureDim);
  for (int j = 0; j < kProjDim; ++j)
    for (int d = 0; d < glyphk::kFeatureDim; ++d)
      model.projection[static_cast<size_t>(j) * glyphk::kFeatureDim + d] =
          static_cast<int16_t>(std::lround(basis.at<double>(j, d) * scale * 65536.0));

  // Every sample projected exactly as the library does.
  cv::Mat projected(N, kProjDim, CV_32F);
  for (int i = 0; i < N; ++i) {
    // The projected values are 8-bit integers, so k-means works on the rounded values rather than
    // on the exact ones in y.
    int8_t p[kProjDim];
    glyphk::Project(model, samples[i].raw, p, false);
    for (int j = 0; j < kProjDim; ++j) projected.at<float>(i, j) = p[j];
  }
  std::printf("glyphk_model: projection scaled by %.3f (%.1f s)\n", scale, Seconds(start));

  // Prototypes: up to four a class.
  std::vector<int> order(N);
  std::iota(order.begin(), order.end(), 0);
  // Brings each class's samples together. The stable sort keeps their order within a class, which
  // decides the points k-means starts from.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return labels[a] < labels[b]; });
  std::vector<std::array<int8_t, kProjDim>> protos;
  std::vector<int> protoCode;
  // Each turn handles one run of equal labels, from at up to but not including end.
  for (size_t at = 0; at < order.size();) {
    size_t end = at;
    while (end < order.size() && labels[order[end]] == labels[order[at]]) ++end;
    cv::Mat pts(static_cast<int>(end - at), kProjDim, CV_32F);
    for (size_t k = at; k < end; ++k) projected.row(order[k]).copyTo(pts.row(static_cast<int>(k - at)));
    std::vector<int> assign;
    // A class with fewer than four samples gets only as many centres as it has samples.
    const cv::Mat centres = glyph_training::KMeans(pts, kPrototypesPerClass, 8, &assign);
    for (int c = 0; c < centres.rows; ++c) {
      // A centre no sample chose is skipped, as it would only be a prototype that stands for
      // nothing.
      if (std::find(assign.begin(), assign.end(), c) == assign.end()) continue;
      std::array<int8_t, kProjDim> v;
      // Rounded and held to -127..127, so the cast to int8_t cannot wrap.
      for (int j = 0; j < kProjDim; ++j)
        v[j] = static_cast<int8_t>(std::clamp<long>(std::lround(centres.at<float>(c, j)), -127, 127));
      protos.push_back(v);
      protoCode.push_back(labels[order[at]]);
    }
    at = end;
  }

  // Coarse clusters per group.
  std::vector<int> protoOrder;
  std::vector<std::array<int8_t, kProjDim>> clusterCentres;
  std::vector<int> clusterEnds;
  int split = 0;
  for (int group = 0; group < 2; ++group) {
    std::vector<int> members;
    // Group 0 takes the prototypes of codes below kDigitFirst, group 1 all the rest.
    for (int p = 0; p < static_cast<int>(protos.size()); ++p)
      if ((protoCode[p] < kDigitFirst) == (group == 0)) members.push_back(p);
    cv::Mat pts(static_cast<int>(members.size()), kProjDim, CV_32F);
    for (size_t k = 0; k < members.size(); ++k)
      for (int j = 0; j < kProjDim; ++j) pts.at<float>(static_cast<int>(k), j) = protos[members[k]][j];
    std::vector<int> assign;
    const int clusters = group == 0 ? kFirstGroupClusters : kSecondGroupClusters;
    const cv::Mat centres = glyph_training::KMeans(pts, clusters, 12, &assign);
    // protoOrder lists the prototypes cluster by cluster, and clusterEnds holds the running total
    // after each one. Clusters of 3, 0 and 5 members give ends 3, 3 and 8, so each starts where
    // the one before it ends, across both groups.
    for (int c = 0; c < centres.rows; ++c) {
      std::array<double, kProjDim> sum{};
      int n = 0;
      for (size_t k = 0; k < members.size(); ++k)
        if (assign[k] == c) {
          protoOrder.push_back(members[k]);
          for (int j = 0; j < kProjDim; ++j) sum[j] += protos[members[k]][j];
          ++n;
        }
      std::array<int8_t, kProjDim> centre;
      for (int j = 0; j < kProjDim; ++j) {
        // The centre is averaged again from the members finally assigned; an empty cluster keeps
        // its k-means centre.
        const double v = n ? sum[j] / n : centres.at<float>(c, j);
        centre[j] = static_cast<int8_t>(std::clamp<long>(std::lround(v), -127, 127));
      }
      clusterCentres.push_back(centre);
      clusterEnds.push_back(static_cast<int>(protoOrder.size()));
    }
    // The index of the first cluster of the second group. It is below 256 when the first group has
    // fewer prototypes than that.
    if (group == 0) split = static_cast<int>(clusterCentres.size());
  }

  // The model file.
  const int P = static_cast<int>(protoOrder.size());
  const int C = static_cast<int>(clusterCentres.size());
  std::vector<uint8_t> out;
  // Ten 16-bit values and the four zero bytes after them make a 24-byte header.
  for (int v : {0, 1, glyphk::kFeatureDim, kProjDim, 0, P, C, kClustersKept, split, 0}) PutI16(out, v);
  for (int i = 0; i < 4; ++i) out.push_back(0);
  for (int16_t v : model.mean) PutI16(out, v);
  for (int16_t v : model.projection) PutI16(out, v);
  for (int p : protoOrder)
    for (int8_t v : protos[p]) out.push_back(static_cast<uint8_t>(v));
  // Codes follow the same protoOrder as the vectors above, so the nth code belongs to the nth
  // vector.
  for (int p : protoOrder) PutI16(out, protoCode[p]);
  for (const auto& c : clusterCentres)
    for (int8_t v : c) out.push_back(static_cast<uint8_t>(v));
  for (int e : clusterEnds) PutI16(out, e);

  std::ofstream file(argv[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // This also catches a file that did not open, since writing to such a stream sets its error
  // state.
  if (!file) {
    std::fprintf(stderr, "glyphk_model: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("glyphk_model: %d prototypes, %d clusters (%d in the first group), %zu bytes, %.1f s\n", P, C,
              split, out.size(), Seconds(start));
  return 0;
}
