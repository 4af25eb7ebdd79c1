// Renders the skin image set into <program folder>/resource/image/, one file
// per entry of the skin table, under the names the program asks for.
//
//   skinmaker <program folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>
#include <string>

#include "GifWriter.h"
#include "Painting.h"
#include "SkinTable.h"

namespace {

// A new QImage holds uninitialised pixels, so the transparent fill has to come before the draw
// callback. Anything the callback leaves untouched then stays transparent for the alpha formats.
QImage Render(const skins::SkinFile& f, int frame) {
  QImage img(f.size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  f.draw(p, f.size, frame);
  return img;
}

// Opaque formats get the dark fill behind any transparency.
QImage Flatten(const QImage& img) {
  QImage out(img.size(), QImage::Format_RGB32);
  out.fill(skins::kDark);
  QPainter p(&out);
  p.drawImage(0, 0, img);
  return out;
}

// Picks the encoder by frame count first and by extension second, so an entry with more than one
// frame becomes a GIF whatever its name. The lower-cased path serves only the extension tests; the
// file keeps the table's spelling.
bool Write(const skins::SkinFile& f, const QString& path) {
  const QString lower = path.toLower();
  if (f.frames > 1) {
    std::vector<skins::GifFrame> frames;
    for (int i = 0; i < f.frames; ++i) frames.push_back({Flatten(Render(f, i)), f.delayCs});
    // The spinner's colours: the fill blended toward the accent.
    std::vector<QRgb> palette;
    // Index 0 is exactly the fill and 255 exactly the accent. A channel going from 40 to 200 gives
    // 40 + 160 * 51 / 255 = 72 at index 51.
    for (int i = 0; i < 256; ++i) {
      auto mix = [i](int a, int b) { return a + (b - a) * i / 255; };
      palette.push_back(qRgb(mix(skins::kDark.red(), skins::kAccent.red()),
                             mix(skins::kDark.green(), skins::kAccent.green()),
                             mix(skins::kDark.blue(), skins::kAccent.blue())));
    }
    const QByteArray gif = skins::EncodeGif(frames, palette);
    QFile out(path);
    // A short write counts as failure, just like a failed open.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(gif) == gif.size();
  }
  QImage img = Render(f, 0);
  QImageWriter writer(path);
  if (lower.endsWith(".bmp")) {
    // Flattening comes first because RGB888 has no alpha channel to carry the transparency.
    img = Flatten(img).convertToFormat(QImage::Format_RGB888);
    writer.setFormat("bmp");
  } else if (lower.endsWith(".jpeg") || lower.endsWith(".jpg")) {
    img = Flatten(img);
    writer.setFormat("jpeg");
    writer.setQuality(92);
  } else if (lower.endsWith(".ico")) {
    writer.setFormat("ico");
    img = img.convertToFormat(QImage::Format_ARGB32);
  } else {
    writer.setFormat("png");
    img = img.convertToFormat(QImage::Format_ARGB32);
  }
  if (writer.write(img)) return true;
  std::fprintf(stderr, "skinmaker: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is constructed, so this must be set
  // earlier. It lets the tool run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skinmaker <program folder>\n");
    return 2;
  }
  const QString root = QDir(QString::fromLocal8Bit(argv[1])).filePath("resource/image");
  int failed = 0;
  for (const skins::SkinFile& f : skins::SkinTable()) {
    QString rel = QString::fromStdString(f.path);
    rel.replace('\\', '/');
    const QString path = QDir(root).filePath(rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // One failed file does not stop the rest; it only turns the exit code into 1.
    if (!Write(f, path)) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
