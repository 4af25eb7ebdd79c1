// The preview's view transform operations (frame pixels to view pixels) and
// the rotation the picture is shown with.
#pragma once

#include <QMatrix>
#include <QSize>
#include <QTransform>

namespace lumicast {

inline QTransform ToTransform(const QMatrix& m) { return QTransform(m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()); }

// The scale whatever the rotation: the larger of |m11| and |m21|.
double ViewScale(const QMatrix& m);

// Scales about the frame centre (integer halves of the frame size).
void ScaleAboutCentre(QMatrix& m, const QSize& frame, double f);

// Zoom steps; false when the step would leave the limits (nothing changes).
bool ZoomIn(QMatrix& m, const QSize& frame);
bool ZoomOut(QMatrix& m, const QSize& frame);
// One frame pixel to one view pixel, about the frame centre.
void OneToOne(QMatrix& m, const QSize& frame);
// Fills the view's height, centred.
void Fit(QMatrix& m, const QSize& frame, const QSize& view);

// Maps a view point to frame coordinates through the inverse, truncated.
QPoint MapToImage(const QMatrix& m, const QPoint& viewPoint);

// Quarter turns to the shown rotation: 1 and -3 clockwise, 2 and -2 half,
// 3 and -1 counterclockwise, 0 none.
inline int Rotation(int quarterTurns) { return quarterTurns % 4; }
// The transform that shows a frame of `frame` size turned by `rotation`,
// with the turned picture's top left at the origin.
QTransform TurnTransform(int rotation, const QSize& frame);
// The turned picture's size.
QSize TurnedSize(int rotation, const QSize& frame);

}  // namespace lumicast
