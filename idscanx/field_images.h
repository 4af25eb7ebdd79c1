// Field images of a prepared card: text bands, line extent and skew, the
// deskewed field crop, its binarisation and cleaning, and the text box of
// a bilevel image. Shared by the side decision and the field readers.
#pragma once

#include <vector>

#include "card_image.h"

namespace idscanx {

// The smoothed row contrast profile of the band finder.
std::vector<long> RowContrastProfile(const GreyImage& g);
// `count` (3 or 4) bands over the full width, in the order found.
std::vector<CardRect> FindTextBands(const GreyImage& g, int count);
// A band taller than the limit narrowed to its strongest sub-band.
CardRect NarrowBand(const GreyImage& g, const std::vector<long>& profile, const CardRect& band);
// The text line within a band (back: wider factors and margins).
CardRect FindLineExtent(const GreyImage& g, const CardRect& band, bool back);
// Whole degrees -15..15 of the line in `box` (0 for a box without ink).
int MeasureLineSkew(const GreyImage& g, const CardRect& box);

struct FieldCrop {
  GreyImage grey;
  CardRect field;  // the field rectangle in the crop's coordinates
  int skew = 0;
  int centreX = 0, centreY = 0;  // the source point under the crop's centre
  // A crop rectangle turned back into the source image's coordinates.
  CardRect ToSource(const CardRect& r) const;
};
// The field cut out straightened by `skew` degrees.
FieldCrop CropFieldDeskewed(const GreyImage& g, const CardRect& field, int skew);

// Method A for variant 1, B otherwise; `refine` allows the line refinement
// of variant 2. 0, or -1001 for an empty crop.
int BinariseField(const FieldCrop& crop, int variant, bool refine, InkImage& out);
// Tile thresholds of the binarisation (exposed for tests): the ink map.
InkImage ThresholdTiles(const GreyImage& g, bool methodA);
int GlobalThreshold(const GreyImage& g);

void CleanField(InkImage& img);
void CleanSingleLine(InkImage& img);
CardRect TextBoxOfBilevel(const InkImage& img);

// Cut, binarise and clean a field; `singleLine` adds the single-line cleaning.
// The crop is kept for its mapping back into the image.
int FieldBilevel(const GreyImage& g, const CardRect& field, int skew, int variant, bool refine,
                 bool singleLine, InkImage& out, FieldCrop& crop);

}  // namespace idscanx
