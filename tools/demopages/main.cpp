// demopages: renders the pages the virtual camera plays: a desk seen from
// above with a printed page lying on it, a little turned and shifted from
// one image to the next, as a document camera sees a book being scanned.
//
//   demopages <output folder>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;

struct Placement {
  double cx, cy;     // page centre, fraction of the frame
  double angle;      // degrees, counter-clockwise
  const char* title;
};

const Placement kPages[] = {
    {0.50, 0.50, 4.0, "Chapter 1  The Harbour"},
    {0.46, 0.52, -6.0, "Chapter 2  Lanterns"},
    {0.55, 0.47, 9.0, "Chapter 3  Low Tide"},
    {0.50, 0.51, 0.0, "Index of Plates"},
};

cv::Mat RenderPage(const char* title, int number) {
  const int w = 1100, h = 1500;
  cv::Mat page(h, w, CV_8UC3, cv::Scalar(238, 242, 244));
  cv::putText(page, title, {90, 170}, cv::FONT_HERSHEY_DUPLEX, 1.6, cv::Scalar(40, 40, 40), 3, cv::LINE_AA);
  cv::line(page, {90, 205}, {w - 90, 205}, cv::Scalar(90, 90, 90), 2, cv::LINE_AA);
  // Body text as word-shaped bars of varying length, like print seen from afar.
  unsigned seed = 12345u + static_cast<unsigned>(number) * 977u;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int y = 280; y < h - 160; y += 42) {
    int x = 90;
    const int end = (next() % 9 == 0) ? w / 2 : w - 90;
    while (x < end - 40) {
      const int word = 30 + static_cast<int>(next() % 110);
      cv::rectangle(page, {x, y}, {std::min(x + word, end), y + 16}, cv::Scalar(70, 70, 72), cv::FILLED);
      x += word + 18;
    }
  }
  cv::putText(page, std::to_string(number), {w / 2 - 15, h - 70}, cv::FONT_HERSHEY_SIMPLEX, 1.0,
              cv::Scalar(60, 60, 60), 2, cv::LINE_AA);
  return page;
}

cv::Mat RenderScene(const Placement& p, int number) {
  cv::Mat desk(kHeight, kWidth, CV_8UC3);
  // A dark wooden desk: low, slowly varying bands.
  for (int y = 0; y < kHeight; ++y) {
    const double band = 8.0 * std::sin(y * 0.013) + 4.0 * std::sin(y * 0.071);
    desk.row(y).setTo(cv::Scalar(42 + band, 52 + band, 64 + band));
  }
  cv::Mat page = RenderPage(p.title, number);
  const cv::Point2f centre(static_cast<float>(p.cx * kWidth), static_cast<float>(p.cy * kHeight));
  cv::Mat t = cv::getRotationMatrix2D(cv::Point2f(page.cols / 2.0f, page.rows / 2.0f), p.angle, 1.0);
  t.at<double>(0, 2) += centre.x - page.cols / 2.0;
  t.at<double>(1, 2) += centre.y - page.rows / 2.0;
  cv::Mat mask(page.size(), CV_8U, cv::Scalar(255)), warpedMask;
  cv::Mat warped;
  cv::warpAffine(page, warped, t, desk.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  cv::warpAffine(mask, warpedMask, t, desk.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  warped.copyTo(desk, warpedMask);
  return desk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demopages <output folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  int number = 1;
  for (const Placement& p : kPages) {
    char name[32];
    std::snprintf(name, sizeof name, "page%02d.jpg", number);
    const std::string path = (out / name).string();
    if (!cv::imwrite(path, RenderScene(p, number), {cv::IMWRITE_JPEG_QUALITY, 88})) {
      std::fprintf(stderr, "demopages: cannot write %s\n", path.c_str());
      return 1;
    }
    ++number;
  }
  return 0;
}
