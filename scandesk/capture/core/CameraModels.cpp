/*
 * Cuts USB ids out of a camera's device name, looks them up in an XML table to get a model number,
 * and turns that number into preview, focus and control settings. The two tables filled by Load
 * are the only state; the functions further down depend on nothing but their arguments. ModelOf
 * gives 0 for an unknown camera or before a table is loaded, and 0 takes the default branch in
 * each of those functions.
 */
#include "capture/core/CameraModels.h"

#include "capture/core/ResolutionList.h"

#include "config/xml/XmlDocument.h"
#include "win/paths.h"

namespace capture {
namespace {

using win::Lower;

// Reads the leading digits only: "12a" gives 12, while "-3" and an empty string give 0. Leaving
// the loop once the value passes 1000000 keeps the multiplication far from overflowing an int.
int ToInt(const std::u16string& s) {
  int v = 0;
  bool any = false;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') break;
    v = v * 10 + (c - u'0');
    any = true;
    if (v > 1000000) break;
  }
  return any ? v : 0;
}

}  // namespace

CameraIds CutDeviceIds(std::u16string_view displayName) {
  const std::u16string name = Lower(displayName);
  CameraIds ids;
  const size_t vid = name.find(u"vid_");
  if (vid == std::u16string::npos) return ids;
  const size_t amp = name.find(u'&', vid + 4);
  if (amp == std::u16string::npos) return ids;
  ids.vendorId = name.substr(vid + 4, amp - vid - 4);
  const size_t pid = name.find(u"pid_", amp + 1);
  if (pid == std::u16string::npos) return ids;
  const size_t end = name.find(u'&', pid + 4);
  // Without a closing "&" the product id stays empty although the vendor id is already set:
  // "vid_12ab&pid_34cd" yields only "12ab", and ModelOf then finds no loaded row for it.
  if (end != std::u16string::npos) ids.productId = name.substr(pid + 4, end - pid - 4);
  return ids;
}

std::string CameraModelConfig::DefaultPath() { return win::ResolveProgramPath("CameraModels.xml"); }

bool CameraModelConfig::Load(const std::string& path) {
  rows.clear();
  largeSensors.clear();
  XmlDocument doc;
  if (!doc.LoadFile(path)) return false;
  doc.ResetPosition();
  if (!doc.FindNextElement(u"CameraModels") || !doc.EnterElement()) return false;
  if (doc.FindNextElement(u"CameraModelTable") && doc.EnterElement()) {
    while (doc.FindNextElement(u"Camera")) {
      CameraModelRow row{Lower(doc.GetAttribute(u"vid")), Lower(doc.GetAttribute(u"pid")),
                         ToInt(doc.GetAttribute(u"model"))};
      // Rows with an empty id are dropped because they could match a camera whose ids were not
      // cut; model 0 is dropped because it already means "no match".
      if (!row.vendorId.empty() && !row.productId.empty() && row.model > 0) rows.push_back(row);
    }
    doc.LeaveElement();
  }
  // Goes back to the root because the search for the model table has moved the position, whether
  // or not it found one.
  doc.ResetPosition();
  doc.FindNextElement(u"CameraModels");
  doc.EnterElement();
  if (doc.FindNextElement(u"LargeSensorList") && doc.EnterElement()) {
    while (doc.FindNextElement(u"Camera")) {
      CameraIds ids{Lower(doc.GetAttribute(u"vid")), Lower(doc.GetAttribute(u"pid"))};
      // An entry without a vendor id is kept on purpose: IsLargeSensor lets it match any vendor.
      if (!ids.productId.empty()) largeSensors.push_back(ids);
    }
  }
  return true;
}

int CameraModelConfig::ModelOf(const CameraIds& ids) const {
  const CameraIds lower{Lower(ids.vendorId), Lower(ids.productId)};
  // The first matching row wins, so among duplicate rows the one loaded earlier counts.
  for (const CameraModelRow& row : rows)
    if (row.vendorId == lower.vendorId && row.productId == lower.productId) return row.model;
  return 0;
}

bool CameraModelConfig::IsLargeSensor(const CameraIds& ids) const {
  const CameraIds lower{Lower(ids.vendorId), Lower(ids.productId)};
  if (lower.productId.empty()) return false;
  for (const CameraIds& entry : largeSensors)
    if (entry.productId == lower.productId && (entry.vendorId.empty() || entry.vendorId == lower.vendorId))
      return true;
  return false;
}

bool CapturesByStillGrab(int model) {
  return model == 2 || model == 4 || model == 6 || model == 8 || model == 15;
}

PreviewStart PreviewStartFor(int model, int settingsIndex, int mediaFormat) {
  PreviewStart p;
  // The list's extra first entry stands for the largest size (index 0).
  p.resolutionIndex = CameraResolutionIndex(model, settingsIndex);
  p.mediaFormat = mediaFormat;
  if (model == 2 || model == 4 || model == 6 || model == 8) {
    p.flag = 0;
    // These models override the index from the settings; model 15 below changes the flag and
    // format but keeps that index.
    p.resolutionIndex = 5;
    p.mediaFormat = 2;
    p.storeIndex5 = true;
  } else if (model == 15) {
    p.flag = 0;
    p.mediaFormat = 2;
  }
  return p;
}

int ChooseMediaFormat(int model, int subtypeMask, const std::vector<int>& format1Widths) {
  // A mask of -1 has every bit set and would pass the bit 0 test, so it needs its own comparison.
  if (model != 1 || subtypeMask == -1 || (subtypeMask & 1) == 0) return 2;
  for (int w : format1Widths)
    if (w > 4100) return 1;
  return 2;
}

FocusKick FocusKickFor(int model, int event) {
  if ((model == 1 || model == 5) && event == 30) return FocusKick::kAutoOnThenOff;
  if (model == 3 || model == 7) {
    if (event == 10) return FocusKick::kAutoOn;
    if (event == 50) return FocusKick::kAutoOff;
  }
  return FocusKick::kNone;
}

ArrivalControls ArrivalControlsFor(int model) {
  ArrivalControls a;
  a.hideRotateAndRefocus = CapturesByStillGrab(model);
  a.showWatermarkOptional = !(model >= 5 && model <= 8);
  a.showFillHole = model == 11 || model == 12;
  return a;
}

}  // namespace capture
