// What the scan settings' stored choices mean: colour codes, capture
// targets, and the camera exposure and page-mode rules of the process modes.
#pragma once

#include <optional>

namespace capture {

// ClrMode "0".."4" (radios 1076..1080): colour 1, grey 2, black and white 3,
// remove background 6, white-paper seal 5. Nullopt outside 0..4.
std::optional<int> ColorCodeOfClrMode(int clrMode);
// ScanType "0".."3" (append, insert before, insert after, replace): capture
// targets 3, 0, 2, 1. Nullopt outside 0..3.
std::optional<int> CaptureTargetOfScanType(int scanType);

// Process modes (TQProcessMode): 0 book, 1 certificate, 2 card, 3 document,
// 4 online recognition; anything else acts as book.
enum ProcessMode : int { kBook = 0, kCertificate = 1, kCard = 2, kDocument = 3, kOnline = 4 };
int NormalizeProcessMode(int mode);

// The exposure a process-mode button sets: automatic, a fixed value (log2
// seconds) or nothing.
struct ExposureChoice {
  bool automatic = false;
  std::optional<int> value;
};
// `atStartUp`: the start-up restore, which fixes the exposure for model 2
// only; the buttons also know models 15 and 1.
ExposureChoice ExposureForProcessMode(int mode, int cameraModel, bool atStartUp);

// Double and single page are refused while the mode holds keep source.
inline bool HoldsKeepSource(int mode) { return mode == kCertificate || mode == kCard; }

}  // namespace capture
