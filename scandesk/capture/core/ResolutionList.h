// The resolution list of the options dialog: its entries for a camera model
// and which camera resolution a list index starts.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace capture {

// Models whose list starts with an extra entry before the camera's own
// sizes (all but 0, 2, 4, 6, 8, 13, 14 and 15).
bool HasExtraResolutionEntry(int model);
// Models whose list is fixed at index 5 and disabled (2, 4, 6, 8).
bool HasFixedResolution(int model);

struct ResolutionListing {
  std::vector<std::u16string> entries;  // "%d*%d"
  int selected = 0;
  bool fixed = false;  // index 5 stored, the list disabled
};
// `sizes` the camera's resolutions in index order; `settingsIndex` the
// ResolutionIndex setting read as an integer.
ResolutionListing ListResolutions(int model, const std::vector<std::pair<int, int>>& sizes, int settingsIndex);

// The camera's resolution index for a list index: the extra first entry
// stands for the largest size, so those models start index - 1 (at least 0).
int CameraResolutionIndex(int model, int listIndex);

}  // namespace capture
