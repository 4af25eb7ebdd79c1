// Deskew before recognition: blockcut measures the slope of the text lines
// on the packed page; a slope worth correcting turns bilevel pages by two
// shears of the packed bits and grey and colour pages by an exact rotation
// of the bitmap, after which the page's layout root starts afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engines/blockcut/blockcut.h"
#include "image/OcrPageImage.h"
#include "win/types.h"

namespace ocr {

class CImageBound;

// Measures and, when worth it, straightens `page`; then replaces `root`
// by a fresh page root (not when `skew` is null). `sealMode` binarises
// 24-bit pages with red seals separated, the seal region going into the
// root. True when the page was rotated (the page-rewritten case).
bool DeskewPage(OcrPageImage& page, std::unique_ptr<CImageBound>& root, bool sealMode,
                SkewProc skew);

// Writes the page turned by the slope q / p into `destination`: for a
// bilevel page a zero-filled block of the packed page's size that receives
// the sheared rows inside `rect` less 9 pixels at the right and bottom;
// for a grey or colour page a copy of the bitmap, reallocated to the turned
// size. p >= 0 turns clockwise, p < 0 the other way. 0 on success.
int RotatePageByRatio(const OcrPageImage& page, HGLOBAL destination, int32_t p, int32_t q,
                      const RECT& rect);

// Turns an 8- or 24-bit packed bitmap in place by `angle` radians
// (positive: clockwise on screen) with nearest-neighbour sampling; the
// bitmap grows to hold the whole turned picture, new corners white.
// 0 on success, 1 for a null handle or another depth, 2 when memory runs
// out (the bitmap is then unchanged).
int RotateDibByAngle(HGLOBAL dib, double angle);

// The shear offsets S(t), t = 0 .. steps: S grows by one about every p / q
// positions (p >= 5 q > 0).
std::vector<int32_t> ShearOffsets(int32_t p, int32_t q, int32_t steps);

}  // namespace ocr
