// The line pipeline: one 1-bit line image expanded to bytes, its text rows
// found, slant corrected, runs prepared and segmented, the records
// classified.
#include <algorithm>

#include "engine_state.h"
#include "line_classify.h"
#include "line_driver.h"
#include "line_prepare.h"
#include "segment_runs.h"

namespace idscanx {

// A rejected size returns 0 before the workspace is touched. The 499-row limit also keeps y inside
// rowSums.
int SegmentLineImage(SegmentWorkspace* ws, const uint8_t* bits, int width, int height, int mode) {
  // Profiles hold 4000 columns: a wider line is not read.
  if (!ws || !bits || width < 2 || width > kMaxProfileColumns || height < 2 || height > 499) return 0;
  ws->recordCount = 0;
  // Byte rows are padded to a multiple of 8 columns that stay paper: width 13 gives stride 16 from
  // 2 source bytes.
  const int stride = (width + 7) & ~7;
  const int srcStride = (width + 7) / 8;
  ws->stride = stride;
  ws->imageHeight = height;
  ws->lineWidth = width;
  ws->image.assign(size_t(stride) * size_t(height), 0);
  long total = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = bits + size_t(y) * size_t(srcStride);
    uint8_t* dst = ws->image.data() + size_t(y) * size_t(stride);
    int n = 0;
    for (int x = 0; x < width; ++x) n += dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
    ws->rowSums[y] = n;
    total += n;
  }
  if (total == 0) return 0;
  const long mean = total / height;
  // The top drops rows with at most half the mean ink; the bottom drops them only if they also
  // hold under 5 pixels. With mean 12, a row of 6 goes at the top but stays at the bottom.
  int top = 0;
  while (top < height - 1 && ws->rowSums[top] <= mean / 2) ++top;
  int bottom = height - 1;
  while (bottom > top && ws->rowSums[bottom] <= mean / 2 && ws->rowSums[bottom] < 5) --bottom;
  ws->textTop = top;
  ws->textBottom = bottom;
  ws->textHeight = bottom - top + 1;

  // Must precede PrepareLineRuns, whose column profiles are taken from the sheared pixels.
  ws->slantClass = CorrectSlant(ws->image.data(), stride, height);
  PrepareLineRuns(*ws);
  SegmentRuns(*ws, ws->runCount, mode);
  for (int i = 0; i < ws->recordCount; ++i) {
    ws->records[i].lineTop = uint16_t(top);
    ws->records[i].lineHeight = uint16_t(ws->textHeight);
  }
  return ws->recordCount;
}

// Classifies on the image as the preparation left it, slant corrected and underlines erased. A
// classifier failure of -1 is returned as 0 characters.
int RecognizeLineImage(int height, SegmentWorkspace* ws, const uint8_t* bits, int width) {
  const int mode = Engine().recognitionMode;
  const int count = SegmentLineImage(ws, bits, width, height, mode);
  if (count == 0) return 0;
  const int n = ClassifyLineRecords(ws->records, ws->image.data(), ws->stride, count, mode, kMaxLineRecords);
  return std::max(n, 0);
}

}  // namespace idscanx
