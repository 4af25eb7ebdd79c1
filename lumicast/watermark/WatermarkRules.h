// The rules of the photo watermark and photo naming, apart from widgets.
#pragma once

#include <cstdint>
#include <string>

namespace lumicast {

// Entries of the size list.
inline constexpr int kFontSizeCount = 13;
// The dialog's size list: index 8 and any index off the list give 26.
int DialogFontSize(int index);
// The capture's size list: any index off the list gives 0.
int CaptureFontSize(int index);
// Save quality for the runtime by `image_quality`.
int SaveQuality(int imageQuality);

// The angle of a click on the dial at (a, b) from its centre, degrees
// counterclockwise with 0 to the right: straight up 90, down 270.
double DialAngle(int a, int b);

// The watermark point on the unturned frame: percentages of its size.
inline int PercentOf(int size, int percent) { return size * percent / 100; }

// Pixel height of a point size at `dpi`, rounded.
int PointsToPixels(int points, double dpi);

// "<folder>/<number>.jpg", the number with at least three digits.
std::string PhotoPath(const std::string& folder, int number);

// red + green * 256 + blue * 65536 of the framework's colour name at
// `index`; black off the list.
uint32_t WatermarkColor(int index);
// Entries of that list.
int WatermarkColorCount();

}  // namespace lumicast
