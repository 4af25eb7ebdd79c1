/*
 * Builds the key settings by laying an optional XML file over the built-in values.
 * LoadHardwareKeySettings starts from a copy of the defaults and visits three sections, each
 * located afresh by FindSection, so one faulty section does not stop the others. Ids pass through
 * UsbId, which gives them one lower-case form, and rejected values are reported as text while the
 * load goes on.
 */
#include "capture/keys/HardwareKeySettings.h"

#include <filesystem>
#include <optional>

#include "config/xml/XmlDocument.h"
#include "hid/uvcxu.h"
#include "win/paths.h"
#include "win/strings.h"

namespace hwkeys {
namespace {

// Four hexadecimal digits in any case, lower-cased.
std::optional<std::string> UsbId(const std::u16string& text) {
  // The length check keeps short forms such as "1a" and prefixed ones such as "0x2e1a" out. "2E1A"
  // comes back as "2e1a", the form the built-in ids have.
  if (text.size() != 4) return std::nullopt;
  std::string out;
  for (char16_t c : text) {
    if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return std::nullopt;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::optional<UsbIds> IdsOf(const XmlDocument& doc) {
  const std::optional<std::string> vid = UsbId(doc.GetAttribute(u"vid"));
  const std::optional<std::string> pid = UsbId(doc.GetAttribute(u"pid"));
  // Both ids must be valid; one good half is not combined with a built-in one.
  if (!vid || !pid) return std::nullopt;
  return UsbIds{*vid, *pid};
}

// Positions the document on the root's child `name`, searched from the
// root's first child so that the sections may come in any order.
bool FindSection(XmlDocument& doc, std::u16string_view name) {
  // An earlier section may have left the position inside its children, as the camera list does, so
  // this climbs all the way out before the reset.
  while (doc.LeaveElement()) {
  }
  doc.ResetPosition();
  return doc.FindNextElement(u"HardwareKeys") && doc.EnterElement() && doc.FindNextElement(name);
}

std::string Quoted(const XmlDocument& doc, std::u16string_view attribute) {
  return "\"" + win::Utf16ToUtf8(doc.GetAttribute(attribute)) + "\"";
}

}  // namespace

const HardwareKeySettings& DefaultHardwareKeySettings() {
  static const HardwareKeySettings settings;
  return settings;
}

std::string HardwareKeySettingsPath() { return win::ResolveProgramPath("HardwareKeys.xml"); }

HardwareKeySettings LoadHardwareKeySettings(const std::string& path, std::vector<std::string>* problems) {
  HardwareKeySettings s = DefaultHardwareKeySettings();
  auto problem = [&](std::string text) {
    if (problems) problems->push_back(path + ": " + std::move(text));
  };
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as missing and
  // gives the defaults without a problem.
  if (!std::filesystem::exists(path, ec)) return s;
  XmlDocument doc;
  if (!doc.LoadFile(path) || !doc.IsWellFormed()) {
    problem("not a well-formed XML file; the built-in key settings stay");
    return s;
  }
  doc.ResetPosition();
  if (!doc.FindNextElement(u"HardwareKeys")) {
    problem("no HardwareKeys element; the built-in key settings stay");
    return s;
  }

  if (FindSection(doc, u"KeyDevice")) {
    const std::optional<UsbIds> ids = IdsOf(doc);
    // std::stoul cannot throw here, since UsbId has let through only four hexadecimal digits, and
    // the largest value, 0xFFFF, fits a WORD. Zero stands for unusable ids and also rejects a
    // written "0000".
    const unsigned long vid = ids ? std::stoul(ids->first, nullptr, 16) : 0;
    const unsigned long pid = ids ? std::stoul(ids->second, nullptr, 16) : 0;
    if (vid != 0 && pid != 0) {
      s.keyVendorId = static_cast<WORD>(vid);
      s.keyProductId = static_cast<WORD>(pid);
    } else {
      problem("KeyDevice vid " + Quoted(doc, u"vid") + " pid " + Quoted(doc, u"pid") +
              " are not two non-zero four-digit hexadecimal ids");
    }
  }

  if (FindSection(doc, u"ButtonCameras")) {
    const std::u16string guid = doc.GetAttribute(u"unitGuid");
    // An absent or empty unitGuid keeps the built-in GUID and is not reported.
    if (!guid.empty()) {
      if (hid::ParseGuid(win::Utf16ToUtf8(guid)))
        s.buttonUnitGuid = win::Utf16ToUtf8(guid);
      else
        problem("ButtonCameras unitGuid " + Quoted(doc, u"unitGuid") + " is not a GUID");
    }
    // The listed cameras replace the built-in list, an empty list included;
    // a wrongly written entry is left out.
    std::vector<UsbIds> cameras;
    // If there are no children to enter, the loop is skipped and the empty list below still
    // replaces the built-in one.
    const bool entered = doc.EnterElement();
    while (entered && doc.FindNextElement(u"Camera")) {
      if (const std::optional<UsbIds> ids = IdsOf(doc))
        cameras.push_back(*ids);
      else
        problem("button camera vid " + Quoted(doc, u"vid") + " pid " + Quoted(doc, u"pid") + " left out");
    }
    s.buttonCameras = std::move(cameras);
  }

  if (FindSection(doc, u"ScanKeyCamera")) {
    // Unlike the key device, this camera may have ids of "0000".
    if (const std::optional<UsbIds> ids = IdsOf(doc))
      s.scanKeyCamera = *ids;
    else
      problem("ScanKeyCamera vid " + Quoted(doc, u"vid") + " pid " + Quoted(doc, u"pid") +
              " are not four-digit hexadecimal ids");
  }
  return s;
}

}  // namespace hwkeys
