// The resolution stamp a page file carries, as the image files and the JPEG
// codec read and write it.
#pragma once

namespace pageview {

// Dots per inch; 0 when the file holds no stamp.
struct Resolution {
  double x = 0;
  double y = 0;
  bool valid() const { return x > 0 && y > 0; }
};

}  // namespace pageview
