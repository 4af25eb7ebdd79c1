// Video recording of the active camera: the start record built from the
// VideoRecord settings, the file name each recording gets, and the running
// time label.
#pragma once

#include <functional>
#include <string>

#include "vx/booth/VideoCaptureParams.h"

namespace capture {

struct VideoSize {
  int width = 1920, height = 1080;
};
// "720P" 1280 x 720, "600P" 1024 x 600, "480P" 720 x 480, else 1920 x 1080.
VideoSize VideoSizeOf(const std::u16string& size);

// A recording never overwrites an earlier one: `path` while no file is
// there, else "-2", "-3", ... before the extension.
std::string NextFreeRecordingPath(const std::string& path,
                                  const std::function<bool(const std::string&)>& exists);

struct RecordSettings {
  std::u16string size, frameRate, compressionRatio;
  std::string path;  // system code page
};
// The start record: defaults, then mode 1, the frame rate, the compression,
// the size and the window. A path longer than the record's 259 bytes stays
// empty; `*pathFits` says which.
VideoCaptureParams MakeVideoCaptureParams(const RecordSettings& s, int window, bool* pathFits = nullptr);

// "[hh:mm:ss]" of whole elapsed seconds (negative counts as 0).
std::u16string FormatRecordTime(long long seconds);

}  // namespace capture
