// Camera models: which model a camera is, from the USB ids in its device
// name and the model table of the program folder's camera configuration,
// and what each model changes in the preview start, the capture road, the
// focus kicks and the controls shown on its arrival.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace capture {

struct CameraIds {
  std::u16string vendorId;   // lower case; empty when it cannot be cut
  std::u16string productId;
  bool operator==(const CameraIds&) const = default;
};

// Lower-cases the name; vendor := after the first "vid_" up to the next
// "&"; product := after "pid_" in the rest behind that "&", up to the next
// "&". An id that cannot be cut stays empty.
CameraIds CutDeviceIds(std::u16string_view displayName);

struct CameraModelRow {
  std::u16string vendorId;
  std::u16string productId;
  int model = 0;
};

// The camera configuration: the model table and the large-sensor list
// (entries with a vendor id match both ids, those without the product id).
class CameraModelConfig {
 public:
  // False when the file cannot be read; the table then stays empty and
  // every camera runs as model 0.
  bool Load(const std::string& path);
  // The config shipped in the program folder.
  static std::string DefaultPath();

  // 0 when no row matches (ids compared without regard to case).
  int ModelOf(const CameraIds& ids) const;
  bool IsLargeSensor(const CameraIds& ids) const;

  std::vector<CameraModelRow> rows;
  std::vector<CameraIds> largeSensors;
};

// Models that capture by still grab rather than the next preview frame.
bool CapturesByStillGrab(int model);

// The preview start of a model: resolution index, media format and the
// flag; storeIndex5 asks to write "5" into ResolutionIndex.
struct PreviewStart {
  int resolutionIndex = 0;
  int mediaFormat = 2;
  int flag = 1;
  bool storeIndex5 = false;
};
// settingsIndex is ResolutionIndex read as an integer (negative counts as 0).
PreviewStart PreviewStartFor(int model, int settingsIndex, int mediaFormat);

// Media format 1 for model 1 when its format-1 list has a width above 4100
// (walked in index order); else 2.
int ChooseMediaFormat(int model, int subtypeMask, const std::vector<int>& format1Widths);

// What a frame event makes the focus do.
enum class FocusKick { kNone, kAutoOn, kAutoOff, kAutoOnThenOff };
FocusKick FocusKickFor(int model, int event);

// Controls of other panels set on a camera's arrival.
struct ArrivalControls {
  bool hideRotateAndRefocus = false;  // capture tool bar 1007 and 1013
  bool showWatermarkOptional = true;  // watermark angle and transparency rows
  bool showFillHole = false;          // assist tool bar 1010
};
ArrivalControls ArrivalControlsFor(int model);

}  // namespace capture
