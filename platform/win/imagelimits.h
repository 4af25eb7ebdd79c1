// The largest picture any image reader decodes. A file's header claims a
// size; a reader asks here before it allocates anything for the pixels, so
// that a small file claiming a huge picture costs neither memory nor time.
// The limit is far above any camera frame (12 to 20 megapixels).
#pragma once

#include <cstdint>

namespace win {

inline constexpr uint64_t kMaxDecodedPixels = 300'000'000;

// Whether a picture of width x height pixels may be decoded: both sides at
// least 1 and no more pixels than the limit.
constexpr bool DecodedSizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 &&
         static_cast<uint64_t>(width) <= kMaxDecodedPixels / static_cast<uint64_t>(height);
}

}  // namespace win
