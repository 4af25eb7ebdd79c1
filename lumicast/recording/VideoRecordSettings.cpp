/*
 * Reads the stored choices through ReadChoice, which keeps them in range, and turns list positions
 * into recorder values. The conversions check their index again, because callers may pass any
 * number.
 */
#include "recording/VideoRecordSettings.h"

#include <QFileInfo>

#include "settings/Folders.h"
#include "settings/settingsStore.h"

namespace lumicast {

QString VideoFolder() { return ReadFolder("video_path"); }

// The counts of 4 here and below must equal the lengths of the format, width and rate tables.
int VideoFormatChoice() { return ReadChoice("video_format", 4, 1); }
int VideoSizeChoice() { return ReadChoice("video_Size", 4, 1); }
int VideoRateChoice() { return ReadChoice("video_Rate", 4, 3); }
int VideoCompressChoice() { return ReadChoice("video_Compress", kVideoCompressions, 1); }

QString VideoFileName(const QString& folder, int format, const QDateTime& now) {
  if (format < 0 || format > 3) return {};
  const QString stem = QString("%1/%2").arg(folder, now.toString("yyyy-MM-dd-hh-mm-ss"));
  const QString ext = kVideoFormats[format];
  QString name = QString("%1.%2").arg(stem, ext);
  for (int n = 2; QFileInfo::exists(name); ++n) name = QString("%1-%2.%3").arg(stem).arg(n).arg(ext);
  return name;
}

QSize VideoSize(int sizeIndex, int frameWidth, int frameHeight) {
  if (sizeIndex < 0 || sizeIndex > 3) return {0, 0};
  const int w = kVideoWidths[sizeIndex];
  return {w, VideoHeight(w, frameWidth, frameHeight)};
}

int VideoRate(int rateIndex) { return rateIndex < 0 || rateIndex > 3 ? 0 : kVideoRates[rateIndex]; }

// Doubles the position, so 0, 1, 2 give 0, 2, 4; a negative one gives the middle quality and a
// larger one the highest.
int VideoQuality(int compressIndex) {
  if (compressIndex < 0) return 2;
  return compressIndex > 2 ? 4 : compressIndex * 2;
}

}  // namespace lumicast
