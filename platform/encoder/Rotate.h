// Quarter and half turns of one 8-bit picture plane.
#pragma once

#include <cstdint>

namespace encoder {

// Turns the w x h plane `src` by `degrees` clockwise (90, 180 or 270) into
// `dst`, which is h x w for a quarter turn and w x h for a half turn.
void RotatePlane(const uint8_t* src, int srcStride, int w, int h, uint8_t* dst, int dstStride, int degrees);

}  // namespace encoder
