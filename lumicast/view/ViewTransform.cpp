/*
 * Changes the preview's matrix for zooming and fitting, maps view points back to the frame, and
 * builds the transform and size of a turned picture. The functions keep no state. QMatrix and
 * QTransform put each new operation before the existing ones, so the call written last acts on a
 * point first.
 */
#include "view/ViewTransform.h"

#include <QRect>
#include <algorithm>
#include <cmath>

namespace lumicast {

double ViewScale(const QMatrix& m) { return std::max(std::fabs(m.m11()), std::fabs(m.m21())); }

void ScaleAboutCentre(QMatrix& m, const QSize& frame, double f) {
  m.translate(frame.width() / 2, frame.height() / 2);
  m.scale(f, f);
  m.translate(-(frame.width() / 2), -(frame.height() / 2));
}

bool ZoomIn(QMatrix& m, const QSize& frame) {
  if (!(1.2 * ViewScale(m) < 6)) return false;
  ScaleAboutCentre(m, frame, 1.2);
  return true;
}

bool ZoomOut(QMatrix& m, const QSize& frame) {
  if (!(0.8 * ViewScale(m) > 0.1)) return false;
  ScaleAboutCentre(m, frame, 0.8);
  return true;
}

void OneToOne(QMatrix& m, const QSize& frame) {
  const QRect r = m.mapRect(QRect(0, 0, frame.width(), frame.height()));
  const int big = std::max(r.width(), r.height());
  if (big <= 0) return;
  // A 1920 × 1080 frame shown at 960 × 540 gives 1920 / 960 = 2; comparing the longer sides gives
  // the same after a quarter turn.
  ScaleAboutCentre(m, frame, double(std::max(frame.width(), frame.height())) / big);
}

void Fit(QMatrix& m, const QSize& frame, const QSize& view) {
  const QRect r = m.mapRect(QRect(0, 0, frame.width(), frame.height()));
  if (r.height() <= 0) return;
  const double f = double(view.height()) / r.height();
  m.scale(f, f);
  const double W = frame.width(), H = frame.height();
  // The old offset is replaced by half the view minus the mapped frame centre. An unturned 1920 ×
  // 1080 frame in an 800 × 540 view gets f = 0.5 and dx = 400 - 480 = -80, so 80 pixels are cut at
  // each side.
  const double dx = view.width() / 2 - (m.m21() * H * 0.5 + W * m.m11() * 0.5);
  const double dy = view.height() / 2 - (H * m.m22() * 0.5 + m.m12() * W * 0.5);
  m.setMatrix(m.m11(), m.m12(), m.m21(), m.m22(), dx, dy);
}

QPoint MapToImage(const QMatrix& m, const QPoint& p) {
  const double det = m.m11() * m.m22() - m.m21() * m.m12();
  if (det == 0) return p;
  const double px = p.x() - m.dx(), py = p.y() - m.dy();
  return QPoint(static_cast<int>((px * m.m22() - m.m21() * py) / det),
                static_cast<int>((m.m11() * py - m.m12() * px) / det));
}

QTransform TurnTransform(int rotation, const QSize& frame) {
  const int W = frame.width(), H = frame.height();
  QTransform t;
  switch (rotation) {
    case 1:
    case -3:
      // The turn swings the frame to negative x and the shift by H brings it back: (0, H) lands on
      // (0, 0).
      t.translate(H, 0);
      t.rotate(90);
      break;
    case 2:
    case -2:
      t.translate(W, H);
      t.rotate(180);
      break;
    case 3:
    case -1:
      t.translate(0, W);
      t.rotate(-90);
      break;
    default:
      break;
  }
  return t;
}

QSize TurnedSize(int rotation, const QSize& frame) {
  // In C++ -3 % 2 is -1, so the test is against zero to catch negative odd turns too.
  return (rotation % 2 != 0) ? frame.transposed() : frame;
}

}  // namespace lumicast
