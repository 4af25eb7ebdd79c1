/*
 * Runs the deskew detector on a preview frame and collects four corner points per page found;
 * multi takes precedence when both switches are set.
 */
#include "capture/core/DocumentOutline.h"

#include "imaging/core/DeskewDetector.h"

namespace capture {

std::vector<Outline> DetectDocumentOutlines(const cv::Mat& frame, bool multi, bool single) {
  std::vector<Outline> out;
  if (frame.empty()) return out;
  const scandesk::imaging::DeskewDetector detector;
  if (multi) {
    constexpr int kRoom = 40;  // more than the detector ever reports
    int count = 0;
    int reserved[kRoom] = {};
    float angles[kRoom] = {};
    cv::Point corners[kRoom * 4];
    int boxes[kRoom * 4] = {};
    // A return of 0 means success. The corners lie in one flat array, four to a document, so index
    // 2 takes corners[8] to corners[11].
    if (detector.multiAutoRotate(frame, &count, reserved, angles, corners, boxes, 2) == 0)
      for (int i = 0; i < count && i < kRoom; ++i)
        out.push_back({corners[i * 4], corners[i * 4 + 1], corners[i * 4 + 2], corners[i * 4 + 3]});
    return out;
  }
  if (single) {
    float angle = 0;
    cv::Point corners[4];
    int box[4] = {};
    if (detector.auto_rotate(frame, &angle, corners, box, 0) == 0)
      out.push_back({corners[0], corners[1], corners[2], corners[3]});
  }
  return out;
}

}  // namespace capture
