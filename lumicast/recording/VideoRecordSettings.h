// The camera recording's choices and how the settings become the recorder's
// parameters: file name, size, rate and compression.
#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>

namespace lumicast {

inline constexpr const char* kVideoFormats[] = {"avi", "mp4", "flv", "wmv"};
inline constexpr int kVideoWidths[] = {1024, 800, 640, 320};
inline constexpr int kVideoRates[] = {10, 15, 20, 30};
inline constexpr int kVideoCompressions = 3;

// `video_path`, the Documents folder by default and in place of an
// unusable value.
QString VideoFolder();
// The stored choices, each outside its list read as its default: format
// (mp4), size (800), frame rate (30), compression (the middle one).
int VideoFormatChoice();
int VideoSizeChoice();
int VideoRateChoice();
int VideoCompressChoice();
// The recording keeps the preview's aspect.
inline int VideoHeight(int width, int frameWidth, int frameHeight) {
  return frameWidth == 0 ? 0 : frameHeight * width / frameWidth;
}
// "folder/yyyy-MM-dd-hh-mm-ss.ext", with "-2", "-3", ... before the
// extension while a file of that name exists; empty for a format index
// outside the list.
QString VideoFileName(const QString& folder, int format, const QDateTime& now);
// The recorded size for a size index (0 x 0 outside the list).
QSize VideoSize(int sizeIndex, int frameWidth, int frameHeight);
// The frames per second of a rate index (0 outside the list).
int VideoRate(int rateIndex);
// The recorder's quality 0..4 of a compression choice 0..2 (0 smallest
// file); the default choice 1 gives 2.
int VideoQuality(int compressIndex);

}  // namespace lumicast
