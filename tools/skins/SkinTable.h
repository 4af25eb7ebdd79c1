// The skin image set: every file the program's windows name under
// "resource\image\", with its size and how it is drawn.
//
// To add a file, add a row to SkinTable() in SkinTable.cpp with the path as
// the program spells it (backslashes, case and spelling kept), its size in
// pixels and a drawing from Painting.h; Set4() adds the usual "normal",
// "hover", "down" and "disabled" images of a tool button at once.
#pragma once

#include <QPainter>
#include <QSize>
#include <functional>
#include <string>
#include <vector>

namespace skins {

struct SkinFile {
  // As the system spells it, relative to "resource\image\".
  std::string path;
  QSize size;
  // Draws frame `frame` (0 for still images) onto a transparent surface.
  std::function<void(QPainter&, const QSize&, int frame)> draw;
  int frames = 1;     // more than 1: an animated GIF
  int delayCs = 0;    // frame delay of an animation, hundredths of a second
};

std::vector<SkinFile> SkinTable();

}  // namespace skins
