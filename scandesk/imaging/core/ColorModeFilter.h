// Colour modes of a page file: the filter that turns a page image into
// grey, black and white, white paper with seals or background removed, and
// the pass that rewrites a page file in one of them.
//
// Colour codes: 1 colour (no pass), 2 grey, 3 black and white, 4 no change,
// 5 white paper with seals, 6 background removed.
#pragma once

#include <opencv2/core.hpp>
#include <string>

namespace imaging {

class ColorModeFilter {
 public:
  // 0 on success; -1 for an empty source, a failed pass or an unknown code.
  // Code 4 leaves `dst` untouched and returns 0.
  int Apply(const cv::Mat& src, cv::Mat& dst, int code) const;
  // Black-and-white block size from a threshold setting: 1 becomes 3, a
  // value outside 1..100 becomes 21, an even value is raised by one.
  void MakeOddFilterSize(int value);
  int BlockSize() const { return blockSize_; }
  // Rewrites the page file in the colour mode, keeping its format (by the
  // extension) and resolution stamp. 0 when the file was rewritten, and for
  // code 4, which leaves it as it is; -1 (file untouched) when it cannot be
  // read, the code is unknown, the pass fails or the write fails.
  int ApplyColorModeToFile(const std::string& path, int code) const;

 private:
  int blockSize_ = 51;
};

}  // namespace imaging
