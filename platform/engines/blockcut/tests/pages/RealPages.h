// Pages as a document camera or a scanner delivers them, for the
// binarisation, skew and segmentation tests: a light page on a desk (grey
// texture or flat dark surround, soft light fall-off, perspective, JPEG
// noise), blank pages with show-through, faint text, bold CJK headings,
// columns whose paragraph gaps line up, and sparse pages. Grey images at
// 300 dpi (Format_Grayscale8); needs a QGuiApplication.
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

#include "TestPages.h"

namespace testpages {

struct Photo {
  int surround = 40;        // grey of the desk
  bool texture = true;      // wood-like grain on the desk, else flat
  int margin = 180;         // desk pixels on every side of the page
  double falloff = 0.15;    // light lost towards the lower right corner
  double keystone = 0.0;    // top edge shorter than the bottom by this part
  double degrees = 0.0;     // roll of the page (positive: clockwise)
  int jpegQuality = 80;     // 0: no JPEG round trip
};
// `page` (white paper) photographed on a desk; the result is larger by the
// margin on each side. PhotoOffset gives where the page's top left lands
// when the page is neither turned nor keystoned.
QImage Photographed(const QImage& page, const Photo& photo);
inline QPoint PhotoOffset(const Photo& photo) { return {photo.margin, photo.margin}; }

// A blank page through whose paper the mirrored `behind` shows, its darkest
// pixel `darkest` (255 paper).
QImage ShowThrough(const QImage& behind, int darkest);
// `page` with its ink lightened so that its darkest pixel is `darkest`.
QImage Faint(const QImage& page, int darkest);

// Body text under a bold CJK heading about 65 pixels high whose strokes are
// long enough to pass for rules. blocks: heading, body.
Page CjkHeadingPage();

// A heading across two columns of three paragraphs each, the paragraph gaps
// level across the columns. blocks: heading, then the left column's
// paragraphs, then the right column's. `vertical`: the mirror in vertical
// writing, a heading column on the right across two tiers, each tier's
// paragraphs read right to left.
Page AlignedColumnsPage(bool vertical);

// A Korean heading and two short lines of text, nothing else.
Page SparseKoreanPage();

// A page of classical Chinese prose set vertically in `family` (a Song or
// Hei face), right to left: a title column of larger type, then the body
// columns, its punctuation 、。，「」《》 in the vertical forms of print.
// `text` is what it reads, title first, in the ordinary forms.
struct TextImage {
  QImage image;
  QString text;
};
TextImage VerticalChinesePage(bool traditional, const char* family, int pixelSize = 46);
// The same text set horizontally in lines, for comparison.
TextImage HorizontalChinesePage(bool traditional, const char* family, int pixelSize = 46);

// Two pages photographed as an open book on a desk: side by side, the paper
// curling down into the fold (lines bend towards the gutter), a shadow and
// a dark seam along the fold. The pages are white and of one size.
QImage OpenBook(const QImage& left, const QImage& right, const Photo& photo);

}  // namespace testpages
