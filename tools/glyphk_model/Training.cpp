/*
 * Holds two independent numeric steps on OpenCV matrices. DiscriminantBasis gathers between-class
 * and within-class scatter, whitens the latter and keeps the directions in which class means
 * differ most. KMeans alternates assigning points and moving centres. Neither uses random numbers.
 */
#include "Training.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace glyph_training {

namespace {

// Reads one element as float; any type other than CV_8U is taken to be CV_32F.
float Value(const cv::Mat& m, int r, int c) {
  return m.type() == CV_8U ? static_cast<float>(m.ptr<uint8_t>(r)[c]) : m.ptr<float>(r)[c];
}

}  // namespace

cv::Mat DiscriminantBasis(const cv::Mat& samples, const std::vector<int>& labels, int classes,
                          int outDim, cv::Mat* mean, cv::Mat* scatter) {
  const int N = samples.rows;
  const int D = samples.cols;
  cv::Mat sums = cv::Mat::zeros(classes, D, CV_64F);
  std::vector<int> counts(classes, 0);
  for (int i = 0; i < N; ++i) {
    double* s = sums.ptr<double>(labels[i]);
    for (int d = 0; d < D; ++d) s[d] += Value(samples, i, d);
    ++counts[labels[i]];
  }
  cv::Mat global = cv::Mat::zeros(1, D, CV_64F);
  // Adding up the class sums gives the total of all rows, so the global mean weighs each sample
  // equally.
  cv::reduce(sums, global, 0, cv::REDUCE_SUM);
  global /= std::max(1, N);
  global.convertTo(*mean, CV_32F);

  // Between-class scatter over the class means (each class counts once).
  std::vector<int> present;
  for (int c = 0; c < classes; ++c)
    if (counts[c] > 0) present.push_back(c);
  cv::Mat centred(static_cast<int>(present.size()), D, CV_64F);
  cv::Mat classMeans(classes, D, CV_64F, cv::Scalar(0));
  for (size_t r = 0; r < present.size(); ++r) {
    const int c = present[r];
    classMeans.row(c) = sums.row(c) / counts[c];
    centred.row(static_cast<int>(r)) = classMeans.row(c) - global;
  }
  cv::Mat Sb;
  // With true the product is centred^T * centred, a D x D matrix.
  cv::mulTransposed(centred, Sb, true);
  Sb /= std::max<size_t>(1, present.size());

  // Within-class scatter, in chunks (float products, double sums).
  cv::Mat Sw = cv::Mat::zeros(D, D, CV_64F);
  const int chunk = 4096;
  // Chunks limit the float copy of the differences to 4096 rows at a time, and summing in double
  // limits the rounding error.
  for (int start = 0; start < N; start += chunk) {
    const int n = std::min(chunk, N - start);
    cv::Mat diff(n, D, CV_32F);
    for (int i = 0; i < n; ++i) {
      const double* m = classMeans.ptr<double>(labels[start + i]);
      float* out = diff.ptr<float>(i);
      for (int d = 0; d < D; ++d) out[d] = static_cast<float>(Value(samples, start + i, d) - m[d]);
    }
    cv::Mat part;
    cv::gemm(diff, diff, 1.0, cv::noArray(), 0.0, part, cv::GEMM_1_T);
    cv::Mat part64;
    part.convertTo(part64, CV_64F);
    Sw += part64;
  }
  Sw /= std::max(1, N);
  // Taken before the ridge is added, so the caller gets the scatter without the regularisation.
  if (scatter) *scatter = Sw + Sb + global.t() * global;
  // Regularised, so that features that never vary within a class do not
  // blow up the whitening.
  const double ridge = 0.05 * cv::trace(Sw)[0] / D + 1e-6;
  Sw += cv::Mat::eye(D, D, CV_64F) * ridge;

  cv::Mat values, vectors;
  cv::eigen(Sw, values, vectors);
  cv::Mat inv = cv::Mat::zeros(D, D, CV_64F);
  for (int i = 0; i < D; ++i) inv.at<double>(i, i) = 1.0 / std::sqrt(std::max(values.at<double>(i), 1e-12));
  // cv::eigen returns eigenvectors as rows, so this product is the symmetric inverse square root
  // of Sw: W * Sw * W is about the identity.
  const cv::Mat W = vectors.t() * inv * vectors;
  const cv::Mat M = W * Sb * W;
  cv::Mat mv, mvec;
  cv::eigen(M, mv, mvec);
  // Eigenvalues come in descending order, so the first rows separate the classes best. Multiplying
  // by W lets the basis act on unwhitened samples. outDim must not exceed D, and the result is
  // CV_64F.
  return mvec.rowRange(0, outDim) * W;
}

// points must be CV_32F with at least one row. k is cut to the number of points, so callers must
// use the row count of the result.
cv::Mat KMeans(const cv::Mat& points, int k, int iterations, std::vector<int>* assignment) {
  const int n = points.rows;
  const int dim = points.cols;
  k = std::max(1, std::min(k, n));
  cv::Mat centres(k, dim, CV_32F);
  // Ten points and k = 4 start from rows 0, 2, 5 and 7; the 64-bit product avoids overflow.
  for (int c = 0; c < k; ++c) points.row(static_cast<int>(static_cast<int64_t>(c) * n / k)).copyTo(centres.row(c));
  assignment->assign(n, 0);
  // The extra pass only assigns, so the assignment matches the centres returned: 8 iterations make
  // 9 assignments and 8 moves.
  for (int it = 0; it <= iterations; ++it) {
    for (int i = 0; i < n; ++i) {
      const float* p = points.ptr<float>(i);
      float best = FLT_MAX;
      int bestC = 0;
      for (int c = 0; c < k; ++c) {
        const float* q = centres.ptr<float>(c);
        float d = 0;
        for (int j = 0; j < dim; ++j) d += (p[j] - q[j]) * (p[j] - q[j]);
        // On a tie the lower centre wins, so among identical centres the later ones end up empty.
        if (d < best) {
          best = d;
          bestC = c;
        }
      }
      (*assignment)[i] = bestC;
    }
    if (it == iterations) break;
    cv::Mat sums = cv::Mat::zeros(k, dim, CV_64F);
    std::vector<int> counts(k, 0);
    for (int i = 0; i < n; ++i) {
      const float* p = points.ptr<float>(i);
      double* s = sums.ptr<double>((*assignment)[i]);
      for (int j = 0; j < dim; ++j) s[j] += p[j];
      ++counts[(*assignment)[i]];
    }
    for (int c = 0; c < k; ++c) {
      if (!counts[c]) continue;  // an empty centre keeps its place
      float* q = centres.ptr<float>(c);
      const double* s = sums.ptr<double>(c);
      for (int j = 0; j < dim; ++j) q[j] = static_cast<float>(s[j] / counts[c]);
    }
  }
  return centres;
}

}  // namespace glyph_training
