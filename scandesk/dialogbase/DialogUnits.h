// Dialog-template units to pixels, for the program's dialog font ("MS Shell
// Dlg" 8 at 96 dpi: 6 x 13 base units), so templates keep their proportions.
#pragma once

#include <QRect>
#include <QSize>

namespace dlu {

int X(int units);
int Y(int units);
inline QSize Size(int w, int h) { return QSize(X(w), Y(h)); }
inline QRect Rect(int x, int y, int w, int h) { return QRect(X(x), Y(y), X(w), Y(h)); }

}  // namespace dlu
