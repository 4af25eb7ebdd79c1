/*
 * Moves character boxes from the line's own frame into page coordinates; boxes of a vertical line
 * are also turned a quarter, which swaps width and height.
 */
#include "LineRecognition.h"
#include "RecognitionSeam.h"

void Card_ToPageCoordinates(CharRecord* records, int n, const LineImage& line, int vertical) {
  const int T = line.top, L = line.left, R = line.right;
  for (int i = 0; i < n; ++i) {
    CharRecord& r = records[i];
    if (vertical == 0) {
      r.rowTop = static_cast<int16_t>(r.rowTop + T);
      r.top = static_cast<int16_t>(r.top + T);
      r.left = static_cast<int16_t>(r.left + L);
      r.rowLeft = static_cast<int16_t>(r.rowLeft + L);
      r.flags = static_cast<uint8_t>(r.flags & ~kCharVerticalLine);
    } else {
      // Copied first, because the writes below overwrite fields that are still to be read.
      const int16_t rowTop = r.rowTop, rowLeft = r.rowLeft, top = r.top, left = r.left;
      const int16_t height = r.height, width = r.width;
      r.flags = static_cast<uint8_t>(r.flags | kCharVerticalLine);
      // Line row 0 lies at page column R: with R = 200, top 10 and height 20, left becomes 171 and
      // the box ends at 190.
      r.rowLeft = static_cast<int16_t>(R - rowTop - r.rowExtent + 1);
      r.rowTop = static_cast<int16_t>(rowLeft + T);
      r.top = static_cast<int16_t>(left + T);
      r.left = static_cast<int16_t>(R - top - height + 1);
      r.height = width;
      r.width = height;
    }
  }
}
