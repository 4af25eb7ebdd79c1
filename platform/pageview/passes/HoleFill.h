// Punch holes on a captured page: round blobs that stand out from the
// paper (the table or the next sheet shows through), found inside an area
// of the page and painted over with the paper's colour.
#pragma once

#include <opencv2/core.hpp>

#include "win/types.h"

namespace pageview {

enum class HoleDetection {
  // Holes of any usual size along the margins of the area, as punched into
  // invoices and courier slips.
  kDefault = 0,
  // Holes of about the given radius anywhere in the area.
  kRadius = 1,
};

// Fills the holes found in `area` of the BGR image in place; returns how
// many were filled. A radius of 0 or less detects as kDefault.
VX_EXPORT int FillPunchHoles(cv::Mat& bgr, const cv::Rect& area, HoleDetection detection, int radius);

}  // namespace pageview
