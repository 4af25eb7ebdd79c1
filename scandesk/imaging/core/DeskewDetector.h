// Document detection on camera frames: finds bright pages (or several cards)
// lying on a darker desk, their corners and skew, and cuts them out straight.
//
//   auto_rotate        one page: corners, angle, crop box on the rotated canvas
//   multiAutoRotate    up to 8 documents in scan order, contained ones dropped
//   image_rotate_crop  turns the source by the angle and copies a box out
//   image_rotate_crop_rows  the same for some rows of the box, so that several
//                      threads can share one cut and a consumer can take its
//                      first rows while the rest is still being turned
//
// Images are 8-bit cv::Mat with 1 or 3 (BGR) channels. Corners are in source
// pixels, origin top-left, y down. The angle is in radians, positive when the
// page's edges run down to the right; turning the image counter-clockwise by it
// straightens the page. Boxes (left, top, right, bottom) are coordinates on the
// canvas image_rotate_crop builds for the same source and angle.
//
// The detector holds no state but each thread's working buffers: calls may
// run at once on any threads.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace scandesk::imaging {

class DeskewDetector {
public:
  // Results of auto_rotate and multiAutoRotate.
  enum Result : int {
    kFound = 0,
    kBadArguments = 1,
    kRejected = 2,
    kNoSeed = 3,
    kOutOfMemory = -1,
  };
  // Results of image_rotate_crop.
  enum CropResult : int { kCropDone = 0, kCropBadArguments = 1, kCropOutOfMemory = 2 };

  static constexpr int kMaxDocuments = 8;

  // The instruction sets of the reduction's and the turn's rows: at most the
  // one asked for and what the processor has (AVX-512 with byte permutes,
  // AVX2, plain C++); the pixels are the same on each.
  enum Rows : int { kPlainRows = 0, kAvx2Rows = 1, kWidestRows = 2 };

  // flag 1 asks for the inner box (no black canvas corners), anything else for
  // the outer bounding box. On a non-zero result the outputs are not to be used;
  // on 1 (bad arguments) they are untouched.
  int auto_rotate(const cv::Mat& src, float* angle, cv::Point corners[4], int box[4], int flag) const;

  // corners hold 4 per document, boxes 4 per document; reserved, angles,
  // corners and boxes need room for kMaxDocuments documents.
  int multiAutoRotate(const cv::Mat& src, int* count, int* reserved, float* angles, cv::Point* corners,
                      int* boxes, int flag) const;

  // dst must already be (right - left) x (bottom - top) with src's depth and
  // channels; it is written in place and left untouched on any failure.
  int image_rotate_crop(const cv::Mat& src, cv::Mat& dst, float angle, int left, int top, int right,
                        int bottom) const;
  // Rows [firstRow, firstRow + rowCount) of what image_rotate_crop writes,
  // the same pixels; the other rows of dst are not touched. Calls for
  // different rows of one dst may run at once. A row range outside dst is
  // bad arguments; rowCount 0 only checks the arguments.
  // rows picks the instruction set (see Rows); on a processor without AVX2
  // the rows are OpenCV's warp unless the plain rows are asked for.
  int image_rotate_crop_rows(const cv::Mat& src, cv::Mat& dst, float angle, int left, int top, int right,
                             int bottom, int firstRow, int rowCount, Rows rows = kWidestRows) const;

  // Working data of one call, shared by the stages below.
  struct Work {
    cv::Mat grey;                  // boosted grey image at the working scale
    int scale = 1;                 // source pixels per working pixel
    int left = 0, top = 0, right = 0, bottom = 0;  // search box
    int level = 0;                 // Otsu level
    std::vector<uint8_t> region;   // one byte per working pixel, stride = grey.cols
    // Each label of the region buffer is one 4-connected part (the labelled
    // documents; the page region when a single seed's fill made it).
    bool onePart = false;
    // Made with grey by prepare: the sum of each column and of each line,
    // and the count of each grey level.
    std::vector<uint32_t> columnSums, lineSums;
    std::array<uint32_t, 256> histogram{};
    // Buffers of single stages, kept for the next call.
    std::vector<uint16_t> boostScratch;  // the contrast boost's line sums and window
    std::vector<int> nodes;        // pixels of the document being labelled
    mutable cv::Mat mask;          // the label's pixels for the rectangle fit
    mutable std::vector<cv::Point> contour;  // its outer border, when it is one part
  };
  // The calling thread's working data. Each thread keeps its buffers from
  // call to call (a live preview calls for every frame, and fresh pages of
  // memory cost more than a pass over them); the results never depend on
  // what a buffer held before.
  static Work& ThreadWork();

