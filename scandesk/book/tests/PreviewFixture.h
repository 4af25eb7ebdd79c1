// The preview on the fake main window, with page files written as real
// images: Book A's pages get a Source picture and, where asked, Processed
// and Source halves.
#pragma once

#include <opencv2/imgproc.hpp>

#include "book/tests/BookFixture.h"
#include "pageview/passes/ImageFile.h"
#include "testsupport/TempDir.h"

class PreviewTest : public BookTest {
 protected:
  // A plain picture with a few marks, so that passes change its pixels.
  static cv::Mat Picture(int w, int h, int seed = 0) {
    cv::Mat m(h, w, CV_8UC3, cv::Scalar(235, 235, 235));
    for (int i = 0; i < 6; ++i)
      cv::rectangle(m, cv::Rect((i * 97 + seed * 31) % std::max(1, w - 40), (i * 53 + seed * 17) % std::max(1, h - 20),
                                std::min(40, w), std::min(20, h)),
                    cv::Scalar(40 + i * 20, 30, 200 - i * 25), cv::FILLED);
    return m;
  }
  static void WriteImage(const std::string& path, const cv::Mat& image, double dpi = 300) {
    win::MakeDirectories(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(pageview::SaveImageFile(path, image, {dpi, dpi})) << path;
  }
  static cv::Size SizeOf(const std::string& path) { return pageview::LoadImageFile(path).image.size(); }
  static std::string Bytes(const std::string& path) { return testsupport::ReadFile(path); }

  std::string BookAPath(const std::string& relative) const { return BooksPath("Books/Cat/Book A/" + relative); }

  // Book A shown in the preview, its first page current.
  FakeMainWindow& ShowBookA() {
    FakeMainWindow& m = StartPanels();
    Select(bookA_);
    return m;
  }

  // Page `name` of Book A gets halves (Processed and Source) of the size.
  void WriteHalves(const std::string& name, cv::Size size) {
    for (const char* side : {"_left", "_right"}) {
      WriteImage(BookAPath("Processed/" + name + side + ".jpg"), Picture(size.width, size.height, 1));
      WriteImage(BookAPath("Source/" + name + side + ".jpg"), Picture(size.width, size.height, 2));
    }
  }
};
