// Settings of the hardware keys, with their built-in values: the HID key
// device's ids, the scanner cameras that carry the button unit, the unit's
// GUID and the camera model whose BtnSense capture key scans a page. The
// program folder's HardwareKeys.xml, beside the camera-model table, may
// replace any of them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/types.h"

namespace hwkeys {

// (vendor id, product id), four lower-case hexadecimal digits each.
using UsbIds = std::pair<std::string, std::string>;

struct HardwareKeySettings {
  WORD keyVendorId = 0x2E1A;
  WORD keyProductId = 0x0101;
  std::vector<UsbIds> buttonCameras = {{"2e1a", "0201"}, {"2e1a", "0202"}, {"2e1a", "0203"}, {"2e1a", "0204"},
                                       {"2e1a", "0301"}, {"2e1a", "0302"}, {"2e1a", "0401"}, {"2e1a", "0402"}};
  std::string buttonUnitGuid = "{0FB885C3-68C2-4547-90F7-8F47579D95FC}";
  UsbIds scanKeyCamera = {"2e1a", "0501"};
};

const HardwareKeySettings& DefaultHardwareKeySettings();

// The settings file of the program folder.
std::string HardwareKeySettingsPath();

// The settings a file names over the built-in values. Each setting the file
// gives replaces its built-in value; one it gives wrongly (an id that is not
// four hexadecimal digits, a zero key device id, a malformed GUID) keeps the
// built-in value and is named in `problems`. A missing file gives the
// built-in values and no problem; a file that cannot be parsed or holds no
// HardwareKeys element gives them with one problem.
HardwareKeySettings LoadHardwareKeySettings(const std::string& path, std::vector<std::string>* problems = nullptr);

}  // namespace hwkeys
