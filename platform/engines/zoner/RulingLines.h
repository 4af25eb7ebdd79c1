// Ruling lines of tables on 1-bit images: long horizontal and vertical ink
// runs picked out by morphological opening, and the bands of rows
// or columns they form. Shared by zoner (cells) and blockcut (where tables
// are on a page).
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace rules {

// Unpacks packed 1-bit rows (bit 1 = black) to 8-bit, 255 = ink; the whole
// page or the part `region` of it.
cv::Mat Unpack(const uint8_t* bits, int width, int height);
cv::Mat Unpack(const uint8_t* bits, int width, int height, const cv::Rect& region);
// Half size, a pixel inked when any of its 2 x 2 pixels is: thin rules stay.
cv::Mat UnpackHalf(const uint8_t* bits, int width, int height);
// Packs 8-bit (non-zero = ink) back into packed rows.
void Pack(const cv::Mat& ink, uint8_t* bits);

// The first index from `x` on where an 8-bit row holds ink (non-zero), or
// with `ink` false paper; `width` when there is none. Paper is skipped
// eight bytes at a time.
int NextInk(const uint8_t* row, int x, int width, bool ink);

struct LineMasks {
  cv::Mat horizontal;  // 255 on rules running across
  cv::Mat vertical;    // 255 on rules running down
};
// Ink in straight runs of at least minLength pixels. Rules broken by a
// pixel or two (scanning, binarisation) are bridged first. `ink` holds 0 for
// paper and one other value for ink (as Unpack gives); the masks are what
// OpenCV's closing by 3 and opening by minLength (rectangular elements,
// default anchors and borders) give, ANDed with the ink, worked out from the
// runs of the rows and columns.
LineMasks FindRulingLines(const cv::Mat& ink, int minLength);

// A band of neighbouring rows (or columns) carrying a rule: [from, to].
struct Band {
  int from;
  int to;
  int Width() const { return to - from + 1; }
};
// Rows of `mask` (or columns, when `columns`) holding at least `minInk`
// rule pixels, grouped into bands; bands closer than `join` are one rule.
std::vector<Band> RuleBands(const cv::Mat& mask, bool columns, int minInk, int join);

}  // namespace rules
