/*
 * Builds the size texts shown for a camera model and turns a chosen list index back into a camera
 * resolution index. Both directions use the same test for the extra first entry, so the shift by
 * one stays consistent.
 */
#include "capture/core/ResolutionList.h"

#include <algorithm>

namespace capture {

namespace {
std::u16string SizeText(int w, int h) {
  const std::string s = std::to_string(w) + "*" + std::to_string(h);
  return {s.begin(), s.end()};
}
}  // namespace

bool HasExtraResolutionEntry(int model) {
  switch (model) {
    case 0: case 2: case 4: case 6: case 8: case 13: case 14: case 15: return false;
    default: return true;
  }
}

bool HasFixedResolution(int model) { return model == 2 || model == 4 || model == 6 || model == 8; }

ResolutionListing ListResolutions(int model, const std::vector<std::pair<int, int>>& sizes, int settingsIndex) {
  ResolutionListing out;
  out.selected = std::max(settingsIndex, 0);
  if (HasFixedResolution(model)) {
    // Index 5 replaces the stored setting here, before the check for an empty size list.
    out.selected = 5;
    out.fixed = true;
  }
  if (sizes.empty()) return out;
  if (HasExtraResolutionEntry(model)) {
    const bool large = model == 1 || (model >= 9 && model <= 12);
    out.entries.push_back(large ? SizeText(4898, 3672) : SizeText(0, 0));
  }
  for (const auto& [w, h] : sizes) out.entries.push_back(SizeText(w, h));
  return out;
}

int CameraResolutionIndex(int model, int listIndex) {
  listIndex = std::max(listIndex, 0);
  // With the extra entry, list indexes 0 and 1 give 0, and 2 gives 1.
  return HasExtraResolutionEntry(model) ? std::max(listIndex - 1, 0) : listIndex;
}

}  // namespace capture
