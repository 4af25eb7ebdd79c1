#include "annotation/Shapes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace {
QPen ShapePen(double width, const QColor& color) {
  // Whole widths only: 3.75 draws 3 wide, below 1 the thinnest line.
  return QPen(QBrush(color), static_cast<int>(width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
bool Unset(const QRect& r) { return r.left() == -1 || r.top() == -1 || r.right() == -1 || r.bottom() == -1; }
}  // namespace

void shapeRectangle::draw(QPainter* painter) {
  if (Unset(rect)) return;
  painter->setPen(ShapePen(penWidth, color));
  painter->drawRects(&rect, 1);
}

void shapeOval::draw(QPainter* painter) {
  if (Unset(rect)) return;
  painter->setPen(ShapePen(penWidth, color));
  painter->drawEllipse(rect);
}

void shapeLine::draw(QPainter* painter) {
  painter->setPen(ShapePen(penWidth, color));
  painter->setRenderHint(QPainter::Antialiasing, true);
  if (!points.empty()) painter->drawPolyline(points.data(), static_cast<int>(points.size()));
}

void shapeText::draw(QPainter* painter) {
  QFont font("Microsoft YaHei");
  if (pointSize > 0) font.setPointSize(pointSize);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  painter->setFont(font);
  painter->setPen(color);
  // The whole text on one line (more only where it holds line breaks): the
  // box is the text's own, rounded up, and nothing wraps inside it.
  constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
  const QRectF box = QFontMetricsF(font).boundingRect(QRectF(left, top, 0, 0), kFlags, text);
  const int w = static_cast<int>(std::ceil(box.width()));
  const int h = static_cast<int>(std::ceil(box.height()));
  right = left + w - 1;
  bottom = top + h - 1;
  painter->drawText(QRectF(left, top, w, h), kFlags, text);
}
