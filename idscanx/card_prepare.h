// Card preparation: the colour test, grey conversion, skew search, the
// 16.16 resize, the deskew and the side, orientation and variant decision.
#pragma once

#include <vector>

#include "card_image.h"

namespace idscanx {

// Kept colour marks of the rectangle (3 x 3 blocks of |b0 - b2| > 35).
long CountColourMarks(const uint8_t* bgr, int w, int left, int top, int right, int bottom);

// The bilinear 16.16 resize by `scale`: 0, or -1005 for a scale within
// 0.000001 of 0 or a side that is 0 or over 65,535.
int ResizeGrey(const GreyImage& src, double scale, GreyImage& out);
// max(|d|, |f|) / 2 of the eight neighbours; borders 0.
GreyImage GradientImage(const GreyImage& g);

struct AnglePeak {
  int angle = 0;
  long height = 0;
  double mean = 0;
  int width = 0;
  double score = 0;
};
// The strongest edge peak of one projection profile.
AnglePeak AnalyseProfile(int angle, const std::vector<long>& profile);
// The projection of the gradient image at `angle` degrees.
std::vector<long> ProjectionProfile(const GreyImage& gradient, int angle);
// Heights ascending by the skew search's partition-exchange sort.
void SortByHeight(std::vector<AnglePeak>& peaks);
// The kept best (the last `keep` of the sorted order) and the choice.
AnglePeak ChooseAngle(std::vector<AnglePeak> peaks, int keep);
// The skew of the downscaled grey image: 0 or -1005 (under 8 pixels).
int EstimateSkew(const GreyImage& small, int& angle);
// The rotation by `angle` degrees (smoothed, edges repeated).
GreyImage Deskew(const GreyImage& g, int angle);

// The card's pixels after the resize (its area at the scale the line
// engine reads best), and the least share of flat pixels in a picture of a
// card (its printed ground, seen at the skew search's size).
inline constexpr double kCardPixels = 1600000.0;
inline constexpr double kLeastFlatShare = 0.1;
// The share of interior pixels with an edge strength below 21.
double FlatShare(const GreyImage& g);
// The card's area in the picture: its outline's, or the whole picture's
// when it shows no surround (a tight crop).
double CardArea(const GreyImage& g);

// Smoothness of a region: the share of pixels whose 3 x 3 block is flat.
double RegionSmoothness(const GreyImage& g, int left, int top, int right, int bottom);
// 1 or 2 from the deciding line's box.
int VariantFlag(const GreyImage& g, const CardRect& box, bool front, bool turned);

// Side (1 front, 2 back, 0 when nothing decides), turned and the deciding
// box: 0 or a code.
int DecideSide(const GreyImage& g, int& side, bool& turned, CardRect& box, bool& haveBox);

}  // namespace idscanx
