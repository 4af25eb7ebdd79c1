// Training steps the classifier model builders share: a discriminant
// projection of the raw features and a seeded k-means.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace glyph_training {

// Linear discriminant basis: rows of the returned outDim x D matrix map a
// centred sample into a space where the within-class scatter is about the
// identity. samples: N x D CV_32F; labels: class of each row (classes with
// no row are ignored). samples may be CV_8U. mean receives the 1 x D mean
// of all rows; scatter, when given, the D x D second moment of the rows
// about the origin (approximated from the within- and between-class parts).
cv::Mat DiscriminantBasis(const cv::Mat& samples, const std::vector<int>& labels, int classes,
                          int outDim, cv::Mat* mean, cv::Mat* scatter = nullptr);

// Lloyd's k-means on n points of dim floats, started from evenly spaced
// points (deterministic). Returns k x dim centres; assignment gets each
// point's centre.
cv::Mat KMeans(const cv::Mat& points, int k, int iterations, std::vector<int>* assignment);

}  // namespace glyph_training
