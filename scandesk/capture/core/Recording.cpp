/*
 * Prepares a video recording: finds a file name not yet taken, turns the text settings into
 * capture parameters and formats the elapsed time.
 */
#include "capture/core/Recording.h"

#include <cstdio>
#include <cstring>

#include "win/strings.h"

namespace capture {

VideoSize VideoSizeOf(const std::u16string& size) {
  if (size == u"720P") return {1280, 720};
  if (size == u"600P") return {1024, 600};
  if (size == u"480P") return {720, 480};
  return {1920, 1080};
}

std::string NextFreeRecordingPath(const std::string& path, const std::function<bool(const std::string&)>& exists) {
  if (!exists(path)) return path;
  const size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // A dot in a folder name does not start an extension: "/a.b/clip" becomes "/a.b/clip-2".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  const std::string stem = path.substr(0, dot), ext = path.substr(dot);
  for (int n = 2;; ++n) {
    std::string candidate = stem + "-" + std::to_string(n) + ext;
    if (!exists(candidate)) return candidate;
  }
}

VideoCaptureParams MakeVideoCaptureParams(const RecordSettings& s, int window, bool* pathFits) {
  VideoCaptureParams p;
  p.reserved280 = 1;
  p.frameRate = win::ParseInt(s.frameRate);
  p.reserved268 = win::ParseInt(s.compressionRatio);
  const VideoSize size = VideoSizeOf(s.size);
  p.width = size.width;
  p.height = size.height;
  p.window = window;
  // The strict comparison leaves at least one byte behind the copied text. A longer path is not
  // copied at all, which the caller learns only through pathFits.
  const bool fits = s.path.size() < sizeof(p.path);
  if (fits) std::memcpy(p.path, s.path.data(), s.path.size());
  if (pathFits) *pathFits = fits;
  return p;
}

std::u16string FormatRecordTime(long long seconds) {
  if (seconds < 0) seconds = 0;
  // 3725 seconds give 1, 2 and 5, shown as [01:02:05].
  const long long h = seconds / 3600, m = (seconds - h * 3600) / 60, sec = seconds % 60;
  char buf[48];
  std::snprintf(buf, sizeof buf, "[%02lld:%02lld:%02lld]", h, m, sec);
  return win::Utf8ToUtf16(buf);
}

}  // namespace capture