  // Stages, exposed for the tests and the benchmark.
  // Scale, grey image and contrast boost; kFound or an error result.
  static int prepare(const cv::Mat& src, Work& w, Rows rows = kWidestRows);
  // src at size, grey: the pixels of cv::resize (INTER_LINEAR) then
  // cv::cvtColor, for any source.
  static void reduce_to_grey(const cv::Mat& src, int scale, cv::Size size, cv::Mat& grey, Rows rows = kWidestRows);
  // From the sums prepare made.
  static void find_search_box(Work& w);
  static int otsu_level(const cv::Mat& grey);
  static int otsu_level(const std::array<uint32_t, 256>& histogram);
  // kFound with the centroid, or kRejected when nothing is brighter than level.
  // On the way it marks the search box in the region buffer: 2 where a pixel
  // is brighter than level, 1 elsewhere.
  static int bright_centroid(Work& w, int& cx, int& cy);
  // From bright_centroid's marks, the region buffer: 0 for the page grown
  // from seeds around the centroid, 1 elsewhere.
  static int grow_page_region(Work& w, int cx, int cy);
  // Corners (working pixels, diagonals C0-C1 and C2-C3) and angle of the
  // pixels of the region buffer holding label.
  static void find_page_corners(const Work& w, uint8_t label, cv::Point corners[4], float& angle);
  // Corners from the region's edge points: the farthest pair of them (C0,
  // C1), the one farthest from that diagonal (C2) and the one farthest from
  // C2 (C3).
  static void edge_corners(const Work& w, uint8_t label, cv::Point corners[4]);
  // Mean slope of the long sides of corners (diagonals C0-C1, C2-C3), folded
  // into [-pi/4, pi/4]; 0 when both sides are vertical.
  static float page_angle(const cv::Point corners[4]);
  // Smallest rectangle holding every pixel of the region buffer that holds
  // label; empty when there is none.
  static cv::Rect label_box(const Work& w, uint8_t label);
  // Rectangle fit over the label's largest contour not touching the border;
  // false when there is none (the corners stay).
  static bool fit_page_rect(const Work& w, uint8_t label, cv::Point corners[4]);

  // Labels documents n = 0.. as n + 2 in the region buffer (1 = seen, not a
  // document) and finds each one's corners and angle at the working scale.
  static int label_documents(Work& w, cv::Point* corners, float* angles);
  // Drops documents whose corner box lies strictly inside another kept one's;
  // the rest move down in order. Returns the new count.
  static int drop_contained_documents(int count, cv::Point* corners, float* angles);

  // Size of the canvas that turning a width x height image by angle gives.
  static cv::Size rotated_canvas(int width, int height, float angle);
  // Box of four source-pixel corners on that canvas, clamped to it.
  static void canvas_box(const cv::Point corners[4], cv::Size source, float angle, int flag, int box[4]);
  // Sorts four corners by polar angle about their centre, counter-clockwise on
  // screen from the right: a level page gives top-right, top-left, bottom-left,
  // bottom-right.
  static void sort_corners(cv::Point corners[4]);

 private:
  // Runs a call; a failed allocation gives outOfMemory.
  template <class F>
  static int WithMemoryGuard(int outOfMemory, F&& call) {
    try {
      return call();
    } catch (const std::bad_alloc&) {
      return outOfMemory;
    } catch (const cv::Exception& e) {
      if (e.code == cv::Error::StsNoMem) return outOfMemory;
      throw;
    }
  }
};

}  // namespace scandesk::imaging
