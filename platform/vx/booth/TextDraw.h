// Text drawn into runtime images (the photo watermark): a font description
// resolved to an installed face, rotated about the text point and blended
// with a transparency.
#pragma once

#include <cstdint>
#include <string>

namespace vxbooth {

struct TextFontSpec {
  std::string face;     // wanted face; a CJK face stands in when it is missing
  int height = 0;       // character height in pixels
  int escapement = 0;   // tenths of a degree, counterclockwise
  int weight = 0;       // 1..1000 as the font weights count; below 100 regular
};

// The face text is drawn with: `wanted` when installed, else the first
// installed CJK face; empty when there is none (or no font system).
std::string ResolveFace(const std::string& wanted);

// Draws UTF-8 `text` into a 1-channel (grey) or 3-channel (blue, green, red)
// buffer with its top left at (x, y), turned about that point. `color` is
// 0x00BBGGRR; `transparency` 0 (opaque) to 255 (invisible). 0 when drawn,
// -1 on a bad argument or when no font can be found.
int DrawTextOnPixels(uint8_t* pixels, int width, int height, int stride, int channels, const TextFontSpec& font,
                     int x, int y, const std::string& text, uint32_t color, int transparency);

}  // namespace vxbooth
