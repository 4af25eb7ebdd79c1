/*
 * Lays text out with Qt into a transparent patch that holds its turned box, and blends such a
 * patch into page pixels. The patch carries its place on the page in its origin, which the burning
 * step reads to pick the rows and columns to change. A null image means nothing to draw, and
 * burning it leaves the page as it was.
 */
#include "pageview/view/Watermark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pageview {

WatermarkPatch RenderWatermark(const WatermarkStyle& style, const cv::Size& pageSize, const QString& now) {
  WatermarkPatch out;
  if (style.type != 1 && style.type != 2) return out;
  if (style.size <= 0 || pageSize.width <= 0 || pageSize.height <= 0) return out;
  const QString text = style.type == 1 ? QString::fromStdString(style.text) : now;
  if (text.isEmpty()) return out;
  const int alpha = std::clamp(style.alpha, 0, 255);
  if (alpha == 255) return out;

  // A CJK face first: page texts and time formats are Chinese as often as not.
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  // Size 50 on a page 2000 pixels wide gives 100 pixels; the lower bound keeps the pixel size
  // positive on narrow pages.
  font.setPixelSize(std::max(1, std::min(style.size, 200) * pageSize.width / 1000));
  const QFontMetricsF metrics(font);
  const QRectF box = metrics.boundingRect(text);
  const double r = style.angle * M_PI / 180.0;
  const double c = std::abs(std::cos(r)), s = std::abs(std::sin(r));
  // Bounds of the turned box plus two spare pixels: a 100 by 20 box at 30 degrees needs 99 by 70.
  const int w = static_cast<int>(std::ceil(box.width() * c + box.height() * s)) + 2;
  const int h = static_cast<int>(std::ceil(box.width() * s + box.height() * c)) + 2;
  out.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  out.image.fill(Qt::transparent);
  {
    QPainter p(&out.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setOpacity((255 - alpha) / 255.0);
    p.setPen(QColor(GetRValue(style.colour), GetGValue(style.colour), GetBValue(style.colour)));
    p.translate(w / 2.0, h / 2.0);
    p.rotate(-style.angle);  // Qt turns clockwise on screen
    // The box is relative to the baseline start, so its left and top are taken off to centre the
    // text on the turning point.
    p.drawText(QPointF(-box.width() / 2 - box.left(), -box.height() / 2 - box.top()), text);
  }
  // Negative when the patch is larger than the page; burning clips it.
  out.origin = QPoint((pageSize.width - w) / 2, (pageSize.height - h) / 2);
  return out;
}

void BurnWatermark(const WatermarkPatch& patch, cv::Mat& bgr) {
  if (patch.image.isNull() || bgr.empty() || bgr.type() != CV_8UC3) return;
  const cv::Rect page(0, 0, bgr.cols, bgr.rows);
  const cv::Rect area = cv::Rect(patch.origin.x(), patch.origin.y(), patch.image.width(), patch.image.height()) & page;
  for (int y = area.y; y < area.br().y; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(patch.image.constScanLine(y - patch.origin.y()));
    auto* dst = bgr.ptr<cv::Vec3b>(y);
    for (int x = area.x; x < area.br().x; ++x) {
      const QRgb p = src[x - patch.origin.x()];
      // Premultiplied channels never exceed a, so the sums below stay within 255: 60 at alpha 128
      // over 200 gives 60 + 99 = 159.
      const int a = qAlpha(p);
      if (a == 0) continue;
      cv::Vec3b& d = dst[x];
      // Premultiplied: result = colour + page * (1 - alpha).
      d[0] = static_cast<uchar>(qBlue(p) + d[0] * (255 - a) / 255);
      d[1] = static_cast<uchar>(qGreen(p) + d[1] * (255 - a) / 255);
      d[2] = static_cast<uchar>(qRed(p) + d[2] * (255 - a) / 255);
    }
  }
}

}  // namespace pageview
