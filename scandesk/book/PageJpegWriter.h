// Page files written as JPEG while their rows are still being made.
//
//   PageJpegWriter      encodes BGR rows as they come into a temporary file
//                       beside the target, on their way to disk while the rest
//                       is encoded; Commit() flushes it and renames it over
//                       the target (win::AtomicFileReplacer)
//   WritePageJpeg       a whole BGR image
//   JpegPlanes          a page in the encoder's own sample layout (YCbCr,
//                       4:2:0, padded as the encoder pads), made band by band
//                       on any thread
//   PageJpegWriter::MakeBlocks  a band of planes through the encoder's DCT
//                       and quantisation (PageJpegWriterDct.h), on any thread,
//                       so that the encoding thread is left with the entropy
//                       coding alone
//   WriteStraightCutJpeg  the straightened cut of a capture: workers kept
//                       for the process (win/claimablejobs.h) turn it band by
//                       band and make each band's blocks while the calling
//                       thread entropy-codes the bands in order, turning the
//                       next ones itself whenever the band it needs is not
//                       made yet
//
// The encoder's settings are those of OpenCV's JPEG writer at the given
// quality (baseline, 4:2:0, no optimised tables) and the JFIF density is the
// resolution in dots per inch, so the bytes are those of cv::imencode
// followed by pagefiles::StampJpegDensity, whichever input the writer takes.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace scandesk::imaging {
class DeskewDetector;
}

namespace pagefiles {

// The samples the encoder makes from BGR rows before its DCT: luma at full
// size and the two colour differences at half size each way, every plane
// padded to whole 16 x 16 macroblocks by the encoder's own rules, so that
// encoding them gives the bytes of encoding the rows. Bands of kBandRows
// rows are converted independently (each by one thread at a time).
class JpegPlanes {
 public:
  static constexpr int kBandRows = 16;

  JpegPlanes(int width, int height);
  JpegPlanes(const JpegPlanes&) = delete;
  JpegPlanes& operator=(const JpegPlanes&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Bands() const { return (height_ + kBandRows - 1) / kBandRows; }
  // Converts band `band` from `bgr`, its rows only (8-bit BGR, the planes'
  // width, kBandRows rows or what is left of the page).
  void Convert(int band, const cv::Mat& bgr);

  // Sample rows of band `band`: kBandRows of luma, kBandRows / 2 of each
  // colour difference. A band's three are one block of memory.
  const unsigned char* Luma(int band) const { return store_.get() + static_cast<size_t>(band) * BandBytes(); }
  const unsigned char* Blue(int band) const { return Luma(band) + static_cast<size_t>(kBandRows) * lumaStride_; }
  const unsigned char* Red(int band) const { return Blue(band) + static_cast<size_t>(kBandRows / 2) * chromaStride_; }
  int LumaStride() const { return lumaStride_; }
  int ChromaStride() const { return chromaStride_; }

 private:
  size_t BandBytes() const { return static_cast<size_t>(kBandRows) * (lumaStride_ + chromaStride_); }

  int width_ = 0, height_ = 0;
  int lumaStride_ = 0, chromaStride_ = 0;
  std::unique_ptr<unsigned char[]> store_;
};

class PageJpegWriter {
 public:
  // What the writer is given: BGR rows (Write), converted bands (WriteBand),
  // or converted bands made into blocks (MakeBlocks) for Commit to encode.
  enum class Input { kRows, kPlanes, kBlocks };
  // dpiX or dpiY 0 or less: no density stamp.
  PageJpegWriter(const std::string& path, int width, int height, int quality, int dpiX, int dpiY,
                 Input input = Input::kRows);
  ~PageJpegWriter();
  PageJpegWriter(const PageJpegWriter&) = delete;
  PageJpegWriter& operator=(const PageJpegWriter&) = delete;

  // The next rows: 8-bit BGR, the writer's width. False once anything failed.
  bool Write(const cv::Mat& rows);
  // The next band of planes of the writer's size (Input::kPlanes), in order.
  bool WriteBand(const JpegPlanes& planes, int band);
  // The quantised blocks of band `band` of planes of the writer's size
  // (Input::kBlocks): on any thread, bands in any order and several at once,
  // each band once. False when the writer cannot take them.
  bool MakeBlocks(const JpegPlanes& planes, int band);
  // Every row written (or every band's blocks made): ends the stream and
  // replaces the file. Without it the file is left as it was. For
  // Input::kBlocks, a band whose blocks are not made when the encoder comes
  // to it is first asked of `ready` (on this thread, in band order), which
  // returns once they are made, or false to give the file up; without it
  // such a band fails the file.
  bool Commit(const std::function<bool(int band)>& ready = {});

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
