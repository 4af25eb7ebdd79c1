/*
 * Checks the GIF encoder by a round trip through Qt's own GIF reader. Generated frames are encoded
 * in memory, read back in order, and compared with the originals in size, delay and colour. The
 * pixel comparison masks out alpha and counts mismatches, so a bad frame gives one failure with a
 * total.
 */
#include "GifWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

namespace {

// Frames of noise over a small palette: long LZW runs, code-width changes
// and table resets all happen.
std::vector<skins::GifFrame> NoiseFrames(int count, int w, int h, const std::vector<QRgb>& pal) {
  std::vector<skins::GifFrame> frames;
  uint32_t seed = 12345;
  for (int f = 0; f < count; ++f) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245u + 12345u;
        // Blocks of 7 by 5 pixels on every third diagonal are flat colour 0, and the rest is
        // noise. With f = 0, pixel (14, 5) gives 2 + 1 + 0 = 3, so it is flat.
        const int pick = (x / 7 + y / 5 + f) % 3 == 0 ? 0 : (seed >> 16) % pal.size();
        img.setPixel(x, y, pal[pick]);
      }
    frames.push_back({img, 5 + f});
  }
  return frames;
}

TEST(GifWriter, FramesDecodeBackExactlyWithTheirDelays) {
  int argc = 0;
  QGuiApplication app(argc, nullptr);
  std::vector<QRgb> pal;
  for (int i = 0; i < 256; ++i) pal.push_back(qRgb(i, 255 - i, (i * 7) & 0xFF));
  const auto frames = NoiseFrames(3, 97, 61, pal);
  QByteArray gif = skins::EncodeGif(frames, pal);
  ASSERT_TRUE(gif.startsWith("GIF89a"));
  QBuffer buf(&gif);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "gif");
  ASSERT_TRUE(reader.supportsAnimation());
  EXPECT_EQ(reader.imageCount(), 3);
  for (int f = 0; f < 3; ++f) {
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    // GIF stores hundredths of a second and Qt reports milliseconds, so 5, 6, 7 become 50, 60, 70.
    EXPECT_EQ(reader.nextImageDelay(), (5 + f) * 10);
    ASSERT_EQ(img.size(), frames[f].image.size());
    int wrong = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) != (frames[f].image.pixel(x, y) & 0xFFFFFF)) ++wrong;
    EXPECT_EQ(wrong, 0) << "frame " << f;
  }
}

}  // namespace
