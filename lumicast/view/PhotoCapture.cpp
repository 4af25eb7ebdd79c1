// The capture button: the latest frame, turned as on screen, with the
// watermark text, saved as the next numbered JPEG.
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "app/Messages.h"
#include "camera/CameraRuntime.h"
#include "settings/Folders.h"
#include "settings/settingsStore.h"
#include "view/QVideoView.h"
#include "watermark/WatermarkRules.h"
#include "win/paths.h"
#include "win/shell.h"

using lumicast::Runtime;

namespace {

// The frame as a runtime image of blue-green-red rows; null on failure.
void* pixmapToImage(const QImage& frame) {
  if (frame.isNull()) return nullptr;
  const QImage bgr = frame.convertToFormat(QImage::Format_BGR888);
  const int w = bgr.width(), h = bgr.height();
  std::vector<uint8_t> buffer(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    std::copy_n(bgr.constScanLine(y), static_cast<size_t>(w) * 3, buffer.data() + static_cast<size_t>(y) * w * 3);
  return Runtime().CreateImage(w, h, buffer.data(), w * 3);
}

// Releases the runtime image on every path.
struct ImageGuard {
  void* image;
  ~ImageGuard() {
    if (image != nullptr) Runtime().ReleaseImage(image);
  }
};

}  // namespace

void QVideoView::capture_clicked() {
  if (m_currentDevice == 0) return;
  // No frame yet: nothing to copy, and the number stays.
  savePhoto(currentFrame());
}

void QVideoView::savePhoto(const QImage& frame) {
  ImageGuard image{pixmapToImage(frame)};
  if (image.image == nullptr) {
    lumicast::InfoBox(this, tr("S48"), tr("S49"));
    return;
  }
  QSettings* s = settingsStore();
  const int quality = lumicast::SaveQuality(s->value("image_quality", 0).toInt());
  const QString photoFolder = lumicast::ReadFolder("image_path");
  // A photo that cannot be saved says where it was going and why.
  auto failed = [this, &photoFolder](const QString& path, const QString& reason) {
    QString text = tr("S54") + "\n" + path;
    const QString why = reason.isEmpty() ? lumicast::WriteProblem(photoFolder) : reason;
    if (!why.isEmpty()) text += "\n" + why;
    lumicast::InfoBox(this, tr("S53"), text);
  };
  if (const QString problem = lumicast::MakeFolder(photoFolder); !problem.isEmpty()) {
    failed(photoFolder, problem);
    return;
  }
  const std::string folder = photoFolder.toStdString();
  // Values out of range in Kiosko.ini are clamped as they are read.
  int number = std::max(s->value("image_index", 0).toInt(), 0) + 1;
  // An index set back must not overwrite earlier photos.
  while (win::FileExists(lumicast::PhotoPath(folder, number))) ++number;
  const std::string path = lumicast::PhotoPath(folder, number);
  s->setValue("image_index", number);

  switch (rotation()) {
    case 1:
    case -3:
      Runtime().RotateImage(image.image, 270.0f);
      break;
    case 2:
    case -2:
      Runtime().RotateImage(image.image, 180.0f);
      break;
    case 3:
    case -1:
      Runtime().RotateImage(image.image, 90.0f);
      break;
    default:
      break;
  }

  if (s->value("WaterMark", false).toBool()) {
    const QString text = s->value("text", tr("S50")).toString();
    const int sizeIndex = std::clamp(s->value("size", 8).toInt(), 0, lumicast::kFontSizeCount - 1);
    const int px = std::clamp(s->value("poxX", 50).toInt(), 0, 100);
    const int py = std::clamp(s->value("poxY", 50).toInt(), 0, 100);
    const uint32_t color = lumicast::WatermarkColor(lumicast::ReadChoice("color", lumicast::WatermarkColorCount(), 2));
    const int angle = s->value("angle", 0).toString().toInt(nullptr, 10);
    const int transparent = std::clamp(s->value("transparent", 0).toInt(), 0, 255);
    QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    const int h = lumicast::PointsToPixels(lumicast::CaptureFontSize(sizeIndex), dpi);
    lumicast::TextFont font;
    font.face = "微软雅黑";
    font.pixelHeight = h - 1;
    font.escapement = angle * 10;
    font.weight = 2;
    // The point is taken of the unturned frame, as the settings were picked.
    const int x = lumicast::PercentOf(m_width, px);
    const int y = lumicast::PercentOf(m_height, py);
    if (Runtime().DrawText(image.image, font, x, y, text.toStdString(), color, transparent) != 0) {
      // Without its watermark the photo is not saved; say so.
      lumicast::InfoBox(this, tr("S53"), tr("S54"));
      return;
    }
  }

  if (Runtime().SaveImage(image.image, path, quality) == -1) {
    failed(QString::fromStdString(path), {});
    return;
  }
  if (lumicast::AskOpenPhoto(tr("S51"), tr("S52"), QString::fromStdString(path))) win::ShellOpen(path);
}
