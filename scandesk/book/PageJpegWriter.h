// Page files written as JPEG while their rows are still being made.
//
//   PageJpegWriter      encodes BGR rows as they come into a temporary file
//                       beside the target, on their way to disk while the rest
//                       is encoded; Commit() flushes it and renames it over
//                       the target (win::AtomicFileReplacer)
//   WritePageJpeg       a whole BGR image
//   WriteStraightCutJpeg  the straightened cut of a capture: helper threads
//                       (started once, kept for the process) turn it band by
//                       band while the calling thread encodes the bands in
//                       order, turning the next ones itself whenever the band
//                       it needs is not turned yet
//
// The encoder's settings are those of OpenCV's JPEG writer at the given
// quality (baseline, 4:2:0, no optimised tables) and the JFIF density is the
// resolution in dots per inch, so the bytes are those of cv::imencode
// followed by pagefiles::StampJpegDensity.
#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace scandesk::imaging {
class DeskewDetector;
}

namespace pagefiles {

class PageJpegWriter {
 public:
  // dpiX or dpiY 0 or less: no density stamp.
  PageJpegWriter(const std::string& path, int width, int height, int quality, int dpiX, int dpiY);
  ~PageJpegWriter();
  PageJpegWriter(const PageJpegWriter&) = delete;
  PageJpegWriter& operator=(const PageJpegWriter&) = delete;

  // The next rows: 8-bit BGR, the writer's width. False once anything failed.
  bool Write(const cv::Mat& rows);
  // Every row written: ends the stream and replaces the file. Without it the
  // file is left as it was.
  bool Commit();

 private:
  struct Encoder;
  std::unique_ptr<Encoder> encoder_;
};

bool WritePageJpeg(const cv::Mat& bgr, const std::string& path, int quality, int dpiX, int dpiY);

// The result of a straightened cut's write.
enum class CutWrite { kWritten, kNotCut, kNotWritten };

// Turns `src` by `angle` and cuts the box (as DeskewDetector::
// image_rotate_crop) into `cut`, which must have the box's size and src's
// type, and writes it to `path`. kNotCut when the detector refuses the cut
// (nothing is written), kNotWritten when the file could not be written.
CutWrite WriteStraightCutJpeg(const scandesk::imaging::DeskewDetector& detector, const cv::Mat& src, float angle,
                              const int box[4], cv::Mat& cut, const std::string& path, int quality, int dpiX,
                              int dpiY);

}  // namespace pagefiles
