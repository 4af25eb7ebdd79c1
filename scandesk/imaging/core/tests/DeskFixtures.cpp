/*
 * Paints synthetic camera frames and gives the corner positions to compare a detector with. Desk
 * makes the background and DrawSheet paints a sheet onto it in place. SortedCorners derives the
 * corners from the same rotated rectangle, without looking at pixels.
 */
#include "DeskFixtures.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace deskfix {

cv::Mat Desk(cv::Size size, int channels, uint64_t seed) {
  cv::Mat grey(size, CV_8UC1);
  // Brighter towards the top left, like a lamp beside the camera.
  for (int y = 0; y < size.height; ++y) {
    uint8_t* row = grey.ptr<uint8_t>(y);
    for (int x = 0; x < size.width; ++x)
      row[x] = uint8_t(38 + 18 * (1.0 - (double(x) / size.width + double(y) / size.height) / 2));
  }
  cv::Mat noise(size, CV_8SC1);
  cv::RNG rng(seed);
  rng.fill(noise, cv::RNG::NORMAL, 0, 6);
  // Signed noise darkens as well as brightens. The mixed input types need the explicit output
  // type, and sums saturate at 0 and 255.
  cv::add(grey, noise, grey, cv::noArray(), CV_8U);
  if (channels == 1) return grey;
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  // A slightly brown desk.
  cv::add(colour, cv::Scalar(0, 4, 10), colour);
  return colour;
}

void DrawSheet(cv::Mat& frame, const Sheet& s) {
  const cv::RotatedRect rect(s.centre, s.size, s.degrees);
  cv::Point2f v[4];
  rect.points(v);
  std::vector<cv::Point> poly;
  // Sixteenths of a pixel, matching the shift of 4 passed below: 10.5 becomes 168.
  for (const auto& p : v) poly.emplace_back(cvRound(p.x * 16), cvRound(p.y * 16));
  const cv::Scalar paper = frame.channels() == 1 ? cv::Scalar(s.brightness)
                                                 : cv::Scalar(s.brightness - 6, s.brightness - 2, s.brightness);
  cv::fillConvexPoly(frame, poly, paper, cv::LINE_AA, 4);
  if (!s.text) return;
  // Text lines in the sheet's own frame, turned with it.
  const double a = s.degrees * CV_PI / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  // u runs along the sheet's width and v down its height, from the centre. As y grows downwards,
  // positive degrees turn clockwise.
  auto place = [&](double u, double v) {
    return cv::Point(cvRound((s.centre.x + u * ca - v * sa) * 16), cvRound((s.centre.y + u * sa + v * ca) * 16));
  };
  const double margin = std::min(s.size.width, s.size.height) * 0.1;
  const double lineGap = std::max(6.0, s.size.height / 40.0);
  const int thick = std::max(1, int(lineGap * 0.35));
  const cv::Scalar ink = frame.channels() == 1 ? cv::Scalar(55) : cv::Scalar(55, 52, 50);
  int n = 0;
  for (double v = -s.size.height / 2 + margin; v < s.size.height / 2 - margin; v += lineGap, ++n) {
    // Every fifth line stops 30% of the sheet's width early.
    const double end = s.size.width / 2 - margin - (n % 5 == 4 ? s.size.width * 0.3 : 0);
    cv::line(frame, place(-s.size.width / 2 + margin, v), place(end, v), ink, thick, cv::LINE_AA, 4);
  }
}

std::array<cv::Point2f, 4> SortedCorners(const Sheet& s) {
  cv::Point2f v[4];
  cv::RotatedRect(s.centre, s.size, s.degrees).points(v);
  std::array<cv::Point2f, 4> out{v[0], v[1], v[2], v[3]};
  auto polar = [&](const cv::Point2f& p) {
    // Counter-clockwise on screen: y is flipped.
    double t = std::atan2(-(p.y - s.centre.y), p.x - s.centre.x);
    // Wrapped to 0 up to 2 pi, so that a level sheet's bottom-right corner, at a negative angle,
    // sorts last and not first.
    return t < 0 ? t + 2 * CV_PI : t;
  };
  std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return polar(a) < polar(b); });
  return out;
}

}  // namespace deskfix
