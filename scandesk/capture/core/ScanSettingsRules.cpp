/*
 * Maps stored setting numbers to codes and exposure choices. A colour or scan-type number outside
 * its table gives nullopt, while an unknown process mode falls back to book.
 */
#include "capture/core/ScanSettingsRules.h"

namespace capture {

std::optional<int> ColorCodeOfClrMode(int clrMode) {
  static constexpr int kCodes[] = {1, 2, 3, 6, 5};
  if (clrMode < 0 || clrMode > 4) return std::nullopt;
  return kCodes[clrMode];
}

std::optional<int> CaptureTargetOfScanType(int scanType) {
  static constexpr int kTargets[] = {3, 0, 2, 1};
  if (scanType < 0 || scanType > 3) return std::nullopt;
  return kTargets[scanType];
}

int NormalizeProcessMode(int mode) { return mode >= 1 && mode <= 4 ? mode : kBook; }

ExposureChoice ExposureForProcessMode(int mode, int cameraModel, bool atStartUp) {
  switch (NormalizeProcessMode(mode)) {
    case kCertificate:
    case kCard: {
      const bool certificate = mode == kCertificate;
      if (atStartUp) {
        // At start-up other models leave the exposure as it is.
        if (cameraModel == 2) return {false, certificate ? -14 : -12};
        return {};
      }
      if (cameraModel == 2 || cameraModel == 15) return {false, certificate ? -14 : -12};
      if (cameraModel == 1) return {false, certificate ? -4 : -3};
      return {};
    }
    // Book, document and online recognition end here, and so does mode 7, normalised to 0.
    default:
      return {true, std::nullopt};
  }
}

}  // namespace capture
