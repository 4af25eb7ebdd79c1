// The files an export writes: one image in a writer format, and a
// multi-page TIFF. Both go to a temporary file beside the target and are
// renamed over it, so a failure leaves no partial file and the old one as
// it was.
#pragma once

#include <memory>
#include <string>

namespace exportfiles {

// Writes the image file `from` to `to` in `format` ("jpeg", "png", "bmp",
// "tiff"): a file already in that format is copied byte for byte, others
// are decoded and encoded once. False with `error` set on failure.
bool ExportImage(const std::u16string& from, const std::u16string& to, const std::string& format,
                 std::u16string* error);

// A multi-page TIFF, one frame per added image, each as read (LZW). The
// file appears when Close() ends it with at least one frame.
class MultiTiffWriter {
 public:
  explicit MultiTiffWriter(std::u16string path);
  ~MultiTiffWriter();
  MultiTiffWriter(const MultiTiffWriter&) = delete;
  MultiTiffWriter& operator=(const MultiTiffWriter&) = delete;

  // False with `error` set when the image cannot be read or written.
  bool AddFrame(const std::u16string& imagePath, std::u16string* error);
  int Frames() const { return frames_; }
  // Ends the file and renames it into place; false when nothing was added
  // or the file could not be finished.
  bool Close(std::u16string* error);

 private:
  struct State;
  std::u16string path_;
  std::unique_ptr<State> state_;
  int frames_ = 0;
};

}  // namespace exportfiles
