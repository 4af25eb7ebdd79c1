// A small animated GIF89a writer: full frames over one global palette,
// LZW-coded, looping forever, each frame with its delay in hundredths of a
// second.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <vector>

namespace skins {

struct GifFrame {
  QImage image;  // drawn in colours of the palette or near them
  int delayCs;   // hundredths of a second
};

// Encodes frames of one size; every pixel takes the nearest palette entry.
// `palette` holds at most 256 colours.
QByteArray EncodeGif(const std::vector<GifFrame>& frames, const std::vector<QRgb>& palette);

}  // namespace skins
