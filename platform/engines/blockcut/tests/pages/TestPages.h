// Rendered test pages with a known layout, for the segmentation, skew and
// table tests: text lines at a known angle, two text columns, a page with a
// picture, a ruled table of known rows and columns, vertical CJK columns.
// Pages are drawn at 300 dpi with Qt (needs a QGuiApplication) and packed to
// 1-bit rows (bit 1 = black).
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

namespace testpages {

struct PackedPage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;
  int Stride() const { return (width + 7) / 8; }
  bool Black(int x, int y) const {
    return (bits[static_cast<size_t>(y) * Stride() + x / 8] >> (7 - x % 8)) & 1;
  }
};

// Pixels darker than `threshold` become black.
PackedPage Pack(const QImage& image, int threshold = 128);
QImage Unpack(const PackedPage& page);

// A block the segmentation should find, with the kind it should get.
struct Expected {
  QRect box;
  int type;  // blockcut type: 0 text, 1 picture, 3 vertical text, 4 table
};

struct Page {
  QImage image;  // Format_Grayscale8, white background
  std::vector<Expected> blocks;  // in reading order
};

// A copy of a white-background page turned by `degrees` about its centre
// (positive: clockwise on screen), same size, corners filled white.
QImage Turned(const QImage& upright, double degrees);
// Lines of running text over most of the page, turned by `degrees`
// (positive: clockwise on screen, lines falling to the right).
QImage TextLinesPage(int width, int height, double degrees);
// Two columns of paragraphs under a heading across both.
Page TwoColumnPage();
// A paragraph, a halftone picture, another paragraph.
Page PicturePage();
// A paragraph above a ruled table of rows x columns with a word in every
// cell; `mergeFirstColumn` merges the first column's cells of rows 1 and 2.
struct TablePage {
  Page page;
  QRect table;                  // the table's outer frame
  std::vector<QRect> cells;     // inner boxes, row by row (the merged cell once)
  int rows = 0, columns = 0;
};
TablePage RuledTablePage(int rows, int columns, bool mergeFirstColumn = false);
// Vertical Japanese columns, read right to left.
Page VerticalTextPage();

// An A4 page at 300 dpi (2480 x 3508): a heading, two text columns, a
// picture across the page and a ruled table of 5 x 4 cells.
Page MixedA4Page();

// Overlap of two boxes over the smaller one's area (0 to 1).
double Overlap(const QRect& a, const QRect& b);

}  // namespace testpages
