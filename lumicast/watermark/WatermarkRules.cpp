/*
 * Holds the arithmetic behind the watermark and the photo names: list indexes become font sizes
 * and packed colours, a quality choice becomes the runtime's value, and clicks become angles. The
 * functions keep no state, and those that take an index or choice give a fixed fallback for one
 * they do not know.
 */
#include "watermark/WatermarkRules.h"

#include <QColor>
#include <QStringList>
#include <array>
#include <cmath>
#include <cstdio>

namespace lumicast {
namespace {
constexpr std::array<int, kFontSizeCount> kPoints = {11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}

int DialogFontSize(int index) {
  if (index < 0 || index >= static_cast<int>(kPoints.size())) return 26;
  return kPoints[index];
}

int CaptureFontSize(int index) {
  if (index < 0 || index >= static_cast<int>(kPoints.size())) return 0;
  return kPoints[index];
}

int SaveQuality(int imageQuality) {
  switch (imageQuality) {
    case 0:
      return 128;
    case 1:
      return 256;
    case 2:
      return 512;
    default:
      return 0;
  }
}

double DialAngle(int a, int b) {
  // Screen y grows downward; the dial counts counterclockwise.
  if (a == 0 && b == 0) return 0;
  // A click straight down, (0, 10), gives -90 here and 270 after the next step.
  double deg = std::atan2(-static_cast<double>(b), static_cast<double>(a)) * 180.0 / M_PI;
  if (deg < 0) deg += 360;
  return deg;
}

// For example, 26 points at 96 dpi is 34.67, rounded to 35.
int PointsToPixels(int points, double dpi) { return static_cast<int>(std::lround(points * dpi / 72.0)); }

std::string PhotoPath(const std::string& folder, int number) {
  char digits[16];
  // The format pads but never cuts: 7 gives 007 and 1234 stays 1234.
  std::snprintf(digits, sizeof digits, "%03d", number);
  return folder + "/" + digits + ".jpg";
}

int WatermarkColorCount() { return QColor::colorNames().size(); }

uint32_t WatermarkColor(int index) {
  const QStringList names = QColor::colorNames();
  if (index < 0 || index >= names.size()) return 0;
  const QColor c(names.at(index));
  // Each part is at most 255, so the three never overlap: red 255, green 165, blue 0 gives 255 +
  // 42240 = 42495.
  return static_cast<uint32_t>(c.red()) + static_cast<uint32_t>(c.green()) * 256u +
         static_cast<uint32_t>(c.blue()) * 65536u;
}

}  // namespace lumicast
