// Rendered pages of known text in each recognition language, for the line
// engines' tests and benchmark: blocks of lines in a given font at 300 dpi,
// horizontal or in vertical columns read right to left. Needs a
// QGuiApplication; pack them with testpages::Pack.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace textpages {

enum class Script { Simplified, Traditional, English, Japanese, Korean };

struct TextBlock {
  QRect box;                   // inclusive page box
  bool vertical = false;
  std::vector<QString> lines;  // the rendered text, line by line (columns)
};

struct TextPage {
  QImage image;  // Format_Grayscale8, white
  std::vector<TextBlock> blocks;
};

// A white page at 300 dpi.
QImage Blank(int width, int height);

// `lines` sentences of the script's sample text, broken to the box.
std::vector<QString> SampleLines(Script script, int lines, int seed = 0);

// Blocks of sample text, one under the other, `linesPerBlock` lines each;
// with `blankBetween` an empty block (no ink) sits between the first two.
// Lines and blocks that would run off the page are left out. `seed` picks
// where in the sample text the blocks start.
TextPage HorizontalPage(Script script, int width, int height, int blocks, int linesPerBlock,
                        bool blankBetween = false, int pixelSize = 44, int seed = 0);
// One block of vertical columns, right to left.
TextPage VerticalPage(Script script, int width, int height, int columns, int pixelSize = 48);

// Characters that differ between `got` and `want` (edit distance over code
// points, white space ignored) over the length of `want`.
double CharacterErrorRate(const QString& got, const QString& want);

}  // namespace textpages
