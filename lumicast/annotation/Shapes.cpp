#include "annotation/Shapes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>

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
  const QFontMetricsF metrics(font);
  const double w = metrics.horizontalAdvance(text);
  const double h = metrics.height();
  right = left + static_cast<int>(w) - 1;
  bottom = top + static_cast<int>(h) - 1;
  painter->drawText(QRectF(left, top, static_cast<int>(w), static_cast<int>(h)), text);
}
