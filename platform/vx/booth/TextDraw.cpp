/*
 * Resolves a face name against the installed fonts, then paints text straight into the caller's
 * pixels. DrawTextOnPixels checks its arguments first, asks ResolveFace for a face and returns -1
 * before touching the buffer if either step fails. The QImage wraps the buffer without copying, so
 * the pixels must stay valid for the whole call and the painted result needs no copying back.
 */
#include "TextDraw.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace vxbooth {

std::string ResolveFace(const std::string& wanted) {
  // Fonts need the application's font system.
  if (QGuiApplication::instance() == nullptr) return {};
  const QStringList families = QFontDatabase().families();
  const QString want = QString::fromStdString(wanted);
  if (!want.isEmpty() && families.contains(want, Qt::CaseInsensitive)) return wanted;
  for (const char* cjk : {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "AR PL UMing CN", "Noto Sans CJK TC"})
    if (families.contains(cjk, Qt::CaseInsensitive)) return cjk;
  return {};
}

int DrawTextOnPixels(uint8_t* pixels, int width, int height, int stride, int channels, const TextFontSpec& font,
                     int x, int y, const std::string& text, uint32_t color, int transparency) {
  if (pixels == nullptr || width <= 0 || height <= 0 || (channels != 1 && channels != 3) ||
      stride < width * channels || font.height <= 0 || transparency < 0 || transparency > 255)
    return -1;
  const std::string face = ResolveFace(font.face);
  if (face.empty()) return -1;
  // The painter works on the buffer in place.
  QImage target(pixels, width, height, stride, channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
  QFont f(QString::fromStdString(face));
  f.setPixelSize(font.height);
  // Maps the 100..1000 scale onto Qt's 0..99: 400 gives 300 * 99 / 800 = 37, 700 gives 74, and
  // 1000 gives 111, which is clamped to 99.
  if (font.weight >= 100) f.setWeight(QFont::Weight(qBound(0, (font.weight - 100) * 99 / 800, 99)));
  QPainter p(&target);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(f);
  p.setOpacity((255 - transparency) / 255.0);
  p.setPen(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  p.translate(x, y);
  // Qt turns clockwise for positive angles, hence the minus sign: 900 becomes -90 degrees. The
  // translation comes first so that (x, y) is the pivot.
  p.rotate(-font.escapement / 10.0);
  p.drawText(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromUtf8(text.c_str()));
  return 0;
}

}  // namespace vxbooth
