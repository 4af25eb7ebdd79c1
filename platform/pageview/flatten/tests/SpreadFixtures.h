// Photographed books with a known curl, for the flattening tests and
// benchmark: flat pages of "text" (lines of word blocks, or vertical
// columns) bent over a sheet rising from the gutter, seen by a camera above
// the middle of a dark desk.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace spreadfix {

struct Spec {
  cv::Size frame{2448, 1836};
  cv::Size page{1000, 1380};  // one flat page, desk pixels
  double curl = 0.12;         // highest point of the sheet / page width
  double camera = 1.1;        // camera height / frame width
  bool spread = true;         // two pages; false: one page, its left edge at the middle
  int lines = 32;             // text lines (or columns) per page; 0 for a blank page
  bool vertical = false;      // vertical columns of text instead of lines
  double tilt = 0;            // degrees the book lies turned counter-clockwise on the desk
  unsigned seed = 7;
  // The foot's corner at the gutter bends away from the camera: the page's
  // bottom edge rises towards the gutter by this share of the page's height
  // over the share footWidth of its width next to the gutter.
  double footLift = 0;
  double footWidth = 1.0 / 6;
  // The lifted foot carries the paper above it along: the page's lower
  // quarter next to the gutter is drawn up into the risen edge, so that the
  // lines there curve up towards the gutter; false hides the paper below
  // the edge instead.
  bool footDrawsLinesUp = false;
  // The pages' own pictures (8-bit, 3 channels, of the page's size; left,
  // then right) in place of drawn lines; the lines handed back are then
  // those of a page of `lines` lines.
  cv::Mat pictures[2];
};

struct Rendered {
  cv::Mat image;
  double gutterX = 0;                          // image column of the gutter (before the tilt)
  std::vector<std::vector<cv::Point2f>> left;  // each page's lines (or columns) in the image
  std::vector<std::vector<cv::Point2f>> right;
};

Rendered Render(const Spec& spec);

// Centres of the text lines across vertical strips of a page image: one
// vector of line heights per strip (same order). Strips that do not show
// `lines` lines are left out; lines < 0 keeps those of the most common count.
std::vector<std::vector<double>> LineHeightsPerStrip(const cv::Mat& page, int lines, int strips);
// Largest spread of one line's height across the strips, less its straight
// trend (a level or evenly sloped line gives 0).
double Bend(const std::vector<std::vector<double>>& perStrip);
// Same for vertical columns (their x across horizontal strips).
double ColumnBend(const cv::Mat& page, int columns, int strips);
// Mean angle of the text lines across the strips, in degrees, counter-
// clockwise positive; NaN when the lines are not found in most strips.
double LineTilt(const cv::Mat& page, int lines, int strips);
// The bend of the rendered lines in the photo itself.
double SourceBend(const std::vector<std::vector<cv::Point2f>>& lines);

}  // namespace spreadfix
