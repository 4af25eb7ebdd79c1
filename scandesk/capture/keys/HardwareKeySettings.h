// Settings of the hardware keys, with their built-in values: the HID key
// device's ids, the scanner cameras that carry the button unit, the unit's
// GUID and the camera model whose BtnSense capture key scans a page.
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

}  // namespace hwkeys
